// SIESTA input: the cell, the species, and the atoms as coordinates or as a Z-matrix.
#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "geometry/z_matrix.h"
#include "readers/periodic/fdf.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

double LengthUnitOf(std::string_view word, double otherwise) {
  constexpr std::pair<std::string_view, double> kUnits[] = {
      {"ang", 1}, {"bohr", kAngstromPerBohr}, {"nm", 10}, {"pm", 0.01}};
  if (word.empty()) return otherwise;
  for (const auto& [name, angstrom] : kUnits) {
    if (StartsWithIgnoringCase(word, name)) return angstrom;
  }
  throw Error{Sprintf("\"%s\" is no unit of length.", ToUtf8(word))};
}

// The numbers of a block of `rows` lines, each of which holds exactly `perRow` of them.
std::vector<double> BlockNumbers(const FdfFile& fdf, std::string_view label, std::size_t rows, std::size_t perRow,
                                 std::string_view what) {
  const FdfFile::Block& block = *fdf.FindBlock(label);
  if (block.size() < rows) fdf.Fail(label, Sprintf("The block %s has %d lines, not %d", label, block.size(), rows));
  if (block.size() > rows)
    fdf.Fail(label, rows, Sprintf("The block %s has %d lines, not %d", label, block.size(), rows));
  std::vector<double> numbers;
  for (std::size_t row = 0; row < rows; ++row) {
    LineNumbers numbersOfRow = fdf.Row(label, row, ",");
    for (std::size_t k = 0; k < perRow; ++k) numbers.push_back(numbersOfRow.Double(what));
    numbersOfRow.End();
  }
  return numbers;
}

// What coordinates and species numbers refer to.
class SiestaFrame {
 public:
  SiestaFrame(const FdfFile& fdf, ReaderContext& context) {
    ReadLatticeConstant(fdf, context);
    ReadLattice(fdf);
    if (const FdfFile::Block* block = fdf.FindBlock("ChemicalSpeciesLabel")) ReadSpecies(fdf, *block, context);
  }

  const std::optional<Matrix3>& lattice() const { return lattice_; }

  // The species number that comes next in the row.
  int ElementOfSpecies(LineNumbers& row) const {
    const int number = row.Int("The species");
    const auto found = species_.find(number);
    if (found == species_.end()) row.Fail(Sprintf("Species %d is not in the block ChemicalSpeciesLabel.", number));
    return found->second;
  }

  // Coordinates of the named format, times this matrix, are Cartesian and in angstrom.
  Matrix3 ToCartesian(const FdfFile& fdf, std::string_view format) const {
    const std::string key = FdfKey(format);
    if (key.empty() || key == "bohr" || key == "notscaledcartesianbohr") return Matrix3::Identity() * kAngstromPerBohr;
    if (key == "ang" || key == "notscaledcartesianang") return Matrix3::Identity();
    if (key == "scaledcartesian" || key == "latticeconstant") return Matrix3::Identity() * latticeConstant_;
    if (key != "fractional" && key != "scaledbylatticevectors")
      fdf.Fail("AtomicCoordinatesFormat", Sprintf("\"%s\" is no format of coordinates.", ToUtf8(format)));
    if (!lattice_) throw Error{"The coordinates are fractional, but there is no lattice."};
    return *lattice_;
  }

 private:
  void ReadLatticeConstant(const FdfFile& fdf, ReaderContext& context) {
    const std::string_view text = fdf.Value("LatticeConstant");
    if (text.empty()) {
      if (fdf.Has("LatticeConstant")) fdf.Fail("LatticeConstant", "LatticeConstant has no value");
      return;
    }
    const char* last = text.data() + text.size();
    // The unit may follow the number without a blank, as in "10.26Bohr".
    const char* end = ScanDouble(text.data(), last, latticeConstant_);
    if (end == text.data()) fdf.Fail("LatticeConstant", NumberRefusal("LatticeConstant", Tokens{text}.Next()));
    // SIESTA takes a length without its unit in its default unit, bohr.
    if (Trim({end, last}).empty()) {
      context.Note(
          Sprintf("LatticeConstant %g has no unit and is read in bohr, as SIESTA reads it.", latticeConstant_));
    }
    try {
      latticeConstant_ *= LengthUnitOf(Trim({end, last}), kAngstromPerBohr);
    } catch (const Error& problem) {
      fdf.Fail("LatticeConstant", problem.what());
    }
  }

  // SIESTA stops when lattice vectors or parameters come without the constant that scales them.
  void ReadLattice(const FdfFile& fdf) {
    for (const char* label : {"LatticeVectors", "LatticeParameters"}) {
      if (fdf.FindBlock(label) && fdf.Value("LatticeConstant").empty())
        fdf.Fail(label, 0, Sprintf("The block %s needs a LatticeConstant, which the file does not give", label));
    }
    if (fdf.FindBlock("LatticeVectors")) {
      const std::vector<double> numbers = BlockNumbers(fdf, "LatticeVectors", 3, 3, "A lattice vector");
      Matrix3 vectors;
      for (int row = 0; row < 3; ++row)
        vectors.rows[row] = {numbers[3 * row], numbers[3 * row + 1], numbers[3 * row + 2]};
      lattice_ = vectors * latticeConstant_;
    } else if (fdf.FindBlock("LatticeParameters")) {
      const std::vector<double> numbers = BlockNumbers(fdf, "LatticeParameters", 1, 6, "A lattice parameter");
      const Vector3 lengths = Vector3{numbers[0], numbers[1], numbers[2]} * latticeConstant_;
      lattice_ = BuildCellMatrix({lengths.x, lengths.y, lengths.z, numbers[3], numbers[4], numbers[5]});
    } else if (latticeConstant_ > 1) {
      lattice_ = Matrix3::Identity() * latticeConstant_;
    }
  }

  // A negative atomic number stands for basis functions without an atom.
  void ReadSpecies(const FdfFile& fdf, const FdfFile::Block& block, ReaderContext& context) {
    for (std::size_t row = 0; row < block.size(); ++row) {
      LineNumbers numbers = fdf.Row("ChemicalSpeciesLabel", row);
      const int number = numbers.Int("The species' number");
      const int atomicNumber = numbers.Int("The atomic number");
      species_[number] = ElementOfNumber(context, std::max(atomicNumber, kGhostElement));
    }
  }

  double latticeConstant_ = 1;  // angstrom
  std::optional<Matrix3> lattice_;
  std::map<int, int> species_;
};

// The block "Zmatrix": sections of atoms ("molecule", "cartesian", "scaled", "fractional"), and sections that give
// values to the names used in them ("variables", "constants", "constraints").
class SiestaZMatrix {
 public:
  SiestaZMatrix(const FdfFile& fdf, const SiestaFrame& frame)
      : fdf_{fdf},
        frame_{frame},
        lengthFactor_{LengthFactor(fdf)},
        angleFactor_{StartsWithIgnoringCase(fdf.Value("ZM.UnitsAngle"), "deg") ? 1 : ToDegrees(1)} {}

  void Read(const FdfFile::Block& block, molData& record) {
    const std::vector<Section> sections = SplitSections(block);
    for (const std::string_view heading : {"variable", "constant", "constraint"}) {
      for (const Section& section : sections) {
        if (section.heading.starts_with(heading)) ReadNames(section);
      }
    }
    for (const Section& section : sections) {
      if (section.heading.starts_with("molecule")) {
        AddZMatrixAtoms(record, ReadMolecule(section));
      } else if (section.heading == "cartesian" || section.heading == "scaled" || section.heading == "fractional") {
        ReadPlainAtoms(section, record);
      }
    }
  }

 private:
  static constexpr std::string_view kLabel = "Zmatrix";

  struct Section {
    std::string heading;
    std::vector<std::size_t> rows;  // of the block
  };

  static double LengthFactor(const FdfFile& fdf) {
    try {
      return LengthUnitOf(fdf.Value("ZM.UnitsLength"), kAngstromPerBohr);
    } catch (const Error& problem) {
      fdf.Fail("ZM.UnitsLength", problem.what());
    }
  }

  static std::vector<Section> SplitSections(const FdfFile::Block& block) {
    constexpr std::string_view kHeadings[] = {"molecule", "cartesian", "scaled",    "fractional",
                                              "variable", "constant",  "constraint"};
    std::vector<Section> sections;
    for (std::size_t row = 0; row < block.size(); ++row) {
      const std::string key = ToLower(block[row]);
      if (std::ranges::any_of(kHeadings, [&](std::string_view heading) { return key.starts_with(heading); })) {
        sections.push_back({key});
      } else if (!sections.empty()) {
        sections.back().rows.push_back(row);
      }
    }
    return sections;
  }

  LineNumbers Row(std::size_t row) const { return fdf_.Row(kLabel, row); }

  // "name value", or as a constraint "name other factor offset".
  void ReadNames(const Section& section) {
    for (const std::size_t row : section.rows) {
      LineNumbers numbers = Row(row);
      const std::string name{numbers.Word()};
      double value = ValueOf(numbers).value;
      if (section.heading.starts_with("constraint")) {
        value *= numbers.AtEnd() ? 1 : numbers.Double("The factor of a constraint");
        value += numbers.AtEnd() ? 0 : numbers.Double("The offset of a constraint");
      }
      names_[ToLower(name)] = {
          .value = value, .variable = ToUtf8(name), .isStatic = section.heading.starts_with("constant")};
    }
  }

  // A number, or a name that the sections of names give a value.
  ZMatrixValue ValueOf(LineNumbers& row) const {
    const std::string_view word = row.Word();
    if (word.empty()) row.Fail("The Z-matrix line lacks a value.");
    if (const std::optional<double> number = ParseDouble(word)) return {.value = *number};
    const auto found = names_.find(ToLower(word));
    if (found == names_.end()) row.Fail(Sprintf("The Z-matrix gives \"%s\" no value.", ToUtf8(word)));
    return found->second;
  }

  Matrix3 ToCartesian(const Section& section) const {
    if (Contains(section.heading, "frac")) return frame_.ToCartesian(fdf_, "Fractional");
    if (Contains(section.heading, "scaled")) return frame_.ToCartesian(fdf_, "ScaledCartesian");
    return Matrix3::Identity() * lengthFactor_;
  }

  // "species i j k distance angle dihedral", then three flags that are 1 for a value that may vary.
  ZMatrixLine ParseLine(std::size_t row, int earlierLines) const {
    LineNumbers numbers = Row(row);
    ZMatrixLine line{.elementIndex = frame_.ElementOfSpecies(numbers)};
    const std::array values{&line.distance, &line.angle, &line.dihedral};
    std::array<int, 3> references{};
    for (int& reference : references) reference = numbers.Int("The number of a line referred to");
    for (ZMatrixValue* value : values) *value = ValueOf(numbers);
    for (int i = 0; i < 3; ++i) {
      if (!numbers.AtEnd()) {
        const int varies = numbers.Int("A flag of the Z-matrix");
        if (values[i]->variable.empty()) values[i]->isStatic = varies != 1;
      }
      if (i >= earlierLines) continue;
      if (references[i] < 1 || references[i] > earlierLines)
        numbers.Fail(
            Sprintf("The Z-matrix line \"%s\" refers to no earlier line.", ToUtf8(fdf_.FindBlock(kLabel)->at(row))));
      values[i]->reference = references[i];
    }
    return line;
  }

  ZMatrix ReadMolecule(const Section& section) const {
    ZMatrix lines;
    for (const std::size_t row : section.rows) {
      ZMatrixLine line = ParseLine(row, static_cast<int>(lines.size()));
      Vector3 values{line.distance.value, line.angle.value, line.dihedral.value};
      if (!lines.empty()) {
        values = values.MultiplyComponents({lengthFactor_, angleFactor_, angleFactor_});
      } else if (values != Vector3{}) {  // the origin needs no lattice
        values = values * ToCartesian(section);
      }
      line.distance.value = values.x;
      line.angle.value = values.y;
      line.dihedral.value = values.z;
      // SIESTA gives the direction of the first bond as polar angle and azimuth; a ZMatrixLine has the azimuth first.
      if (lines.size() == 1) std::swap(line.angle, line.dihedral);
      lines.push_back(std::move(line));
    }
    return lines;
  }

  // "species x y z".
  void ReadPlainAtoms(const Section& section, molData& record) const {
    for (const std::size_t row : section.rows) {
      LineNumbers numbers = Row(row);
      const int element = frame_.ElementOfSpecies(numbers);
      Vector3 position;
      for (int axis = 0; axis < 3; ++axis) position[axis] = ValueOf(numbers).value;
      record.AddAtom(element, position * ToCartesian(section));
    }
  }

  const FdfFile& fdf_;
  const SiestaFrame& frame_;
  double lengthFactor_;
  double angleFactor_;
  std::map<std::string, ZMatrixValue> names_;  // in the file's units
};

// "x y z species". SIESTA reads no more lines than NumberOfAtoms says; a line more would be an atom left out, or a
// repeated one taken in another's place, so it is refused.
// SIESTA shifts the atoms by AtomicCoordinatesOrigin, one row in the format and unit of the coordinates.
Vector3 ReadOrigin(const FdfFile& fdf) {
  constexpr std::string_view kLabel = "AtomicCoordinatesOrigin";
  const FdfFile::Block* block = fdf.FindBlock(kLabel);
  if (!block) return {};
  if (!block->empty() && !ParseDouble(Tokens{block->front()}.Next()))
    fdf.Fail(kLabel, 0,
             Sprintf("The origin \"%s\" is not supported, only three numbers", ToUtf8(Trim(block->front()))));
  const std::vector<double> numbers = BlockNumbers(fdf, kLabel, 1, 3, "A coordinate of the origin");
  return {numbers[0], numbers[1], numbers[2]};
}

std::vector<AtomSite> ReadCoordinates(const FdfFile& fdf, const FdfFile::Block& block, const SiestaFrame& frame) {
  constexpr std::string_view kLabel = "AtomicCoordinatesAndAtomicSpecies";
  const Matrix3 toCartesian = frame.ToCartesian(fdf, Tokens{fdf.Value("AtomicCoordinatesFormat")}.Next());
  const Vector3 origin = ReadOrigin(fdf);
  int count = static_cast<int>(block.size());
  if (fdf.Has("NumberOfAtoms")) {
    LineNumbers stated = fdf.Numbers("NumberOfAtoms", 0, fdf.Value("NumberOfAtoms"));
    count = stated.Int("NumberOfAtoms");
    stated.End();
    if (count < 0) stated.Fail(Sprintf("NumberOfAtoms is %d", count));
    if (count > std::ssize(block))
      stated.Fail(Sprintf("NumberOfAtoms is %d, but only %d atoms are listed.", count, block.size()));
  }
  if (count < std::ssize(block))
    fdf.Fail(kLabel, count, Sprintf("NumberOfAtoms is %d, but %d atoms are listed", count, block.size()));
  std::vector<AtomSite> sites;
  for (int i = 0; i < count; ++i) {
    // The species may be followed by a label or a number, which SIESTA passes over.
    LineNumbers row = fdf.Row(kLabel, static_cast<std::size_t>(i), ",");
    const Vector3 position = row.Vector("A coordinate");
    sites.push_back({frame.ElementOfSpecies(row), (position + origin) * toCartesian});
  }
  return sites;
}

// After the dump of its input, SIESTA's output prints the coordinates it read and the cell it took:
//   siesta: Atomic coordinates (Bohr) and species
//   siesta:      1.43052   1.13384   0.00000  2        2
//   siesta: Automatic unit cell vectors (Ang):          (only where the input gives no cell)
//   outcell: Unit cell vectors (Ang):
//           7.147558    0.000000    0.000000
// The dump has no count of its labels: one that lost a line, such as the unit of the coordinates or of the lattice
// constant, reads as other atoms or another cell, which these tell.
// A restart (MD.UseSaveXV, MD.UseStructFile) says so first, "! Info in XV file prevails over previous structure
// input", and prints the atoms and cell of that file, which the dump does not hold. A SuperCell repeats the atoms.
// Each step of a relaxation or dynamics begins "Begin CG opt. move =      0" or "Begin MD step =      1".
class SiestaRunCheck {
 public:
  SiestaRunCheck(ReaderContext& context, const std::vector<Vector3>& positions, const std::optional<Matrix3>& lattice,
                 bool isRepeated)
      : context_{context}, lines_{context.lines}, positions_{positions}, lattice_{lattice}, isRepeated_{isRepeated} {}

  void Check() {
    bool coordinatesRead = false, cellRead = false;
    std::optional<std::int64_t> restart;
    std::string restartText;
    int steps = 0;
    while (lines_.ReadNextLine()) {
      const std::string_view line = lines_.Line();
      // A restart's structure is told from the input's by the same lines; one that is the input's is no other.
      const bool isChecked = !isRepeated_;
      if (Contains(line, "prevails over previous structure input")) {
        restart = lines_.GetLineNumber();
        restartText = ToUtf8(Trim(line));
      } else if (line.starts_with("siesta: Atomic coordinates (Bohr) and species") &&
                 !std::exchange(coordinatesRead, true)) {
        if (isChecked) isRestartOther_ |= !CheckCoordinates(restart.has_value());
      } else if (line.starts_with("siesta: Automatic unit cell vectors")) {
        automaticCell_ = true;
      } else if (line.starts_with("outcell: Unit cell vectors (Ang):") && !std::exchange(cellRead, true)) {
        if (isChecked) isRestartOther_ |= !CheckCell(restart.has_value());
      } else if (const std::string_view text = Trim(line);
                 text.starts_with("Begin ") && (Contains(text, " opt. move =") || Contains(text, "MD step ="))) {
        ++steps;
      }
    }
    if (restart && (isRestartOther_ || isRepeated_ || !coordinatesRead || !cellRead))
      context_.Note(Sprintf("SIESTA took the structure of its run from a restart file (\"%s\"); the structure shown "
                            "is that of the input.",
                            restartText),
                    *restart);
    NoteStepsNotRead(context_, steps);
  }

 private:
  // As printed: five decimals of bohr, six of angstrom.
  static constexpr double kSamePosition = 1e-4, kSameVector = 1e-5;  // angstrom

  // Whether the atoms are the dump's; otherwise, unless `mayDiffer`, refused.
  bool CheckCoordinates(bool mayDiffer) {
    std::size_t atom = 0;
    bool agrees = true;
    while (lines_.ReadNextLine() && Trim(lines_.Line()) != "siesta:" && !IsBlank(lines_.Line())) {
      LineNumbers row{lines_};
      row.Word();
      const Vector3 position = row.Vector("A coordinate") * kAngstromPerBohr;
      if (atom < positions_.size() && position.DistanceTo(positions_[atom]) > kSamePosition && mayDiffer) {
        agrees = false;
      } else if (atom < positions_.size() && position.DistanceTo(positions_[atom]) > kSamePosition) {
        lines_.Fail(Sprintf(
            "SIESTA read atom %d at (%.5f, %.5f, %.5f) bohr, but the dump of the input puts it "
            "elsewhere: a line of the dump, such as AtomicCoordinatesFormat, may be lost",
            atom + 1, position.x / kAngstromPerBohr, position.y / kAngstromPerBohr, position.z / kAngstromPerBohr));
      }
      ++atom;
    }
    if (atom == positions_.size()) return agrees;
    if (mayDiffer) return false;
    lines_.Fail(Sprintf("SIESTA read %d atoms, but the dump of the input lists %d", atom, positions_.size()));
  }

  bool CheckCell(bool mayDiffer) {
    Matrix3 cell;
    for (Vector3& row : cell.rows) {
      lines_.Require("a cell vector");
      row = LineNumbers{lines_}.Vector("A cell vector");
    }
    if (automaticCell_ && !lattice_) return true;
    const auto differs = [&] {
      for (int row = 0; row < 3; ++row) {
        if (cell.rows[row].DistanceTo(lattice_->rows[row]) > kSameVector * std::max(1.0, cell.rows[row].Length()))
          return true;
      }
      return false;
    };
    if (!automaticCell_ && lattice_ && !differs()) return true;
    if (mayDiffer) return false;
    lines_.Fail(
        "The cell that SIESTA took is not that of the dump of the input: a line of the dump, such as "
        "LatticeConstant, may be lost");
  }

  ReaderContext& context_;
  TextFileReader& lines_;
  const std::vector<Vector3>& positions_;  // angstrom
  const std::optional<Matrix3>& lattice_;  // angstrom
  bool isRepeated_;                        // by a SuperCell, which is not applied
  bool automaticCell_ = false;             // SIESTA made the cell, the input giving none
  bool isRestartOther_ = false;            // the restart's atoms or cell are not the input's
};

// SIESTA 5 dumps no input; it names the file it read and prints what the structure needs:
//   reinit: Reading from file h_chain_fc.fdf
//   Species number:   1 Atomic number:    1 Label: H
//   siesta: Atomic coordinates (Bohr) and species
//   siesta:    -15.11781   3.77945   3.77945  1        1
//   initatomlists: Number of atoms, orbitals, and projectors:      6     6    30
//   outcell: Unit cell vectors (Ang):
//          24.000000    0.000000    0.000000
// A molecule's cell is one that SIESTA made ("siesta: Automatic unit cell vectors", "System type = molecule"), which
// is not shown, as of an input that gives none. The first coordinates and cell are those the run began with.
class SiestaOutputStructure {
 public:
  explicit SiestaOutputStructure(ReaderContext& context) : context_{context}, lines_{context.lines} {}

  void Read() {
    std::optional<std::int64_t> restart;
    int steps = 0;
    while (lines_.ReadNextLine()) {
      const std::string_view line = lines_.Line();
      const std::string_view text = Trim(line);
      if (line.starts_with("reinit: Reading from") && readFrom_.empty()) {
        readFrom_ = ToUtf8(text);
      } else if (text.starts_with("Species number:")) {
        ReadSpecies();
      } else if (Contains(line, "prevails over previous structure input")) {
        restart = lines_.GetLineNumber();
      } else if (line.starts_with("siesta: Atomic coordinates (Bohr) and species") && !coordinatesAt_) {
        ReadCoordinates();
      } else if (line.starts_with("initatomlists: Number of atoms") && !stated_) {
        LineNumbers row{lines_, line.substr(line.rfind(':') + 1), {}};
        stated_ = row.Int("The number of atoms");
      } else if (line.starts_with("siesta: Automatic unit cell vectors") ||
                 (line.starts_with("siesta: System type =") && IsFinite(After(line, "=")))) {
        isMadeCell_ = true;
      } else if (line.starts_with("outcell: Unit cell vectors (Ang):") && !cell_) {
        ReadCell();
      } else if (text.starts_with("Begin ") && (Contains(text, " opt. move =") || Contains(text, "MD step ="))) {
        ++steps;
      }
    }
    Finish(restart, steps);
  }

 private:
  static bool IsFinite(std::string_view type) {
    const std::string_view word = Trim(type);
    return word == "molecule" || word == "atom";
  }

  void ReadSpecies() {
    LineNumbers row{lines_, ":"};
    row.Skip(2);
    const int number = row.Int("The species' number");
    row.Skip(2);
    const int atomicNumber = row.Int("The atomic number");
    species_.emplace(number, ElementOfNumber(context_, std::max(atomicNumber, kGhostElement)));
  }

  // "siesta: x y z species atom", in bohr.
  void ReadCoordinates() {
    coordinatesAt_ = lines_.GetLineNumber();
    while (lines_.ReadNextLine() && Trim(lines_.Line()) != "siesta:" && !IsBlank(lines_.Line())) {
      LineNumbers row{lines_};
      row.Skip();
      const Vector3 position = row.Vector("A coordinate") * kAngstromPerBohr;
      const int number = row.Int("The species");
      const auto found = species_.find(number);
      if (found == species_.end())
        row.Fail(Sprintf("Species %d is not among those that the output lists (\"Species number:\").", number));
      const int atom = row.Int("The atom's number");
      if (atom != std::ssize(sites_) + 1) row.Fail(Sprintf("The row of atom %d is out of its place", atom));
      row.End();
      sites_.push_back({found->second, position});
    }
  }

  void ReadCell() {
    Matrix3 cell;
    for (Vector3& row : cell.rows) {
      lines_.Require("a cell vector");
      LineNumbers numbers{lines_};
      row = numbers.Vector("A cell vector");
      numbers.End();
    }
    cell_ = cell;
  }

  void Finish(const std::optional<std::int64_t>& restart, int steps) {
    const std::string read = Sprintf("the input it read (\"%s\")", readFrom_);
    if (!coordinatesAt_)
      throw Error{Sprintf("The SIESTA output prints no atoms (\"siesta: Atomic coordinates (Bohr) and species\"): "
                          "open %s instead.", read)};
    if (!stated_) {
      context_.Note("The output gives no count of its atoms (\"initatomlists: Number of atoms\"): the atoms it lists "
                    "are shown, which a lost last row would not tell.",
                    *coordinatesAt_);
    } else if (*stated_ != std::ssize(sites_)) {
      throw Error{context_.PlaceOfLine(*coordinatesAt_),
                  Sprintf("The output lists %d atoms, but its count (\"initatomlists: Number of atoms\") is %d",
                          sites_.size(), *stated_)};
    }
    if (!cell_ && !isMadeCell_)
      throw Error{Sprintf("The SIESTA output prints no cell (\"outcell: Unit cell vectors (Ang):\"): open %s instead.",
                          read)};
    if (restart)
      context_.Note("SIESTA took the structure of its run from a restart file; the structure shown is that file's.",
                    *restart);
    NoteStepsNotRead(context_, steps);
    std::optional<Matrix3> lattice;
    if (!isMadeCell_) lattice = cell_;
    AddSnapshots(context_, std::array{Snapshot{sites_, lattice}});
  }

  ReaderContext& context_;
  TextFileReader& lines_;
  std::string readFrom_;        // the line that names the input
  std::map<int, int> species_;  // element of each number
  std::vector<AtomSite> sites_;
  std::optional<std::int64_t> coordinatesAt_;
  std::optional<int> stated_;
  std::optional<Matrix3> cell_;  // angstrom
  bool isMadeCell_ = false;
};

// SIESTA repeats the cell by the rows of SuperCell, three integers each; the unit matrix repeats nothing.
bool IsRepeatedBySuperCell(const FdfFile& fdf, ReaderContext& context) {
  if (!fdf.FindBlock("SuperCell")) return false;
  const std::vector<double> rows = BlockNumbers(fdf, "SuperCell", 3, 3, "A number of SuperCell");
  if (rows == std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}) return false;
  context.Note("The block SuperCell is not applied: the cell that SIESTA repeats is shown.");
  return true;
}

// SIESTA records the labels that a run looked up, with their values, in fdf.log, fdf-<pid>.log or, from version 5 on,
// fdf.<time>.log: a log, whose blocks are written as the run read them, not an input.
bool IsFdfLogName(const Path& file) {
  const std::string name = ToUtf8(file.filename().string());
  return name.starts_with("fdf") && name.ends_with(".log");
}

void ReadFdfFile(ReaderContext& context) {
  const FdfFile fdf{context.lines};
  if (fdf.IsOutputWithoutDump()) {
    context.lines.Rewind();
    return SiestaOutputStructure{context}.Read();
  }
  for (const auto& [place, note] : fdf.Notes()) {
    if (place.file == context.PlaceOfLine(0).file) {
      context.Note(note, place.number);
    } else {
      context.Note(Error{place, note}.what());
    }
  }
  const SiestaFrame frame{fdf, context};
  if (const FdfFile::Block* zMatrix = fdf.FindBlock("Zmatrix")) {
    SiestaZMatrix{fdf, frame}.Read(*zMatrix, context.record);
    if (frame.lattice()) context.SetCell(CellRecord{*frame.lattice()});
    context.record.source.dataKind = Kind::Molecule;
  } else if (const FdfFile::Block* block = fdf.FindBlock("AtomicCoordinatesAndAtomicSpecies")) {
    const std::vector<AtomSite> sites = ReadCoordinates(fdf, *block, frame);
    const bool isRepeated = IsRepeatedBySuperCell(fdf, context);
    if (fdf.IsDumpRead()) {
      std::vector<Vector3> positions;
      for (const AtomSite& site : sites) positions.push_back(site.position);
      SiestaRunCheck{context, positions, frame.lattice(), isRepeated}.Check();
    }
    AddSnapshots(context, std::array{Snapshot{sites, frame.lattice()}});
  }
  if (context.HasData()) return;
  throw Error{
      "Thought the file \n<" + ToUtf8(context.file.string()) +
      ">\n is a SIESTA input file,\nbut I could not find a valid set of coordinates!\nPossible not a complete file?"};
}

}  // namespace

void ReadSiestaInput(ReaderContext& context) {
  if (!IsFdfLogName(context.file)) return ReadFdfFile(context);
  try {
    ReadFdfFile(context);
  } catch (const Error& problem) {
    throw Error{Sprintf("The file is SIESTA's log of the labels that a run looked up, not an input, and does not read as "
                        "one (%s). Open the run's fdf input or its output instead.",
                        problem.what())};
  }
}

}  // namespace osprey
