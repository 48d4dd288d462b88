// ABINIT: the first dataset of an input file, and every geometry of an output file.
#include <cmath>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/measure.h"
#include "readers/periodic/abinit_variables.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"
#include "readers/run_folder.h"
#include "readers/structure_readers.h"
#include "readers/vasp/poscar.h"
#include "spacegroup/space_group_table.h"

namespace osprey {
namespace {

constexpr double kSameGeometry = 1e-7;  // angstrom

Vector3 VectorAt(const std::vector<double>& values, std::size_t index) {
  return {values[3 * index], values[3 * index + 1], values[3 * index + 2]};
}

// With three equal angles ABINIT puts the threefold axis along z.
Matrix3 DirectionsOfAngles(const Vector3& angles) {
  const Matrix3 standard = BuildCellMatrix({1, 1, 1, angles.x, angles.y, angles.z});
  if (angles.x != angles.y || angles.y != angles.z || angles.x == 90) return standard;
  const double radius = std::sqrt(2 * (1 - std::cos(ToRadians(angles.x))) / 3);
  const double z = std::sqrt(1 - radius * radius), y = radius * std::numbers::sqrt3 / 2;
  return {{radius, 0, z}, {-radius / 2, y, z}, {-radius / 2, -y, z}};
}

Matrix3 LatticeOf(const AbinitVariables& variables) {
  Matrix3 directions = Matrix3::Identity();
  if (variables.Has("rprim")) {
    const std::vector<double> values = variables.ExactNumbers("rprim", 9);
    directions = {VectorAt(values, 0), VectorAt(values, 1), VectorAt(values, 2)};
  } else if (variables.Has("angdeg")) {
    directions = DirectionsOfAngles(VectorAt(variables.ExactNumbers("angdeg", 3), 0));
  }
  const auto scale = [&](std::string_view name) {
    return Matrix3::Diagonal(VectorAt(variables.ExactNumbers(name, 3, 1), 0));
  };
  return scale("acell") * directions * scale("scalecart") * kAngstromPerBohr;
}

std::vector<int> ElementsOf(const AbinitVariables& variables, int count, ReaderContext& context) {
  const std::vector<double> charges = variables.Numbers("znucl", variables.Integer("ntypat", 1));
  std::vector<int> elements;
  for (const double type : variables.Numbers("typat", count, charges.size() == 1 ? std::optional{1.0} : std::nullopt)) {
    if (type < 1 || type > std::ssize(charges))
      throw Error{Sprintf("typat names type %g of %d.", type, charges.size())};
    elements.push_back(ElementOfNumber(context, charges[static_cast<std::size_t>(type) - 1]));
  }
  return elements;
}

Snapshot StructureOf(const AbinitVariables& variables, int count, ReaderContext& context) {
  // "900000*0" would else make any number of atoms out of nothing.
  if (std::cmp_greater(count, context.lines.Size())) throw Error{"The file is too short for its atoms."};
  const Matrix3 lattice = LatticeOf(variables);
  const std::pair<std::string_view, Matrix3> kinds[] = {
      {"xred", lattice}, {"xcart", Matrix3::Identity() * kAngstromPerBohr}, {"xangst", Matrix3::Identity()}};
  const auto given = std::ranges::find_if(kinds, [&](const auto& kind) { return variables.Has(kind.first); });
  const auto& [name, toCartesian] = given == std::end(kinds) ? kinds[0] : *given;
  // A triplet more than the atoms is a coordinate line repeated, or natom lost.
  const std::vector<double> coordinates =
      variables.ExactNumbers(name, 3 * count, count == 1 ? std::optional{0.0} : std::nullopt);

  Snapshot structure{.lattice = lattice};
  for (const int element : ElementsOf(variables, count, context))
    structure.sites.push_back({element, VectorAt(coordinates, structure.sites.size()) * toCartesian});
  return structure;
}

// The atoms of a file that the input names, read by the reader of its format. The name is relative to the input's
// folder.
molData ReadNamedFile(const ReaderContext& context, std::string_view variable, std::string_view name,
                      void (*read)(ReaderContext&)) {
  const Path path = context.file.parent_path() / std::string{name};
  if (name.empty() || !IsUsableFile(path))
    throw Error{Sprintf("The file \"%s\" that %s names is missing or empty.", ToUtf8(name), variable)};
  TextFileReader lines{path};
  ReaderContext named{lines, context.preferences};
  read(named);
  if (named.record.atoms.empty()) throw Error{Sprintf("The file \"%s\" holds no atoms.", ToUtf8(name))};
  return std::move(named.record);
}

std::vector<AtomSite> SitesOf(const molData& record) {
  std::vector<AtomSite> sites;
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.isLatticeImage) sites.push_back({atom.element, atom.GetPosition(record.Frame())});
  }
  return sites;
}

// xyzfile "name" gives the atoms in angstrom, in the cell of the input; structure "poscar:name" the cell and atoms.
Snapshot StructureOfNamedFile(const AbinitVariables& variables, ReaderContext& context) {
  if (variables.Has("xyzfile")) {
    const molData named = ReadNamedFile(context, "xyzfile", variables.Text("xyzfile").value_or(""), ReadXyzFile);
    return {.sites = SitesOf(named), .lattice = LatticeOf(variables)};
  }
  const std::string source = variables.Text("structure").value_or("");
  if (!source.starts_with("poscar:"))
    throw Error{Sprintf("Only structure \"poscar:...\" is read, not \"%s\".", ToUtf8(source))};
  const molData named = ReadNamedFile(context, "structure", After(source, ":"),
                                      [](ReaderContext& poscar) { ReadPoscarStructure(poscar); });
  return {.sites = SitesOf(named), .lattice = named.cell.value().Vectors()};
}

// For an input that lists only the asymmetric unit. `total` may count the atoms of the primitive cell.
void CompleteBySymmetry(const AbinitVariables& variables, int total, ReaderContext& context) {
  SpaceGroupSetting setting{variables.Integer("spgroup", 0)};
  if (setting.number < 1 || (variables.Integer("spgaxor", 1) != 1 && !IsRhombohedralGroup(setting.number)))
    throw Error{"Atoms that ABINIT generates are read only for a spgroup on its standard axes."};
  if (GetSpaceGroupInfo(setting.number).choiceCount == 2) setting.originChoice = variables.Integer("spgorig", 1);
  CellRecord& cell = context.record.cell.value();
  ApplySpaceGroupSetting(cell, setting);
  const int found = CountCellAtoms(context.record);
  if (found != total && found != total * (std::ssize(CentringTranslations(cell.setting)) + 1))
    throw Error{Sprintf("The space group makes %d atoms, but natom is %d.", found, total)};
  FinishCrystal(context);
}

class AbinitOutput {
 public:
  explicit AbinitOutput(ReaderContext& context) : context_{context}, lines_{context.lines} {}

  void Read() {
    if (!lines_.SkipTo("echo values of preprocessed input variables")) lines_.Fail("There is no echo of the input");
    const std::int64_t echoLine = lines_.GetLineNumber();
    ReadEcho();
    // ABINIT echoes acell even at its default: without it, the cell would shrink to 1 bohr unseen.
    if (!variables_.HasInAnyDataset("acell"))
      context_.Note("The echo of the input gives no acell; the cell is shown at 1 bohr, ABINIT's default.", echoLine);
    bool isWhole = true;
    while (isWhole && lines_.ReadNextLine())
      isWhole = ReadUnlessCutOff(context_, true, "a step", [&] { ReadBlock(lines_.Line()); });
    // Without the echo after the computation, the last structure has no energy, which must not go unsaid.
    if (isWhole && !hasFinalEcho_) context_.NoteCutOff("the rest of the output");
    if (datasets_.empty()) datasets_.push_back({variables_.FirstDataset()});
    // A finished run prints the heading of every dataset it lists: one lost would give its results to the one before.
    const int datasetCount = variables_.Integer("ndtset", 1);
    if (isWhole && hasFinalEcho_ && datasetCount > 1 && std::cmp_not_equal(datasets_.size(), datasetCount)) {
      context_.Note(
          Sprintf("The output holds the headings of %zu datasets, where the run lists %d; the structures and "
                  "energies shown may belong to other datasets.",
                  datasets_.size(), datasetCount));
    }

    std::vector<Snapshot> snapshots;
    for (Dataset& dataset : datasets_) {
      if (dataset.steps.empty()) {
        dataset.steps.push_back(EchoedStructure(dataset.number));
        if (dataset.steps.back().lattice) CheckEchoedCell(dataset, *dataset.steps.back().lattice);
      }
      for (Snapshot& step : dataset.steps) AppendIfMoved(snapshots, std::move(step), kSameGeometry);
    }
    AddSnapshots(context_, snapshots);
    variables_.SelectDataset(datasets_.back().number);
    AdoptSpaceGroup(context_, variables_.Integer("spgroup", 0));
  }

 private:
  // "Unit cell volume ucvol=  2.5000000E+02 bohr^3", then "Angles (23,13,12)=  6.00000000E+01 ... degrees".
  struct CellShape {
    double volume = 0;  // bohr^3
    std::optional<Vector3> angles;
    std::int64_t line = 0;
  };

  struct Dataset {
    int number = 0;
    std::vector<Snapshot> steps;     // of a relaxation or of dynamics
    std::optional<Matrix3> lattice;  // angstrom: the primitive vectors it prints before its first step
    std::optional<CellShape> shape;  // that it prints before its first step
  };

  static bool IsRule(std::string_view line) {
    return line.size() >= 5 && line.find_first_not_of('-') == std::string_view::npos;
  }

  // A log prints the energy of each self-consistent cycle ("ETOT  3  -7.1475123730445 ..."), where an output prints
  // the dataset's own (">>>>>>>>> Etotal=").
  static bool IsCycleEnergy(std::string_view line) {
    const std::vector<std::string_view> words = SplitWords(line);
    return words.size() >= 3 && words[0] == "ETOT" && std::ranges::all_of(words[1], IsDigit);
  }

  void ReadBlock(std::string_view line) {
    const std::string above = std::exchange(lineAbove_, IsBlank(line) ? lineAbove_ : std::string{Trim(line)});
    if (line.starts_with("== DATASET")) {
      const int number = LineNumbers{lines_, After(line, "DATASET"), {}}.Int("The dataset's number");
      if (std::ranges::any_of(datasets_, [&](const Dataset& dataset) { return dataset.number == number; }))
        lines_.Fail(Sprintf("Dataset %d begins a second time", number));
      datasets_.push_back({number});
    } else if (Contains(line, "Real(R)+Recip(G) space primitive vectors") && !datasets_.empty() &&
               datasets_.back().steps.empty() && !datasets_.back().lattice) {
      datasets_.back().lattice = ReadPrimitiveVectors();
    } else if (Contains(line, "Unit cell volume ucvol=") && !datasets_.empty() && datasets_.back().steps.empty() &&
               !datasets_.back().shape) {
      datasets_.back().shape = ReadCellShape(line);
    } else if (line.starts_with("---OUTPUT")) {
      // Every step belongs to a dataset: without the heading the steps would be passed over.
      if (datasets_.empty()) lines_.Fail("A step is printed before the heading of its dataset (== DATASET)");
      datasets_.back().steps.push_back(ReadStep(datasets_.back().number));
      context_.ReportProgress();
    } else if (Contains(line, "Cartesian coordinates (xcart)") && !IsRule(above)) {
      // Each step's coordinates are read under its heading. A log also prints those a step begins from, under a rule.
      lines_.Fail("A step has lost its heading (---OUTPUT---)");
    } else if (Contains(line, "echo values of variables after computation")) {
      const std::int64_t heading = lines_.GetLineNumber();
      AbinitVariables input = std::move(variables_);
      ReadEcho();
      hasFinalEcho_ = true;
      // This echo gives every variable of the structure again, as the computation left it; one that it lacks has lost
      // its line, and the input's value stands.
      const std::vector<std::string> kept = variables_.KeepFrom(
          input, {"acell", "rprim", "natom", "ntypat", "typat", "znucl", "xred", "xcart", "xangst", "spgroup"});
      if (!kept.empty()) {
        context_.Note(Sprintf("The echo after the computation lacks %s; the values of the input echo are shown.",
                              Join(kept, ", ")),
                      heading);
      }
      // It gives the total energy of every dataset whose self-consistent cycles printed one.
      const bool echoGivesStructure =
          datasets_.empty() || std::ranges::any_of(datasets_, [](const Dataset& set) { return set.steps.empty(); });
      if (hasPrintedEnergy_ && echoGivesStructure && !variables_.HasInAnyDataset("etotal")) {
        context_.Note(
            "The echo after the computation gives no etotal, though the run printed its total energy; the structure is "
            "shown without it.",
            heading);
      }
    } else if (Contains(line, ">>>>>>>>> Etotal=") || IsCycleEnergy(line)) {
      hasPrintedEnergy_ = true;
    }
  }

  // The first column holds marks for ABINIT's own tests.
  void ReadEcho() {
    AbinitVariables echoed{AbinitVariables::Layout::kEcho};
    while (!lines_.Require("the end of the variables").starts_with("====="))
      echoed.AddLine(Field(lines_.Line(), 1, lines_.Line().size()), lines_.Here());
    variables_ = std::move(echoed);
  }

  Snapshot EchoedStructure(int dataset) {
    variables_.SelectDataset(dataset);
    Snapshot structure = StructureOf(variables_, variables_.Integer("natom", 1), context_);
    if (variables_.Has("etotal")) {
      structure.energy = variables_.Numbers("etotal", 1)[0];
    } else if (hasFinalEcho_ && hasPrintedEnergy_ && datasets_.size() > 1 && variables_.Numbers("iscf", 1, 7)[0] >= 0) {
      // A self-consistent dataset of a run that printed energies has its etotal in the echo; a non-self-consistent
      // one (a band structure, iscf < 0) has none.
      context_.Note(
          Sprintf("The echo after the computation gives no etotal for dataset %d, though its cycles are "
                  "self-consistent; it is shown without it.",
                  dataset));
    }
    return structure;
  }

  // Whether two cells (angstrom) agree to the seven decimals in bohr of the printed vectors.
  static bool IsSameCell(const Matrix3& a, const Matrix3& b) {
    for (int k = 0; k < 3; ++k)
      for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(a.rows[k][axis] - b.rows[k][axis]) > 1e-5 * kAngstromPerBohr) return false;
    return true;
  }

  // "R(1)=  0.0000000  5.1300000  5.1300000  G(1)= ...": the cell that a dataset starts from, in bohr.
  Matrix3 ReadPrimitiveVectors() {
    Matrix3 vectors;
    for (int k = 0; k < 3; ++k) {
      const std::string key = Sprintf("R(%d)=", k + 1);
      const std::string_view line = lines_.Require("the primitive vectors");
      if (!Contains(line, key)) lines_.Fail(Sprintf("A primitive vector of the dataset's cell is lost (%s)", key));
      LineNumbers row{lines_, Before(After(line, key), "G("), {}};
      vectors.rows[k] = row.Vector("A primitive vector");
      row.End();
    }
    return vectors * kAngstromPerBohr;
  }

  CellShape ReadCellShape(std::string_view line) {
    CellShape shape{.volume = LineNumbers{lines_, After(line, "="), {}}.Double("The cell's volume"),
                    .line = lines_.GetLineNumber()};
    if (lines_.ReadNextLine() && Contains(lines_.Line(), "Angles (23,13,12)=")) {
      shape.angles = LineNumbers{lines_, After(lines_.Line(), "="), {}}.Vector("An angle of the cell");
    } else {
      lines_.Unread();
    }
    return shape;
  }

  // A log prints no primitive vectors of a dataset, only their volume and angles: an echo that lost rprim (which it
  // leaves out only where it is the unit matrix) would give a cell of other ones. A dataset that takes its cell from
  // another (getcell) differs from the echo by right.
  void CheckEchoedCell(const Dataset& dataset, const Matrix3& lattice) {
    if (dataset.lattice || !dataset.shape || variables_.Numbers("getcell", 1, 0)[0] != 0) return;
    const Matrix3 bohr = lattice * (1 / kAngstromPerBohr);
    const double volume = std::fabs(bohr.Determinant());
    const Vector3 angles{AngleDegrees(bohr.rows[1], {}, bohr.rows[2]), AngleDegrees(bohr.rows[0], {}, bohr.rows[2]),
                         AngleDegrees(bohr.rows[0], {}, bohr.rows[1])};
    const CellShape& printed = *dataset.shape;
    constexpr double kVolumeDigits = 1e-5, kAngleDigits = 1e-4;  // beyond the eight digits printed
    const bool anglesFit = !printed.angles || ((angles - *printed.angles).Length() < kAngleDigits * 180);
    if (std::fabs(volume - printed.volume) <= kVolumeDigits * printed.volume && anglesFit) return;
    context_.Note(Sprintf("Dataset %d prints a cell of %.8g bohr^3, where the input echo gives one of %.8g bohr^3 "
                          "(angles %.6g %.6g %.6g): a line of the echo (rprim) is lost, and the echo's cell is shown.",
                          dataset.number, printed.volume, volume, angles.x, angles.y, angles.z),
                  printed.line);
  }

  // The cell is printed only when it varies. The first step starts from the cell that its dataset printed: the
  // echo's acell and rprim, to the seven decimals of the print, unless a line of the echo is lost (rprim, which the
  // echo leaves out where it is the unit matrix) or the dataset takes its cell from another.
  Snapshot ReadStep(int dataset) {
    Snapshot step = datasets_.back().steps.empty() ? EchoedStructure(dataset) : datasets_.back().steps.back();
    const std::optional<Matrix3>& printed = datasets_.back().lattice;
    if (datasets_.back().steps.empty() && printed && (!step.lattice || !IsSameCell(*step.lattice, *printed)))
      step.lattice = printed;
    bool hasCoordinates = false, isScaled = false, cellPrinted = false;
    while (!Contains(lines_.Require("the energy of the step"), "Total energy (etotal)")) {
      // Without it, the next step's geometry would be taken for this one's.
      if (lines_.Line().starts_with("---OUTPUT")) lines_.Fail("The step before ends without its total energy");
      // The coordinates come first, and the cell's scale (acell) right above the cell (rprimd): a table whose heading
      // was lost would leave the step the geometry of the one before.
      if (Contains(lines_.Line(), "Reduced coordinates (xred)") && !hasCoordinates)
        lines_.Fail("The step's Cartesian coordinates have lost their heading (xcart)");
      if (Contains(lines_.Line(), "Scale of Primitive Cell (acell)")) {
        lines_.Require("the cell");
        if (!Contains(lines_.Require("the cell"), "(rprimd)"))
          lines_.Fail("The step's cell has lost its heading (rprimd)");
        lines_.Unread();
        isScaled = true;
        continue;
      }
      if (Contains(lines_.Line(), "(rprimd)") && !std::exchange(isScaled, false)) {
        lines_.Fail("The step's cell has lost the heading of its scale (acell) above it");
      }
      if (Contains(lines_.Line(), "Cartesian coordinates (xcart)")) {
        hasCoordinates = true;
        for (AtomSite& site : step.sites) {
          lines_.Require("the last atom");
          LineNumbers tokens{lines_};
          site.position = tokens.Vector("A coordinate") * kAngstromPerBohr;
          if (!tokens.AtEnd()) lines_.Fail("A row of xcart holds more than three numbers");
        }
        // A row given twice would give the next atom the place of the one before.
        if (Tokens row{lines_.Require("the reduced coordinates")}; row.TryVector() && row.AtEnd())
          lines_.Fail(Sprintf("xcart holds more rows than the %d atoms", step.sites.size()));
        lines_.Unread();
      } else if (Contains(lines_.Line(), "(rprimd)")) {
        step.lattice = ReadVectorLines(lines_, "the cell") * kAngstromPerBohr;
        cellPrinted = true;
      }
    }
    if (datasets_.back().steps.empty() && !cellPrinted && step.lattice)
      CheckEchoedCell(datasets_.back(), *step.lattice);
    if (!lines_.LineIsComplete()) lines_.Fail("The line is cut off");
    step.energy = LineNumbers{lines_, After(lines_.Line(), "="), {}}.Double("The total energy");
    return step;
  }

  ReaderContext& context_;
  TextFileReader& lines_;
  AbinitVariables variables_;
  std::vector<Dataset> datasets_;
  bool hasPrintedEnergy_ = false;  // a self-consistent cycle printed its total energy
  bool hasFinalEcho_ = false;
  std::string lineAbove_;  // the last line that is not blank
};

// A derivative database writes each of these, with exactly its count; one whose name line is lost would give its rows
// to the variable above it, and leave its own to a default.
void RequireDatabaseHeader(const AbinitVariables& variables) {
  const std::size_t atoms = static_cast<std::size_t>(variables.Integer("natom", 0));
  const std::size_t types = static_cast<std::size_t>(variables.Integer("ntypat", 0));
  const std::pair<std::string_view, std::size_t> sizes[] = {{"acell", 3},     {"rprim", 9},     {"xred", 3 * atoms},
                                                            {"typat", atoms}, {"znucl", types}, {"amu", types}};
  for (const auto& [name, count] : sizes) {
    if (count == 0) throw Error{Sprintf("The database gives no %s.", atoms == 0 ? "natom" : "ntypat")};
    static_cast<void>(variables.ExactNumbers(name, count));
  }
}

}  // namespace

void ReadAbinitInput(ReaderContext& context) {
  AbinitVariables variables;
  bool isDatabase = false;
  while (context.lines.ReadNextLine()) {
    if (Contains(context.lines.Line(), "-outvars:")) context.lines.Fail("This is an output file");
    if (context.lines.GetLineNumber() <= 3 && Contains(context.lines.Line(), "**** DERIVATIVE DATABASE ****"))
      isDatabase = true;
    variables.AddLine(context.lines.Line(), context.lines.Here());
  }
  variables.SelectDataset(variables.FirstDataset());
  if (isDatabase) RequireDatabaseHeader(variables);
  if (variables.Integer("nobj", 0) > 0) throw Error{"Atoms that ABINIT builds from objects are not supported."};
  if (variables.Has("structure") || variables.Has("xyzfile")) {
    AddSnapshots(context, std::array{StructureOfNamedFile(variables, context)});
    AdoptSpaceGroup(context, variables.Integer("spgroup", 0));
    return;
  }

  const int total = variables.Integer("natom", 1), listed = variables.Integer("natrd", total);
  AddSnapshots(context, std::array{StructureOf(variables, listed, context)});
  if (listed != total || (variables.Has("natrd") && variables.Integer("spgroup", 0) > 0)) {
    CompleteBySymmetry(variables, total, context);
  } else {
    AdoptSpaceGroup(context, variables.Integer("spgroup", 0));
  }
}

void ReadAbinitOutput(ReaderContext& context) { AbinitOutput{context}.Read(); }

}  // namespace osprey
