// CPMD: the sections &SYSTEM and &ATOMS of an input, and the geometries and frequencies of an output.
#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/molecular/gaussian_tables.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"

namespace osprey {
namespace {

enum class Symmetry {
  Isolated = 0,
  Cubic = 1,
  FaceCentred = 2,
  BodyCentred = 3,
  Hexagonal = 4,
  Trigonal = 5,
  Tetragonal = 6,
  BodyCentredTetragonal = 7,
  Orthorhombic = 8,
  Monoclinic = 12,
  Triclinic = 14,
};

// By number or by name. Where one name holds another, the longer comes first.
Symmetry ParseSymmetry(const std::string& text) {
  using enum Symmetry;
  constexpr std::pair<std::string_view, Symmetry> kNames[] = {
      {"ISOLATED", Isolated},         {"FACE", FaceCentred},
      {"FCC", FaceCentred},           {"CENTERED TETRAGONAL", BodyCentredTetragonal},
      {"BCT", BodyCentredTetragonal}, {"BODY", BodyCentred},
      {"BCC", BodyCentred},           {"CUBIC", Cubic},
      {"HEXAGONAL", Hexagonal},       {"TRIGONAL", Trigonal},
      {"RHOMBOHEDRAL", Trigonal},     {"TETRAGONAL", Tetragonal},
      {"ORTHORHOMBIC", Orthorhombic}, {"MONOCLINIC", Monoclinic},
      {"TRICLINIC", Triclinic}};
  const std::optional<int> number = Tokens{text}.TryInt();
  for (const auto& [name, symmetry] : kNames) {
    if (number ? *number == static_cast<int>(symmetry) : Contains(text, name)) return symmetry;
  }
  throw Error{Sprintf("\"%s\" is no SYMMETRY of CPMD.", ToUtf8(Trim(text)))};
}

// Trigonal and monoclinic cells have their one angle in the place of alpha.
Matrix3 LatticeOf(Symmetry symmetry, const CellConstants& k) {
  const double a = k.a, h = k.a / 2;
  switch (symmetry) {
    case Symmetry::Cubic: return Matrix3::Identity() * a;
    case Symmetry::FaceCentred: return {{-h, 0, h}, {0, h, h}, {-h, h, 0}};
    case Symmetry::BodyCentred: return {{h, h, h}, {-h, h, h}, {-h, -h, h}};
    case Symmetry::Hexagonal: return BuildCellMatrix({a, a, k.c, 90, 90, 120});
    case Symmetry::Trigonal: {
      const double cosine = std::cos(ToRadians(k.alpha));
      const double x = a * std::sqrt((1 - cosine) / 2), y = x / std::numbers::sqrt3,
                   z = a * std::sqrt((1 + 2 * cosine) / 3);
      return {{0, 2 * y, z}, {x, -y, z}, {-x, -y, z}};
    }
    case Symmetry::Tetragonal: return Matrix3::Diagonal({a, a, k.c});
    case Symmetry::BodyCentredTetragonal: return {{h, h, k.c / 2}, {h, -h, k.c / 2}, {-h, -h, k.c / 2}};
    case Symmetry::Isolated:
    case Symmetry::Orthorhombic: return Matrix3::Diagonal({a, k.b, k.c});
    case Symmetry::Monoclinic: return BuildCellMatrix({a, k.b, k.c, 90, 90, k.alpha});
    case Symmetry::Triclinic: break;
  }
  return BuildCellMatrix(k);
}

class CpmdInput {
 public:
  explicit CpmdInput(ReaderContext& context) : context_{context}, lines_{context.lines} {}

  void Read() {
    // What File > Export writes has a cell before any section.
    std::string section = "&SYSTEM";
    while (lines_.ReadNextLine()) {
      const std::string line = ToUpper(Trim(lines_.Line()));
      if (line.starts_with('&')) {
        section = Tokens{line}.Next();
        isFragment_ &= section == "&ATOMS";
        if (section == "&ATOMS" && !atoms_) atoms_ = lines_.Here();
      } else if (section == "&SYSTEM") {
        ReadSystemKeyword(line);
      } else if (section == "&ATOMS" && line.starts_with('*')) {
        ReadSpecies();
      }
    }
    if (section == "&ATOMS" && !isFragment_) lines_.Fail("The file ends inside the section &ATOMS");
    // CPMD stops without a cell; so does an input whose line "&SYSTEM" or "CELL" was lost, whose keywords it passes
    // over.
    if (!isFragment_ && !vectors_ && !constants_)
      throw Error{atoms_.value_or(lines_.Here()), "The atoms have no cell: CELL is missing from the section &SYSTEM"};
    if (isFragment_) context_.AddInfo("Without a section &SYSTEM, lengths are taken as angstrom");
    Build(isAngstrom_ || isFragment_ ? 1 : kAngstromPerBohr);
  }

 private:
  void ReadSystemKeyword(const std::string& line) {
    const std::string_view keyword = Tokens{line}.Next();
    if (keyword == "ANGSTROM") {
      isAngstrom_ = true;
    } else if (keyword == "SYMMETRY") {
      symmetry_ = ParseSymmetry(ToUpper(lines_.Require("the symmetry")));
    } else if (keyword == "SCALE") {
      if (Contains(line, "=")) lines_.Fail("SCALE with factors is not supported");
      scaleLine_ = line;
    } else if (keyword == "CELL" && Contains(line, "VECTORS")) {
      const std::vector<double> v = ReadNumbers(9);
      vectors_ = Matrix3{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}};
    } else if (keyword == "CELL") {
      const std::vector<double> v = ReadNumbers(6);
      const double unit = Contains(line, "ABSOLUTE") ? 1 : v[0];
      const auto angle = [&](double x) { return Contains(line, "DEGREE") ? x : ToDegrees(std::acos(x)); };
      constants_ = {v[0], v[1] * unit, v[2] * unit, angle(v[3]), angle(v[4]), angle(v[5])};
    }
  }

  std::vector<double> ReadNumbers(std::size_t count) {
    std::vector<double> numbers;
    while (numbers.size() < count) {
      lines_.Require("the end of the cell");
      LineNumbers row{lines_, ","};
      numbers.push_back(row.Double("A value of the cell"));
      std::ranges::copy(row.Rest("A value of the cell"), std::back_inserter(numbers));
    }
    return numbers;
  }

  // "*file" names the pseudopotential, whose name begins with the element. A line of its settings may follow.
  void ReadSpecies() {
    std::string name = Path{Tokens{After(lines_.Line(), "*")}.Next()}.filename().string();
    name.erase(name.begin(), std::ranges::find_if(name, IsLetter));
    const int element = context_.ElementOf(name);
    Tokens tokens{lines_.Require("the number of atoms")};
    if (!Tokens{tokens}.TryInt() || Tokens{tokens}.TryVector()) tokens = Tokens{lines_.Require("the number of atoms")};
    const int count = LineNumbers{lines_}.Int("The number of atoms");
    for (int n = count; n > 0; --n) {
      lines_.Require("the last atom");
      sites_.push_back({element, LineNumbers{lines_, ","}.Vector("A coordinate")});
    }
    // Another species or a keyword follows; a further row of coordinates means the count does not fit.
    if (lines_.ReadNextLine()) {
      if (Tokens{lines_.Line(), ","}.TryVector())
        lines_.Fail(Sprintf("A row of coordinates follows the %d atoms of %s", count, name));
      lines_.Unread();
    }
  }

  void Build(double unit) {
    if (!vectors_ && constants_) vectors_ = LatticeOf(symmetry_, *constants_);
    Matrix3 toCartesian = Matrix3::Identity();
    if (!scaleLine_.empty()) {
      if (!vectors_) throw Error{"The coordinates are scaled, but there is no CELL."};
      const CellConstants k = constants_.value_or(ConstantsOfVectors(*vectors_));
      toCartesian = Contains(scaleLine_, "CARTESIAN") ? Matrix3::Diagonal({k.a, k.b, k.c}) : *vectors_;
    }
    for (AtomSite& site : sites_) site.position = site.position * toCartesian * unit;
    context_.AddStep(sites_);
    if (vectors_) context_.SetCell(CellRecord{*vectors_ * unit});
  }

  ReaderContext& context_;
  TextFileReader& lines_;
  bool isFragment_ = true;
  std::optional<Place> atoms_;  // where the section &ATOMS begins
  bool isAngstrom_ = false;
  Symmetry symmetry_ = Symmetry::Triclinic;
  std::string scaleLine_;
  std::optional<CellConstants> constants_;
  std::optional<Matrix3> vectors_;
  std::vector<AtomSite> sites_;
};

class CpmdOutput {
 public:
  static constexpr const char* kCompanion = "VIB1.log";

  explicit CpmdOutput(ReaderContext& context) : context_{context}, lines_{context.lines} {}

  void Read() {
    bool isEnded = false;      // by the closing line, "PROGRAM CPMD ENDED AT:"
    bool isCutInside = false;  // a table, and said so
    while (lines_.ReadNextLine() && lines_.LineIsComplete()) {
      isCutInside = !ReadUnlessCutOff(context_, !snapshots_.empty(), "a table", [&] { ReadBlock(lines_.Line()); });
      if (isCutInside) break;
      isEnded |= Contains(lines_.Line(), "CPMD ENDED AT");
    }
    // A file that lacks only its last line break has that line whole.
    isEnded |= !lines_.LineIsComplete() && Contains(lines_.Line(), "CPMD ENDED AT");
    // A run cut before its closing line may lack its last steps and energies, which must not go unsaid.
    if (!isEnded && !isCutInside && !snapshots_.empty()) context_.NoteCutOff("the rest of the output");
    AddTrajectory(context_, snapshots_);
    if (lattice_) context_.SetCell(CellRecord{*lattice_});
    context_.record.source.dataKind = Kind::Dynamics;
    if (!frequencies_.modes.empty()) {
      TakeCompanionDisplacements();
      context_.record.vibrations.push_back(std::move(frequencies_));
    }
  }

 private:
  void ReadBlock(std::string_view line) {
    if (IsBoxEdge(line) && NextIs(IsAtomRow)) {
      // The lower edge of the box over a table of atoms: its title "ATOMIC COORDINATES" is lost.
      lines_.Fail("The table of atoms below has lost its heading (\"ATOMIC COORDINATES\")");
    } else if (IsEmptyBoxLine(line) && NextIs(IsEmptyBoxLine)) {
      // A box's title stands between two such lines: without it, "FINAL RESULTS" would go unread.
      lines_.Fail("A box of the output has lost its title");
    } else if (Contains(line, "X(BOHR)")) {
      ReadAtoms(Contains(line, "MBL") ? 4 : 0);  // the coordinates, and the atom's block of the Hessian
    } else if (line.starts_with(" *****") && Contains(line, " ATOMS ")) {
      // The box over the first geometry: its table without the heading would be passed over.
      if (!Contains(lines_.Require("the atoms"), "X(BOHR)"))
        lines_.Fail("The table of atoms has lost its heading (\"NR TYPE X(BOHR) ...\")");
      lines_.Unread();
    } else if (Contains(line, "ATOM ") && Contains(line, "COORDINATES") && Contains(line, "GRADIENTS")) {
      stepHasTable_ = true;
      ReadAtoms(6);
    } else if (line.starts_with(" *") && Contains(line, " ATOMIC COORDINATES ")) {
      // The lower edge of a box; a title given twice would stand in its place, and the table would seem empty.
      if (!Contains(line, "**") && !IsBoxEdge(lines_.Require("the atoms")))
        lines_.Fail("The box of the atomic coordinates has no lower edge");
      ReadAtoms(0);
    } else if (Contains(line, "LATTICE VECTOR A") && Contains(line, "(BOHR):")) {
      ReadLattice(line);
    } else if (Contains(line, "FINAL RESULTS") || Contains(line, "END OF GEOMETRY OPTIMIZATION")) {
      // Either heading, should the other be lost, begins the final results.
      isFinal_ = true;
    } else if (Contains(line, "TOTAL STEP NR.") && Contains(line, "GEOMETRY STEP NR.")) {
      // Each geometry step prints its table of coordinates and gradients before this line, and then its energy on
      // the next line: one whose table lost its heading would give its energy to the step before.
      if (!std::exchange(stepHasTable_, false))
        lines_.Fail("The geometry step has lost its table of coordinates and gradients");
      if (!Contains(lines_.Require("the energy of the step"), "GNMAX="))
        lines_.Fail("The step's energy (ETOT) is missing");
      lines_.Unread();
    } else if (Contains(line, "GNMAX=") && !snapshots_.empty()) {
      if (!Contains(line, " ETOT=")) lines_.Fail("The step's energy (ETOT) is missing");
      snapshots_.back().energy = LineNumbers{lines_, After(line, " ETOT="), {}}.Double("ETOT");
    } else if (Contains(line, "TOTAL ENERGY") && isFinal_ && !snapshots_.empty()) {
      if (!Contains(line, "TOTAL ENERGY =")) lines_.Fail("The final energy is missing");
      snapshots_.back().energy = LineNumbers{lines_, After(line, "TOTAL ENERGY ="), {}}.Double("The total energy");
      hasFinalEnergy_ = true;
    } else if (Contains(line, "KINETIC ENERGY =") && isFinal_ && !hasFinalEnergy_) {
      lines_.Fail("The final energy is missing: the kinetic energy comes first");
    } else if (Contains(line, "HARMONIC FREQUENCIES") && !snapshots_.empty()) {
      ReadFrequencies();
    }
  }

  // " ********": a box's upper or lower edge.
  static bool IsBoxEdge(std::string_view line) {
    const std::string_view text = Trim(line);
    return text.size() >= 8 && text.find_first_not_of('*') == std::string_view::npos;
  }
  // " *       *": the line of a box above and below its title.
  static bool IsEmptyBoxLine(std::string_view line) {
    const std::string_view text = Trim(line);
    return text.size() >= 8 && text.front() == '*' && text.back() == '*' && IsBlank(text.substr(1, text.size() - 2));
  }
  // "1 H 0.702013 0.000966 0.001047"
  static bool IsAtomRow(std::string_view line) {
    Tokens tokens{line};
    if (!tokens.TryInt() || tokens.Peek().empty() || !IsLetter(tokens.Peek()[0])) return false;
    tokens.Next();
    return tokens.TryVector().has_value();
  }
  bool NextIs(bool (*test)(std::string_view)) {
    if (!lines_.ReadNextLine()) return false;
    const bool is = test(lines_.Line());
    lines_.Unread();
    return is;
  }

  // "A1", "A2" and "A3", each on its line.
  void ReadLattice(std::string_view line) {
    Matrix3 lattice;
    for (int i = 0; i < 3; ++i) {
      if (i > 0) line = lines_.Require("the cell");
      if (!Contains(line, Sprintf("LATTICE VECTOR A%d(BOHR):", i + 1)))
        lines_.Fail(Sprintf("The lattice vector A%d is missing", i + 1));
      LineNumbers row{lines_, After(line, ":"), {}};
      lattice[i] = row.Vector("A lattice vector");
      if (!row.AtEnd()) lines_.Fail("A lattice vector holds more than three numbers");
    }
    if (lines_.LineIsComplete()) lattice_ = lattice * kAngstromPerBohr;
  }

  // "number symbol x y z" in bohr, then `numbers` - 3 more (0: as many as the first row holds). The same
  // geometry is printed several times, mostly with four decimals.
  void ReadAtoms(std::size_t numbers) {
    Snapshot snapshot;
    while (true) {
      Tokens tokens{lines_.Require("the last atom")};
      if (!lines_.LineIsComplete()) lines_.Fail("The line is cut off");
      if (!tokens.TryInt() || !IsLetter(tokens.Peek().empty() ? ' ' : tokens.Peek()[0])) {
        // The table ends at a line without numbers: one that holds coordinates is a row whose start is damaged.
        const std::vector<std::string_view> words = SplitWords(lines_.Line());
        if (std::ranges::count_if(words, [](std::string_view word) { return ParseDouble(word).has_value(); }) >= 3)
          lines_.Fail(
              Sprintf("An atom's row does not begin with its number and symbol: \"%s\"", ToUtf8(Trim(lines_.Line()))));
        break;
      }
      const int element = context_.ElementOf(tokens.Next());
      const std::vector<double> values = tokens.DoublesUntilWord();
      if (numbers == 0 && values.size() >= 3) numbers = values.size();
      if (values.size() != numbers || numbers < 3 || !tokens.AtEnd()) {
        lines_.Fail(Sprintf("An atom's row holds %d numbers, not %d: \"%s\"", values.size(),
                            std::max<std::size_t>(numbers, 3), ToUtf8(Trim(lines_.Line()))));
      }
      snapshot.sites.push_back({element, Vector3{values[0], values[1], values[2]} * kAngstromPerBohr});
    }
    lines_.Unread();
    if (snapshot.sites.empty()) return;
    if (!snapshots_.empty() && snapshot.sites.size() != snapshots_[0].sites.size())
      lines_.Fail("The number of atoms changes");
    AppendIfMoved(snapshots_, std::move(snapshot), 0.9e-4 * kAngstromPerBohr);
    context_.ReportProgress();
  }

  // The output has only the frequencies. A vibrational analysis also writes VIB1.log beside it, in the layout of a
  // Gaussian log, with the modes of the same atoms in the same order; its modes go to the output's modes of the same
  // frequency, in order, since it may leave out some (the translations and rotations).
  void TakeCompanionDisplacements() {
    const std::optional<Path> path = context_.FindCompanion(kCompanion);
    if (!path) return;
    std::vector<VibrationMode> companion;
    try {
      TextFileReader lines{*path};
      while (lines.ReadNextLine() && !Trim(lines.Line()).starts_with("Harmonic frequencies")) continue;
      ModeIntensities intensities;  // only the displacements are taken
      if (!lines.AtEnd()) companion = ReadGaussianVibrations(lines, snapshots_[0].sites.size(), intensities).modes;
    } catch (const Error& error) {
      context_.Note(Sprintf("%s gives no modes: %s", kCompanion, error.what()));
      return;
    }
    std::vector<VibrationMode>& modes = frequencies_.modes;
    std::size_t next = 0;
    for (const VibrationMode& mode : companion) {
      constexpr double kSameFrequency = 0.5;  // cm-1; both files print two decimals
      while (next < modes.size() && std::abs(modes[next].frequency - mode.frequency) > kSameFrequency) ++next;
      if (next == modes.size()) {
        context_.Note(Sprintf("The modes of %s are not those of this output.", kCompanion));
        for (VibrationMode& unmatched : modes) unmatched.displacements.assign(unmatched.displacements.size(), {});
        return;
      }
      modes[next++].displacements = mode.displacements;
    }
    if (!companion.empty()) context_.AddInfo(Sprintf("Displacements from %s", kCompanion));
  }

  // The displacements are not in this file.
  void ReadFrequencies() {
    const std::size_t atomCount = snapshots_[0].sites.size();
    VibrationSet set{.name = "CPMD"};
    while (set.modes.size() < 3 * atomCount) {
      lines_.Require("the last frequency");
      for (LineNumbers row{lines_}; !row.AtEnd();) {
        set.modes.push_back({.number = static_cast<int>(set.modes.size()) + 1,
                             .frequency = row.Double("A frequency"),
                             .displacements = std::vector<Vector3>(atomCount)});
      }
    }
    frequencies_ = std::move(set);
  }

  ReaderContext& context_;
  TextFileReader& lines_;
  std::vector<Snapshot> snapshots_;
  std::optional<Matrix3> lattice_;
  VibrationSet frequencies_;
  bool stepHasTable_ = false;  // a table of coordinates and gradients has come since the last geometry step
  bool isFinal_ = false;
  bool hasFinalEnergy_ = false;
};

}  // namespace

void ReadCpmdInput(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { CpmdInput{context}.Read(); });
}

void ReadCpmdOutput(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { CpmdOutput{context}.Read(); });
}

}  // namespace osprey
