// A phonon calculation by finite displacements: the set-up file, and beside it the folders O_0 (undisplaced) and
// X_n, Y_n, Z_n (atom n moved along a, b, c), each with an OUTCAR.
#include "readers/vasp/vasp.h"

#include <algorithm>
#include <numeric>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/periodic/input_syntax.h"
#include "readers/vasp/companions.h"
#include "readers/vasp/outcar.h"
#include "readers/vasp/phonon_dispersion.h"

namespace osprey {
namespace {

struct QSegment {
  Vector3 start, end;
  std::string startLabel, endLabel;
  int points = 0;
};

struct PhononSetup {
  double displacement = 0;
  int displacedAtoms = 0;
  std::int64_t atomCount = 0;
  Vector3 latticeLengths;
  std::vector<QSegment> path;
};

// "0,0,0 - 0.5,0,0 G X 20"
QSegment ParseSegment(TextFileReader& lines) {
  constexpr int kMostPoints = 10000;
  LineNumbers row{lines, ","};
  Tokens& tokens = row.Words();
  QSegment segment{NextFractions(tokens), NextFractions(tokens.Skip()), ToUtf8(tokens.Next()), ToUtf8(tokens.Next()),
                   row.Int("The number of q-points")};
  if (segment.points < 0 || segment.points > kMostPoints) lines.Fail("The number of q-points is out of range");
  return segment;
}

// A key whose value is no number is refused by its line.
void ReadSetupLine(TextFileReader& lines, PhononSetup& setup) {
  const std::string_view line = lines.Line();
  LineNumbers values{lines, After(line, ":"), {}};
  if (Contains(line, "ATOMSDISPLACE:")) {
    setup.displacement = values.Double("ATOMSDISPLACE");
  } else if (Contains(line, "ATOMSCOUNT:")) {
    setup.displacedAtoms = values.Int("ATOMSCOUNT");
  } else if (Contains(line, "ATOM:")) {
    while (!values.AtEnd()) setup.atomCount += values.Int("A count of atoms");
  }
}

PhononSetup ReadSetup(TextFileReader& lines) {
  PhononSetup setup;
  while (lines.ReadNextLine()) {
    const std::string_view line = lines.Line();
    Tokens values{After(line, ":")};
    if (Contains(line, "ATOMSDISPLACE:") || Contains(line, "ATOMSCOUNT:") || Contains(line, "ATOM:")) {
      try {
        ReadSetupLine(lines, setup);
      } catch (const Error& problem) {
        lines.Fail(problem);
      }
    } else if (Contains(line, "LATTICE:")) {
      setup.latticeLengths = NextFractions(values);
    } else if (Contains(line, "START_Q:")) {
      while (lines.ReadNextLine() && !Contains(lines.Line(), "END_Q")) {
        if (!IsBlank(lines.Line())) setup.path.push_back(ParseSegment(lines));
      }
    }
  }
  return setup;
}

void CheckSetup(const PhononSetup& setup, int atomCount) {
  const auto require = [](bool given, std::string_view key) {
    if (!given) throw Error{Sprintf("The set-up file needs a line \"%s\".", key)};
  };
  require(setup.displacement != 0, "ATOMSDISPLACE:");
  require(setup.displacedAtoms > 0, "ATOMSCOUNT:");
  require(setup.atomCount > 0, "ATOM:");
  require(std::min({setup.latticeLengths.x, setup.latticeLengths.y, setup.latticeLengths.z}) > 0, "LATTICE:");
  require(!setup.path.empty(), "START_Q:");
  if (setup.atomCount != atomCount || setup.displacedAtoms > atomCount) {
    throw Error{Sprintf("The lines ATOM and ATOMSCOUNT do not fit the %d atoms of the OUTCAR.", atomCount)};
  }
}

molData ReadRun(const ReaderContext& context, const std::string& folder) {
  const Path path = context.file.parent_path() / folder / "OUTCAR";
  if (!IsUsableFile(path)) throw Error{Sprintf("Can not find file %s!\nExiting Now!\n", ToUtf8(path.string()))};
  TextFileReader lines{path};
  ReaderContext run{lines, context.preferences};
  ReadOutcarSteps(run);
  run.record.TruncateSteps(1);
  return std::move(run.record);
}

// Each run becomes a further step of the record, with the change of the forces as its arrows.
DisplacedCells ReadPhononForces(ReaderContext& context, const PhononSetup& setup) {
  molData& record = context.record;
  DisplacedCells cells{.cell = *record.cell, .displacement = setup.displacement};
  for (const AtomRecord& atom : record.atoms) {
    cells.positions.push_back(atom.GetPosition(0));
    cells.masses.push_back(atom.GetMass(record.elements));
    if (!(cells.masses.back() > 0)) throw Error{"An atom has no mass."};
  }
  for (int displaced = 1; displaced <= setup.displacedAtoms; ++displaced) {
    std::vector<Matrix3>& changes = cells.forceChanges.emplace_back(record.atoms.size());
    for (int axis = 0; axis < 3; ++axis) {
      const std::string folder = Sprintf("%c_%d", "XYZ"[axis], displaced);
      const molData run = ReadRun(context, folder);
      if (run.atoms.size() != record.atoms.size()) throw Error{folder + " holds another number of atoms than O_0."};
      record.AddStep() = run.CurrentStep();
      for (int i = 0; i < record.atoms.size(); ++i) {
        changes[i][axis] = run.atoms[i].forces[0] - record.atoms[i].forces[0];
        record.atoms[i].SetPosition(record.Frame(), run.atoms[i].GetPosition(0));
        record.atoms[i].forces.Set(record.Frame(), changes[i][axis]);
      }
    }
    ReportProgress(context.progress, 1.0 * displaced / setup.displacedAtoms);
  }
  return cells;
}

PropertyItem ComputePhononDispersion(const PhononModel& model, const std::vector<QSegment>& path) {
  std::vector<Vector3> points;
  std::vector<std::string> labels{path.front().startLabel};
  for (const QSegment& segment : path) {
    for (int i = 0; i < segment.points; ++i)
      points.push_back(segment.start.Lerp(segment.end, 1.0 * i / segment.points));
    labels.resize(points.size() + 1);
    // A segment without points ends where the one before it ended, as at a jump of the path: both names stand there.
    std::string& label = labels.back();
    label = label.empty() || label == segment.endLabel ? segment.endLabel : label + "|" + segment.endLabel;
  }
  points.push_back(path.back().end);

  PropertyItem item = MakeXyItem("PHONON Spectra", "", "Frequency (THz)", PropertyType::Phonons);
  for (std::size_t point = 0; point < points.size(); ++point) {
    const std::vector<double> frequencies = model.Frequencies(points[point]);
    for (std::size_t branch = 0; branch < frequencies.size(); ++branch) {
      if (point == 0) item.record.AddCurve(Sprintf("X%d", branch), {}, {});
      PropertySeries& series = item.record.dataSets[branch].At(0, 0);
      series.x.push_back(1.0 * point / points.size());
      series.y.push_back(frequencies[branch]);
    }
  }
  item.record.dataSets[0].At(0, 0).pointLabels = std::move(labels);
  item.record.SetWindowFromData();
  return item;
}

}  // namespace

void ReadPhononCalc(ReaderContext& context) {
  const PhononSetup setup = ReadSetup(context.lines);
  molData& record = context.record;
  molData undisplaced = ReadRun(context, "O_0");
  undisplaced.source = record.source;
  record = std::move(undisplaced);
  try {
    CheckSetup(setup, record.atoms.size());
    const PhononModel model{ReadPhononForces(context, setup), setup.latticeLengths};
    record.properties.push_back(ComputePhononDispersion(model, setup.path));
    record.properties.back().name = ToUtf8(context.file.filename().string());
  } catch (const Error& problem) {
    context.Note(Sprintf("The phonons cannot be computed: %s", problem.what()));
  }
  record.SelectStep(1);
}

}  // namespace osprey
