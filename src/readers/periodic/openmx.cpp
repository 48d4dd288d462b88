// OpenMX input: keywords in any case and order, and blocks from "<Name" to "Name>".
#include <cmath>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

struct OpenMxSite {
  AtomSite site;
  std::string label;  // the species and the atom's number as the file gives them: "Cr7"
};

struct OpenMxInput {
  std::optional<int> atomCount;
  std::int64_t atomCountLine = 0;
  std::vector<OpenMxSite> sites;
  std::optional<Matrix3> vectors;
  std::string siteUnit = "ANG";
  std::string vectorUnit = "ANG";
  std::int64_t siteUnitLine = 0, vectorUnitLine = 0;
  std::string mdType;     // "Opt", "NVT_NH", ...
  bool isOutput = false;  // the echo of an output, read to its end
};

// The line read last, without its comment.
std::string_view Content(const TextFileReader& lines) { return StripComment(lines.Line(), "#"); }

bool IsEndOf(std::string_view line, std::string_view block) {
  return EqualsIgnoringCase(Tokens{line}.Next(), std::string{block} + ">");
}

std::vector<OpenMxSite> ReadAtomsBlock(ReaderContext& context) {
  std::vector<OpenMxSite> sites;
  TextFileReader& lines = context.lines;
  while (true) {
    // "number species x y z up down", and for a spin that turns or a constraint further columns.
    const std::string_view line = RequireContent(lines, "#", "the end of the atoms");
    if (IsEndOf(line, "Atoms.SpeciesAndCoordinates")) return sites;
    LineNumbers row{lines, line, {}};
    const int number = row.Int("The number of an atom");
    const std::string_view species = row.Word();
    const int element = context.ElementOf(species);
    const Vector3 position = row.Vector("A coordinate");
    // Both counts of electrons, or none, as this program writes the block; one alone is a row that lost a number.
    if (row.Words().TryDouble() && !row.Words().TryDouble())
      lines.Fail("Expected the electrons of spin up and down after the position");
    sites.push_back({{element, position}, Sprintf("%s%d", ToUtf8(species), number)});
  }
}

// The three rows of the cell vectors, and the line that closes their block.
Matrix3 ReadVectorsBlock(TextFileReader& lines) {
  Matrix3 vectors;
  for (Vector3& row : vectors.rows)
    row = LineNumbers{lines, RequireContent(lines, "#", "the cell vectors"), {}}.Vector("A cell vector");
  if (!IsEndOf(RequireContent(lines, "#", "the end of the cell vectors"), "Atoms.UnitVectors"))
    lines.Fail("The block Atoms.UnitVectors does not end after its three vectors");
  return vectors;
}

// A block that this reader does not read: its lines up to the one that closes it. Blocks do not nest, so a block that
// begins inside it is one whose closing line is lost.
void SkipBlock(TextFileReader& lines, std::string_view opening) {
  const std::string name{opening.substr(1)};
  const std::int64_t start = lines.GetLineNumber();
  while (true) {
    if (!lines.ReadNextLine()) lines.Fail(Sprintf("The file ends inside the block %s of line %d", ToUtf8(name), start));
    const std::string_view first = Tokens{Content(lines)}.Next();
    if (IsEndOf(first, name)) return;
    if (first.starts_with('<'))
      lines.Fail(Sprintf("The block %s of line %d has no closing line before this block begins", ToUtf8(name), start));
  }
}

bool IsRule(std::string_view line) {
  line = Trim(line);
  return line.size() >= 10 && line.find_first_not_of('*') == line.npos;
}

// The output prints its input between the rules under its banner ("This calculation was performed by OpenMX") and
// the next rule; the rest is no input, whose rows would read as keywords or as rows of numbers that lost their block.
enum class Echo { None, Banner, BannerClosed, Inside };

OpenMxInput ParseOpenMXInput(ReaderContext& context) {
  OpenMxInput input;
  TextFileReader& lines = context.lines;
  Echo echo = Echo::None;
  while (lines.ReadNextLine()) {
    if (echo == Echo::None && Contains(lines.Line(), "This calculation was performed by OpenMX")) {
      echo = Echo::Banner;
      continue;
    }
    if (echo == Echo::Banner || echo == Echo::BannerClosed) {
      if (IsRule(lines.Line())) {
        echo = Echo::BannerClosed;
        continue;
      }
      if (echo == Echo::Banner) continue;
      echo = Echo::Inside;
    }
    if (echo == Echo::Inside && IsRule(lines.Line())) {
      input.isOutput = true;
      return input;
    }
    LineNumbers row{lines, Content(lines), {}};
    const std::string_view word = row.Word();
    const std::string keyword = ToUpper(word);
    if (keyword.empty()) continue;
    if (keyword == "ATOMS.NUMBER") {
      input.atomCount = row.Int("Atoms.Number");
      input.atomCountLine = lines.GetLineNumber();
    } else if (keyword == "MD.TYPE" && !row.AtEnd()) {
      input.mdType = ToUpper(row.Word());
    } else if (keyword == "ATOMS.UNITVECTORS.UNIT" && !row.AtEnd()) {
      input.vectorUnit = ToUpper(row.Word());
      input.vectorUnitLine = lines.GetLineNumber();
    } else if (keyword == "ATOMS.SPECIESANDCOORDINATES.UNIT" && !row.AtEnd()) {
      input.siteUnit = ToUpper(row.Word());
      input.siteUnitLine = lines.GetLineNumber();
    } else if (keyword == "<ATOMS.SPECIESANDCOORDINATES") {
      input.sites = ReadAtomsBlock(context);
    } else if (keyword == "<ATOMS.UNITVECTORS") {
      input.vectors = ReadVectorsBlock(lines);
    } else if (keyword.starts_with('<')) {
      SkipBlock(lines, word);
    } else if (keyword.ends_with('>')) {
      // A block's first line lost: its rows would be passed over as unknown keywords.
      lines.Fail(Sprintf("\"%s\" closes a block that does not begin", ToUtf8(word)));
    } else if (ParseDouble(keyword)) {
      lines.Fail("A row of numbers stands where a keyword belongs: the line that begins its block may be lost");
    }
  }
  if (echo != Echo::None) context.Note("The file ends inside the echo of the input, whose rest is missing.");
  return input;
}

double LengthFactor(const ReaderContext& context, const std::string& unit, std::int64_t line) {
  if (unit.starts_with("ANG")) return 1;
  if (unit == "AU") return kAngstromPerBohr;
  throw Error{context.PlaceOfLine(line), Sprintf("\"%s\" is no unit of length.", ToUtf8(unit))};
}

// After the echo of its input, an output prints the cell of its grid and, at its end, the atoms of the last step:
//     Num. of grids of a-, b-, and c-axes = 24, 24, 42
//     gtv_a =  0.244874630529,  0.000000000000,  0.000000000000     (bohr, a vector of the cell over its grid)
//   <coordinates.forces
//     4
//       1    Al     1.55508   0.89812   0.00253   0.000011531424 ...   (angstrom)
// The echo has no count of its keywords: without its line Atoms.UnitVectors.Unit or Atoms.SpeciesAndCoordinates.Unit,
// its numbers would be taken in the default unit, angstrom. A relaxation moves the cell and the atoms a little, but
// not by the factor between two units, so each unit is held against the nearest reading of what the run printed.
struct OpenMxRun {
  std::optional<Matrix3> cell;     // bohr
  std::vector<Vector3> positions;  // angstrom, of the last step
  std::int64_t cellLine = 0, positionsLine = 0;
  int steps = 0;  // each prints "SCF history at MD= 1"
};

OpenMxRun ReadOpenMxRun(TextFileReader& lines) {
  OpenMxRun run;
  std::optional<std::vector<double>> grids;
  Matrix3 cell;
  int vectors = 0;
  while (lines.ReadNextLine()) {
    const std::string_view line = Trim(lines.Line());
    if (line.starts_with("SCF history at MD=")) {
      ++run.steps;
    } else if (line.starts_with("Num. of grids of a-, b-, and c-axes =")) {
      grids = LineNumbers{lines, After(line, "="), ","}.Rest("A number of grid points");
    } else if (line.starts_with("gtv_") && line.size() > 4 && line[4] >= 'a' && line[4] <= 'c' && grids &&
               grids->size() == 3) {
      const int axis = line[4] - 'a';
      cell[axis] = LineNumbers{lines, After(line, "="), ","}.Vector("A vector of the grid") * (*grids)[axis];
      if (++vectors == 3 && !run.cell) {
        run.cell = cell;
        run.cellLine = lines.GetLineNumber();
      }
    } else if (line.starts_with("<coordinates.forces")) {
      run.positionsLine = lines.GetLineNumber();
      const int count =
          LineNumbers{lines, RequireContent(lines, "#", "the number of atoms"), {}}.Int("The number of atoms");
      run.positions.clear();
      for (int i = 0; i < count; ++i) {
        LineNumbers row{lines, RequireContent(lines, "#", "an atom and its force"), {}};
        row.Int("The number of an atom");
        row.Word();
        run.positions.push_back(row.Vector("A coordinate"));
      }
    }
  }
  return run;
}

// How far the farthest atom is from where the run put it, as the nearest image in the cell.
double FarthestFrom(const std::vector<Vector3>& read, const std::vector<Vector3>& printed, const CellRecord* cell) {
  double farthest = 0;
  for (std::size_t i = 0; i < read.size(); ++i) {
    Vector3 apart = printed[i] - read[i];
    if (cell) {
      Vector3 fractional = apart * cell->Inverse();
      fractional = {fractional.x - std::round(fractional.x), fractional.y - std::round(fractional.y),
                    fractional.z - std::round(fractional.z)};
      apart = fractional * cell->Vectors();
    }
    farthest = std::max(farthest, apart.Length());
  }
  return farthest;
}

void CheckAgainstRun(const ReaderContext& context, const OpenMxInput& input, const OpenMxRun& run) {
  constexpr double kUnits[] = {1, kAngstromPerBohr};
  if (input.vectors && run.cell) {
    // The length of each vector read, against the printed one in each unit.
    const auto misfit = [&](double angstromPerUnit) {
      double worst = 0;
      for (int axis = 0; axis < 3; ++axis)
        worst = std::max(worst, std::abs(std::log((*input.vectors)[axis].Length() * angstromPerUnit /
                                                  ((*run.cell)[axis].Length() * kAngstromPerBohr))));
      return worst;
    };
    const double read = misfit(LengthFactor(context, input.vectorUnit, input.vectorUnitLine));
    if (std::ranges::any_of(kUnits, [&](double unit) { return misfit(unit) < read; }))
      throw Error{context.PlaceOfLine(run.cellLine),
                  "The cell vectors of the input are not in the unit of the cell that the run prints: the line "
                  "Atoms.UnitVectors.Unit of the echo may be lost"};
  }
  // A molecular dynamics run moves its atoms anywhere.
  if (input.mdType.starts_with("NV") || input.mdType.starts_with("NP")) return;
  if (run.positions.size() != input.sites.size()) return;
  std::optional<CellRecord> cell;
  if (input.vectors) cell.emplace(*input.vectors * LengthFactor(context, input.vectorUnit, input.vectorUnitLine));
  if (input.siteUnit == "FRAC" && !cell) return;
  const auto farthest = [&](const std::optional<Matrix3>& toCartesian) {
    std::vector<Vector3> read;
    for (const OpenMxSite& site : input.sites) read.push_back(site.site.position * *toCartesian);
    return FarthestFrom(read, run.positions, cell ? &*cell : nullptr);
  };
  std::vector<std::optional<Matrix3>> readings;
  for (const double unit : kUnits) readings.push_back(Matrix3::Identity() * unit);
  if (cell) readings.push_back(cell->Vectors());
  const std::optional<Matrix3> read =
      input.siteUnit == "FRAC" ? std::optional<Matrix3>{cell->Vectors()}
                               : Matrix3::Identity() * LengthFactor(context, input.siteUnit, input.siteUnitLine);
  const double distance = farthest(read);
  if (std::ranges::any_of(readings, [&](const auto& other) { return farthest(other) < distance; }))
    throw Error{context.PlaceOfLine(run.positionsLine),
                "The atoms of the input are not in the unit of those that the run prints: the line "
                "Atoms.SpeciesAndCoordinates.Unit of the echo may be lost"};
}

void ReadOpenMXFileLines(ReaderContext& context) {
  OpenMxInput input = ParseOpenMXInput(context);
  if (input.atomCount && *input.atomCount != std::ssize(input.sites))
    throw Error{context.PlaceOfLine(input.atomCountLine),
                Sprintf("Atoms.Number is %d, but %d atoms are listed.", *input.atomCount, input.sites.size())};
  if (input.isOutput) {
    const OpenMxRun run = ReadOpenMxRun(context.lines);
    CheckAgainstRun(context, input, run);
    NoteStepsNotRead(context, run.steps);
  }
  if (input.vectors) *input.vectors = *input.vectors * LengthFactor(context, input.vectorUnit, input.vectorUnitLine);

  const bool isFractional = input.siteUnit == "FRAC";
  if (isFractional && !input.vectors) throw Error{"The coordinates are fractional, but there are no cell vectors."};
  const Matrix3 toCartesian =
      isFractional ? *input.vectors : Matrix3::Identity() * LengthFactor(context, input.siteUnit, input.siteUnitLine);
  std::vector<AtomSite> sites;
  for (OpenMxSite& site : input.sites) sites.push_back({site.site.element, site.site.position * toCartesian});

  // The atoms are shown where the file puts them, also outside the cell.
  context.AddStep(sites);
  // The loader numbers the atoms in their order; the numbers that the file gives them stay in their labels.
  for (std::size_t i = 0; i < sites.size(); ++i) context.AtomOfSite(static_cast<int>(i)).label = input.sites[i].label;
  if (!input.vectors || sites.empty()) return;
  SetCrystal(context, CellRecord{*input.vectors}, sites);
  std::vector<AtomRecord>& baseAtoms = context.record.CurrentStep().baseAtoms;
  for (std::size_t i = 0; i < baseAtoms.size(); ++i) baseAtoms[i].label = input.sites[i].label;
  FinishCrystal(context);
}

}  // namespace

void ReadOpenMXFile(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadOpenMXFileLines(context); });
}

void RefuseOpenMXOutput(ReaderContext&) { throw Error{"Sorry, dont know what to read in from OpenMX-Outputfile..."}; }

}  // namespace osprey
