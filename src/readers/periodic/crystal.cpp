// CRYSTAL: the geometry at the head of an input deck, the printed output, and grids as text.
#include <map>
#include <utility>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/crystal.h"
#include "readers/periodic/input_syntax.h"
#include "readers/periodic/periodic_readers.h"
#include "readers/periodic/structures.h"
#include "spacegroup/space_group_table.h"

namespace osprey {
namespace {

struct CrystalSite {
  int number = 0;  // the atomic number plus hundreds, which tell basis sets apart
  Vector3 fractional;

  int Element() const { return std::abs(number % 100); }
  bool HasPseudopotential() const { return number > 200 && number < 1000; }
};

struct Listing {
  std::optional<CellConstants> constants;
  std::vector<CrystalSite> sites;

  bool IsComplete() const { return constants && !sites.empty(); }
};

void SetListedCrystal(ReaderContext& context, const Listing& listing, const SpaceGroupSetting& setting) {
  CellRecord cell{listing.constants.value()};
  ApplySpaceGroupSetting(cell, setting);
  context.SetCell(cell);
  context.record.CurrentStep().baseAtoms.clear();
  for (const CrystalSite& site : listing.sites) context.AddBaseAtom(site.Element(), site.fractional);
}

// The line of three flags and the line that names the group.
SpaceGroupSetting ReadDeckSetting(TextFileReader& lines) {
  lines.Require("the flags of the space group");
  LineNumbers flags{lines, ","};
  const bool isSymbol = flags.Int("The flag of the symbol") != 0;
  const bool hasRhombohedralAxes = flags.Int("The flag of rhombohedral axes") == 1;
  const int originFlag = flags.Int("The flag of the origin");
  if (originFlag > 1) lines.Fail("A shifted origin is not supported");

  const std::string_view text = lines.Require("the space group");
  std::optional<SpaceGroupSetting> setting = ParseSpaceGroupText(isSymbol ? text : Tokens{text}.Next());
  if (!setting) lines.Fail("This is no space group");
  if (GetSpaceGroupInfo(setting->number).choiceCount == 2) setting->originChoice = originFlag == 1 ? 1 : 2;
  if (IsRhombohedralGroup(setting->number))
    setting->axisChoice = hasRhombohedralAxes ? AxisChoice::Second : AxisChoice::Standard;
  return *setting;
}

// The line holds only what the group leaves free.
CellConstants ReadDeckCell(TextFileReader& lines, const SpaceGroupSetting& setting) {
  lines.Require("the cell");
  LineNumbers row{lines, ","};
  constexpr std::string_view kWhat = "A cell constant";
  const SpaceGroupInfo& group = GetSpaceGroupInfo(setting.number);
  CellConstants k{.a = row.Double(kWhat)};
  if (HasRhombohedralAxes(setting)) {
    k.alpha = row.Double(kWhat);
    return CompleteConstants(k, setting);
  }
  if (group.freeAxisRatios == 2) k.b = row.Double(kWhat);
  if (group.freeAxisRatios >= 1) k.c = row.Double(kWhat);
  const std::array angles{&k.alpha, &k.beta, &k.gamma};
  for (int axis = 0; axis < 3; ++axis) {
    if (group.freeAngles == 3 || UniqueAxis(setting) == axis) *angles[axis] = row.Double(kWhat);
  }
  return CompleteConstants(k, setting);
}

// An output describes the crystal in up to three ways. Of each, the last complete description counts.
class CrystalOutput {
 public:
  explicit CrystalOutput(ReaderContext& context) : context_{context}, lines_{context.lines} {
    bool isTerminated = false;
    while (lines_.ReadNextLine()) {
      if (!ReadUnlessCutOff(context_, HasStructure(), "a table", [&] { ReadBlock(lines_.Line()); })) return;
      isTerminated |= Contains(lines_.Line(), "EEEEEEEEEE TERMINATION");
      context_.ReportProgress();
    }
    // A run cut before its closing line lacks its last energy and charges, which must not go unsaid.
    isCut_ = !isTerminated && HasStructure();
    if (isCut_) context_.NoteCutOff("the rest of the output");
    // So must a last SCF or optimisation point whose energy the file does not reach, finished or cut.
    NoteScfWithoutEnergy();
    NotePointWithoutEnergy();
  }

  bool HasStructure() const {
    return input_.IsComplete() || !primitive_.sites.empty() || crystallographic_.IsComplete() ||
           (propertiesLattice_ && !propertiesSites_.empty());
  }

  // The listed atoms are those of one primitive cell, which tells which origin is meant.
  bool TakeCrystallographicCell() {
    if (!setting_ || !crystallographic_.IsComplete()) return false;
    const std::size_t expected = crystallographic_.sites.size() * (CentringTranslations(*setting_).size() + 1);
    SpaceGroupSetting otherOrigin = *setting_;
    if (GetSpaceGroupInfo(otherOrigin.number).choiceCount == 2) otherOrigin.originChoice = 3 - otherOrigin.originChoice;
    for (const SpaceGroupSetting& setting : {otherOrigin, *setting_}) {
      SetListedCrystal(context_, crystallographic_, setting);
      if (!std::cmp_equal(CountCellAtoms(context_.record), expected)) continue;
      if (crystallographicCellReused_)
        NoteCellReused("crystallographic", "CRYSTALLOGRAPHIC CELL", *crystallographicCellReused_);
      return true;
    }
    return primitive_.sites.empty();
  }

  void TakePrimitiveCell() {
    if (isMolecule_) {
      NoteGeometryOfCutRun();
      for (const CrystalSite& site : primitive_.sites) context_.record.AddAtom(site.Element(), site.fractional);
    } else if (primitive_.IsComplete()) {
      // Each geometry lists the atoms of its primitive cell, then those of its crystallographic cell: a listing that
      // follows no table of its own is a later geometry's, which the table shown is not.
      // So does a cell that follows the last table, since each geometry prints its atoms right after its cell.
      constexpr std::string_view kLost = "The table of the last primitive cell's atoms is missing; an earlier "
                                         "geometry's is shown.";
      if (listingWithoutPrimitive_ && crystallographic_.IsComplete()) {
        context_.Note(kLost, *listingWithoutPrimitive_);
      } else if (primitiveCellFresh_) {
        context_.Note(kLost);
      }
      if (primitiveCellReused_) NoteCellReused("primitive", "PRIMITIVE CELL", *primitiveCellReused_);
      NoteGeometryOfCutRun();
      SetListedCrystal(context_, primitive_, {});
    } else if (primitiveCellLost_) {
      throw Error{context_.PlaceOfLine(*primitiveCellLost_),
                  "The atoms of the primitive cell follow no constants of their cell, whose heading (\"LATTICE "
                  "PARAMETERS (ANGSTROMS AND DEGREES)\") is lost"};
    } else if (setting_ && input_.IsComplete()) {
      // The output goes on to the primitive cell, whose atoms it counts: without them it is another cell that is shown.
      if (nextPrimitive_)
        context_.Note(
            "The table of the primitive cell's atoms is missing; the conventional cell of the input is shown.");
      SetListedCrystal(context_, input_, *setting_);
    } else if (input_.IsComplete() && unknownGroup_) {
      throw Error{Sprintf("The space group \"%s\" is not known", *unknownGroup_)};
    } else if (crystallographic_.IsComplete() && !setting_) {
      // The listing holds one primitive cell: without the group its centred cell cannot be filled.
      throw Error{"The output lists the atoms of its crystallographic cell, but names no space group to fill it."};
    } else if (propertiesLattice_ && !propertiesSites_.empty()) {
      // A properties run alone: the cell and atoms of the wave function it read.
      const CellRecord cell{*propertiesLattice_};
      context_.SetCell(cell);
      for (const CrystalSite& site : propertiesSites_)
        context_.AddBaseAtom(site.Element(), cell.ToFractional(site.fractional));
    }
  }

  void TakeValues() {
    molData& record = context_.record;
    const std::vector<CrystalSite>& sites = ValueSites();
    const auto atom = [&](int i) -> AtomRecord& {
      return isMolecule_ ? record.atoms[i] : record.CurrentStep().baseAtoms[i];
    };
    if (!context_.HasData()) return;
    // The values follow the listing that was read last, which need not be the one that made the atoms.
    const std::size_t atomCount = isMolecule_ ? record.atoms.size() : record.CurrentStep().baseAtoms.size();
    if (atomCount != sites.size()) return;
    const auto withoutCore = std::ranges::find_if(sites, [&](auto& s) { return !NuclearCharge(s); });
    if (populations_.size() == sites.size() && withoutCore != sites.end()) {
      // Each element with a pseudopotential prints its nuclear charge, without which its population is no charge.
      context_.Note(Sprintf("The nuclear charge of the pseudopotential of atomic number %d is not given (\"ATOMIC "
                            "NUMBER %d, NUCLEAR CHARGE ...\" is lost); the atomic charges are left out.",
                            withoutCore->number, withoutCore->number));
    } else if (populations_.size() == sites.size()) {
      for (int i = 0; i < std::ssize(sites); ++i) atom(i).SetCharge(0, *NuclearCharge(sites[i]) - populations_[i]);
      record.values.hasCharge1 = true;
      record.values.charge1Name = "total atomic charge";
    }
    for (int i = 0; spins_.size() == sites.size() && i < std::ssize(sites); ++i)
      SetMoment(record, atom(i), 0, {0, 0, spins_[i]});
    // Cut inside an SCF, the run shows the charges of the last cycle that it printed, or none when it was cut before
    // the first: either is said, as the run's converged charges are not.
    if (isCut_ && record.values.hasCharge1) {
      context_.Note("The atomic charges shown are the last that the file prints before it ends.", populationsLine_);
    } else if (isCut_) {
      context_.Note("The file ends before it prints the atomic charges, which are left out.");
    }
  }

 private:
  void ReadBlock(std::string_view line) {
    if (Contains(line, "TOTAL ATOMIC SPINS  :")) {
      spins_ = ReadAtomValues("spins");
    } else if (Contains(line, "TOTAL ATOMIC CHARGES:")) {
      populationsLine_ = lines_.GetLineNumber();
      populations_ = ReadAtomValues("charges");
    } else if (Contains(line, "CHARGE NORMALIZATION FACTOR")) {
      // The charges of the cycle follow; without their heading the row would be passed over for an earlier cycle's.
      if (!Contains(RequireWholeLine("the atomic charges"), "TOTAL ATOMIC CHARGES:")) {
        populations_.clear();
        context_.NoteOnce("The atomic charges after the charge normalization have lost their heading and are left out.",
                          lines_.GetLineNumber());
      }
      lines_.Unread();
    } else if (Trim(line).starts_with("SUMMED SPIN DENSITY")) {
      // So do the spins after the summed spin density.
      if (!Contains(RequireWholeLine("the atomic spins"), "TOTAL ATOMIC SPINS")) {
        spins_.clear();
        context_.NoteOnce("The atomic spins after the summed spin density have lost their heading and are left out.",
                          lines_.GetLineNumber());
      }
      lines_.Unread();
    } else if (Contains(line, "DIRECT LATTICE VECTOR COMPONENTS (ANGSTROM)")) {
      ReadPropertiesLattice();
    } else if (Trim(line).starts_with("N. OF ATOMS PER CELL")) {
      propertiesAtomCount_ = LineNumbers{lines_, After(line, "CELL"), {}}.Int("The number of atoms");
    } else if (Trim(line).starts_with("ATOM N.AT.  SHELL    X(A)")) {
      ReadPropertiesAtoms();
    } else if (Contains(line, "ATOMS IN THE ASYMMETRIC UNIT") && Contains(line, ":")) {
      ReadPrimitiveAtoms(LineNumbers{lines_, After(line, ":"), {}}.Int("The number of atoms"));
    } else if (Contains(line, "LATTICE PARAMETERS (ANGSTROMS AND DEGREES) - BOHR =")) {
      // Later versions name the cell on the next line, "PRIMITIVE CELL - CENTRING CODE 5/0 ..." or, for a slab or a
      // polymer, "PRIMITIVE CELL": without it the constants would be taken for another cell's.
      if (!Trim(RequireWholeLine("the cell")).starts_with("PRIMITIVE CELL"))
        lines_.Fail("The lattice parameters are not followed by the cell they belong to");
      nextPrimitive_ = ReadConstants();
      primitiveCellFresh_ = true;
    } else if (Trim(line) == "PRIMITIVE CELL") {
      // The line is the second of its heading, whose first is lost; it names the cell whose constants follow.
      context_.NoteOnce(
          "The line \"LATTICE PARAMETERS (ANGSTROMS AND DEGREES) - BOHR = ...\" above the primitive "
          "cell is lost; the constants under \"PRIMITIVE CELL\" are taken.",
          lines_.GetLineNumber());
      nextPrimitive_ = ReadConstants();
      primitiveCellFresh_ = true;
    } else if (Contains(line, "LATTICE PARAMETERS  (ANGSTROMS AND DEGREES) - PRIMITIVE CELL") ||
               Contains(line, "PRIMITIVE CELL - CENTRING CODE")) {
      nextPrimitive_ = ReadConstants();
      primitiveCellFresh_ = true;
    } else if (Contains(line, "TOTAL ENERGY(")) {
      ReadEnergy(line);
    } else if (Contains(line, "== SCF ENDED")) {
      NoteScfWithoutEnergy();
      scfEnd_ = lines_.GetLineNumber();
      // "== SCF ENDED - TOO MANY CYCLES": the energy, charges and spins that follow are those of its last cycle.
      if (Contains(line, "TOO MANY CYCLES"))
        context_.NoteOnce("The SCF that ended here did not converge (\"TOO MANY CYCLES\"); its energy, charges and "
                          "spins are those of its last cycle.",
                          lines_.GetLineNumber());
    } else if (Contains(line, "INFORMATION ON SCF MOVED TO SCFOUT.LOG")) {
      isScfInLog_ = true;
    } else if (Contains(line, "OPTIMIZATION - POINT")) {
      NotePointWithoutEnergy();
      point_ = lines_.GetLineNumber();
      const int number = LineNumbers{lines_, After(line, "POINT"), {}}.Int("The number of the optimisation point");
      geometryOf_ = Sprintf("that of optimisation point %d", number);
      isOptimisation_ = true;
    } else if (Contains(line, "FINAL OPTIMIZED GEOMETRY")) {
      geometryOf_ = "the final optimised one";
    } else if (Contains(line, "NUMBER OF IRREDUCIBLE ATOMS IN THE CONVENTIONAL CELL:")) {
      const int count = LineNumbers{lines_, After(line, ":"), {}}.Int("The number of atoms");
      SkipHeading("ATOM AT. N.");
      // "ATOM AT. N.              COORDINATES": the row's number, the atomic number, x, y and z.
      input_.sites = ReadSites(count, 5, 1, 0);
    } else if (Contains(line, "LATTICE PARAMETERS  (ANGSTROMS AND DEGREES) - CONVENTIONAL CELL")) {
      input_.constants = ReadConstants();
    } else if (Contains(line, "CRYSTALLOGRAPHIC CELL (VOL")) {
      nextCrystallographic_ = ReadConstants();
      crystallographicCellFresh_ = true;
    } else if (Contains(line, " COORDINATES IN THE CRYSTALLOGRAPHIC CELL")) {
      ReadCrystallographicAtoms();
    } else if (Contains(line, "SPACE GROUP") && Contains(line, ":")) {
      const std::string_view text = Trim(Before(After(line, ":"), ":"));
      if (const auto setting = ParseSpaceGroupText(text)) {
        setting_ = setting;
      } else {
        unknownGroup_ = std::string{text};
      }
    } else if (Contains(line, ", NUCLEAR CHARGE")) {
      // " ATOM   1 ATOMIC NUMBER 214, NUCLEAR CHARGE  4.000, TYPE OF PSEUDOPOTENTIAL ..."
      // A line cut inside the charge would give another charge: the kind of pseudopotential follows it.
      if (!Contains(After(line, "NUCLEAR CHARGE"), ",")) lines_.Fail("The nuclear charge's line is cut short");
      const int number = LineNumbers{lines_, After(line, "ATOMIC NUMBER"), ","}.Int("The atomic number");
      coreCharges_[number % 100] = LineNumbers{lines_, After(line, "NUCLEAR CHARGE"), ","}.Double("The nuclear charge");
    }
  }

  // Each geometry prints its cell before its atoms: atoms that follow none after an earlier table of the same cell have
  // lost its heading, and take the constants printed before.
  void NoteCellReused(std::string_view cell, std::string_view heading, std::int64_t line) {
    context_.Note(Sprintf("The atoms of the last %s cell follow no constants of their own (\"%s\" is lost); those "
                          "printed before them are taken.",
                          cell, heading),
                  line);
  }

  std::string_view RequireWholeLine(std::string_view what) {
    const std::string_view line = lines_.Require(what);
    if (!lines_.LineIsComplete()) lines_.Fail(Sprintf("The file ends inside %s", what));
    return line;
  }

  void SkipHeading(std::string_view end) {
    if (!lines_.SkipTo(end)) lines_.Fail("The file ends before the atoms");
  }

  // A row of names, "A B C ALPHA BETA GAMMA" (some add "VOLUME"), and a row of their values. A slab names only
  // "A B GAMMA" and a polymer "A": along an axis that is not periodic the cell has the nominal length that the
  // tables of the primitive cell print.
  static constexpr double kNominalLength = 500;

  CellConstants ReadConstants() {
    CellConstants constants{.b = kNominalLength, .c = kNominalLength};
    const std::pair<std::string_view, double*> named[] = {{"A", &constants.a},       {"B", &constants.b},
                                                          {"C", &constants.c},       {"ALPHA", &constants.alpha},
                                                          {"BETA", &constants.beta}, {"GAMMA", &constants.gamma}};
    const auto find = [&](std::string_view name) {
      return std::ranges::find(named, name, &std::pair<std::string_view, double*>::first);
    };
    std::vector<std::string> names;
    for (const std::string_view word : SplitWords(RequireWholeLine("the cell"))) {
      if (find(word) == std::end(named) && word != "VOLUME") break;
      names.emplace_back(word);
    }
    if (names.empty() || names.front() != "A" || names.size() != SplitWords(lines_.Line()).size())
      lines_.Fail("The cell's constants are not under their names, as \"A B C ALPHA BETA GAMMA\"");
    RequireWholeLine("the cell");
    LineNumbers row{lines_};
    for (const std::string& name : names) {
      const double value = row.Double(Sprintf("The cell constant %s", name));
      if (const auto found = find(name); found != std::end(named)) *found->second = value;
    }
    row.End();
    return constants;
  }

  // Of the line read last.
  CrystalSite ReadSite(int wordsBefore, int wordsBetween) {
    LineNumbers row{lines_};
    const int number = row.Skip(wordsBefore).Int("The atomic number");
    return {number, row.Skip(wordsBetween).Vector("A coordinate")};
  }

  // A row of a table whose columns are named "ATOM X/A Y(ANGSTROM) Z(ANGSTROM) R(ANGS)" is "1 T 6 C x y z r": ATOM
  // stands for four words, the row's number, T or F, the atomic number and the symbol.
  static std::size_t RowWords(std::string_view columns) { return SplitWords(columns).size() + 3; }

  // Of the line read last. With a number lost, the next column (a tube's distance from its axis) would be read as z.
  void RequireRowWords(std::size_t words) {
    if (const std::size_t found = SplitWords(lines_.Line()).size(); found != words)
      lines_.Fail(Sprintf("The atom's row holds %d words where its table's columns call for %d", found, words));
  }

  // The rows are numbered 1, 2, 3: one lost or given twice would move every atom after it.
  std::vector<CrystalSite> ReadSites(int count, std::size_t words, int wordsBefore, int wordsBetween) {
    std::vector<CrystalSite> sites;
    for (int i = 0; i < count; ++i) {
      const std::string_view line = RequireWholeLine("the atoms");
      RequireRowNumber(lines_, Tokens{line}.TryInt(), i + 1);
      RequireRowWords(words);
      sites.push_back(ReadSite(wordsBefore, wordsBetween));
    }
    if (count > 0 && lines_.ReadNextLine()) {
      if (Tokens{lines_.Line()}.TryInt() && SplitWords(lines_.Line()).size() == words)
        lines_.Fail(Sprintf("The atoms' rows run past the %d that the heading counts", count));
      lines_.Unread();
    }
    return sites;
  }

  // The line under the heading names the columns, "ATOM X/A Y/B Z(ANGSTROM)": along an axis that is not periodic,
  // coordinates are in angstrom and the cell has a nominal length. A rule follows, then the rows.
  std::string ReadColumnNames() {
    std::optional<std::string> columns;
    for (std::string_view line = RequireWholeLine("the atoms"); !Contains(line, "***************");
         line = RequireWholeLine("the atoms")) {
      if (Tokens{line}.TryInt()) lines_.Fail("The atoms' rows come before the rule under the names of their columns");
      if (Contains(line, "X/A") || Contains(line, "X(ANG")) columns = line;
    }
    if (!columns)
      lines_.Fail("The table of atoms has lost the line that names its columns, such as \"ATOM X/A Y/B Z/C\"");
    return *columns;
  }

  void ReadPrimitiveAtoms(int count) {
    const std::int64_t heading = lines_.GetLineNumber();
    const bool isCellFresh = std::exchange(primitiveCellFresh_, false);
    primitiveCellReused_ = !primitive_.sites.empty() && !isCellFresh ? std::optional{heading} : std::nullopt;
    const std::string columns = ReadColumnNames();
    std::vector<CrystalSite> sites = ReadSites(count, RowWords(columns), 2, 1);
    isMolecule_ = Contains(columns, "X(ANG");
    // Every geometry prints its cell before its atoms: without it, the atoms' fractions have no cell.
    primitiveCellLost_ = !isMolecule_ && !nextPrimitive_ ? std::optional{heading} : std::nullopt;
    // An axis along which coordinates are in angstrom is not periodic: a cell that is, is another geometry's.
    const bool isYInAngstrom = Contains(columns, "Y(ANG"), isZInAngstrom = Contains(columns, "Z(ANG");
    if (!isMolecule_ && nextPrimitive_ &&
        ((isYInAngstrom && nextPrimitive_->b != kNominalLength) ||
         (isZInAngstrom && nextPrimitive_->c != kNominalLength))) {
      throw Error{context_.PlaceOfLine(heading),
                  "The atoms follow no cell of their own: the cell before them is periodic along an axis on which "
                  "their coordinates are in angstrom, so the heading of their cell is lost"};
    }
    for (CrystalSite& site : sites) {
      if (isMolecule_ || !nextPrimitive_) break;
      if (isYInAngstrom) site.fractional.y /= nextPrimitive_->b;
      if (isZInAngstrom) site.fractional.z /= nextPrimitive_->c;
    }
    primitive_ = {nextPrimitive_, std::move(sites)};
    shownGeometry_ = {heading, geometryOf_};
    ++primitiveTables_;
    crystallographic_ = {};
    primitiveAwaitsListing_ = true;
  }

  // "DIRECT LATTICE VECTOR COMPONENTS (ANGSTROM)", then a row of each vector.
  void ReadPropertiesLattice() {
    Matrix3 lattice;
    for (int i = 0; i < 3; ++i) {
      RequireWholeLine("the cell's vectors");
      LineNumbers row{lines_};
      lattice[i] = row.Vector("A component of the cell's vectors");
      row.End();
    }
    propertiesLattice_ = lattice;
  }

  // "ATOM N.AT.  SHELL    X(A)      Y(A)      Z(A)      EXAD       N.ELECT.", a rule, then a row of each atom,
  // "1   12 MG    3     0.000     0.000     0.000   1.524E-01      11.223", and a rule.
  void ReadPropertiesAtoms() {
    if (!propertiesAtomCount_) lines_.Fail("The atoms of the cell follow no count (\"N. OF ATOMS PER CELL\")");
    if (!Contains(RequireWholeLine("the atoms"), "*****")) lines_.Fail("The rule under the atoms' heading is lost");
    std::vector<CrystalSite> sites;
    for (int i = 0; i < *propertiesAtomCount_; ++i) {
      const std::string_view line = RequireWholeLine("the atoms");
      RequireRowNumber(lines_, Tokens{line}.TryInt(), i + 1);
      RequireRowWords(9);
      sites.push_back(ReadSite(1, 2));
    }
    if (!Contains(RequireWholeLine("the atoms"), "*****"))
      lines_.Fail(Sprintf("The atoms' rows run past the %d that the cell counts", *propertiesAtomCount_));
    propertiesSites_ = std::move(sites);
  }

  void ReadCrystallographicAtoms() {
    const std::int64_t heading = lines_.GetLineNumber();
    listingWithoutPrimitive_ = primitive_.sites.empty() || std::exchange(primitiveAwaitsListing_, false)
                                   ? std::nullopt
                                   : std::optional{heading};
    const bool isCellFresh = std::exchange(crystallographicCellFresh_, false);
    crystallographicCellReused_ = listingsRead_++ > 0 && !isCellFresh ? std::optional{heading} : std::nullopt;
    // The names of the columns, then a rule.
    const std::string_view columns = RequireWholeLine("the atoms");
    if (!Contains(columns, "X/A"))
      lines_.Fail("The table of atoms has lost the line that names its columns, such as \"ATOM X/A Y/B Z/C\"");
    const std::size_t words = RowWords(columns);
    lines_.Skip(1, "the atoms");
    // Up to a blank line; a row that does not begin with its number is no row of the table.
    std::vector<CrystalSite> sites;
    for (std::string_view line = RequireWholeLine("the atoms"); !IsBlank(line) || sites.empty();
         line = RequireWholeLine("the atoms")) {
      if (IsBlank(line)) continue;
      if (!Tokens{line}.TryInt()) lines_.Fail("An atom's row does not begin with its number");
      RequireRowWords(words);
      sites.push_back(ReadSite(2, 1));
    }
    crystallographic_ = {nextCrystallographic_, std::move(sites)};
  }

  const std::vector<CrystalSite>& ValueSites() const {
    return primitive_.sites.empty() ? input_.sites : primitive_.sites;
  }

  // Empty when the block does not hold one value for each atom; a line that does not read whole is refused. CRYSTAL
  // prints a value for each atom under the heading: a blank line before the last is a row lost, and the values of an
  // earlier cycle are not taken for them.
  std::vector<double> ReadAtomValues(std::string_view what) {
    const std::int64_t heading = lines_.GetLineNumber();
    std::vector<double> values;
    while (values.size() < ValueSites().size()) {
      RequireWholeLine("the values of the atoms");
      const std::vector<double> more = LineNumbers{lines_}.Rest("A value of an atom");
      if (more.empty() && IsBlank(lines_.Line())) {
        context_.NoteOnce(Sprintf("The atomic %s under this heading have lost a row and are left out.", what), heading);
        return {};
      }
      if (more.empty() || values.size() + more.size() > ValueSites().size())
        lines_.Fail(Sprintf("The line does not hold values of the %d atoms", ValueSites().size()));
      values.insert(values.end(), more.begin(), more.end());
    }
    // A row given twice fills the count early, and the last row would be passed over.
    if (!values.empty() && lines_.ReadNextLine()) {
      const std::vector<std::string_view> words = SplitWords(lines_.Line());
      if (!words.empty() && std::ranges::all_of(words, [](std::string_view word) { return !!ParseDouble(word); }))
        lines_.Fail(Sprintf("The values run past the %d atoms", ValueSites().size()));
      lines_.Unread();
    }
    return values;
  }

  // The population of an atom with a pseudopotential lacks the core electrons.
  std::optional<double> NuclearCharge(const CrystalSite& site) const {
    if (!site.HasPseudopotential()) return site.Element();
    const auto found = coreCharges_.find(site.Element());
    return found == coreCharges_.end() ? std::nullopt : std::optional{found->second};
  }

  // "TOTAL ENERGY(method)(unit)(cycles) value". The first is energy 1, that of the input geometry; the latest of the
  // others energy 2, that of the last geometry (an optimisation's last point).
  // Each follows the line that ends its SCF ("== SCF ENDED - CONVERGENCE ON ENERGY ..."): one without the other is a
  // line lost or given twice, and the energy is left out rather than taken for another's. Once an optimisation has
  // moved the SCF to its log ("INFORMATION ON SCF MOVED TO SCFOUT.LOG"), each point's energy follows the heading of
  // its point ("COORDINATE OPTIMIZATION - POINT    2") instead.
  void ReadEnergy(std::string_view line) {
    const std::vector<std::string_view> parts = Split(After(line, "TOTAL ENERGY("), ')');
    if (parts.size() < 4 || !lines_.LineIsComplete()) return;
    const double value = LineNumbers{lines_, parts[3], {}}.Double("The total energy");
    const bool hasPoint = std::exchange(point_, std::nullopt) && isScfInLog_;
    if (!std::exchange(scfEnd_, std::nullopt) && !hasPoint) {
      context_.NoteOnce("A total energy follows no end of an SCF and is left out.", lines_.GetLineNumber());
      return;
    }
    ValueInfo& info = context_.record.values;
    StepData& step = context_.record.CurrentStep();
    const std::string name = ToUtf8(Sprintf("E(%s/%s)", parts[0], After(parts[1], "(")));
    if (!info.hasEnergy1) {
      info.hasEnergy1 = true;
      info.energy1Name = name;
      step.energy1 = value;
      return;
    }
    // The two belong to different geometries, which the names tell apart.
    if (!info.hasEnergy2) info.energy1Name += ", first geometry";
    info.hasEnergy2 = true;
    info.energy2Name = name + ", last geometry";
    step.energy2 = value;
  }

  // A run cut inside an optimisation shows the last geometry that it printed, which a run cut sooner has too, of
  // another point: the message names it, at the heading of its atoms. So it does of the input's, which a run cut in
  // its first point shows, one table of atoms or several.
  void NoteGeometryOfCutRun() {
    if (isCut_ && (primitiveTables_ > 1 || isOptimisation_))
      context_.Note(Sprintf("The geometry shown is the last that the file prints before it ends, %s.",
                            shownGeometry_.second),
                    shownGeometry_.first);
  }

  void NoteScfWithoutEnergy() {
    if (const auto line = std::exchange(scfEnd_, std::nullopt))
      context_.NoteOnce("The SCF ended here gives no total energy, which is left out.", *line);
  }

  void NotePointWithoutEnergy() {
    if (const auto line = std::exchange(point_, std::nullopt); line && isScfInLog_)
      context_.NoteOnce("The optimisation point that begins here gives no total energy, which is left out.", *line);
  }

  ReaderContext& context_;
  TextFileReader& lines_;
  std::optional<SpaceGroupSetting> setting_;
  std::optional<std::string> unknownGroup_;  // named on a line that the atoms of the conventional cell need
  Listing input_, primitive_, crystallographic_;
  // A properties run prints the cell's vectors and its atoms in angstrom, the count of atoms before them.
  std::optional<Matrix3> propertiesLattice_;
  std::optional<int> propertiesAtomCount_;
  std::vector<CrystalSite> propertiesSites_;  // Cartesian
  std::optional<CellConstants> nextPrimitive_, nextCrystallographic_;  // cells whose atoms are still to come
  bool isMolecule_ = false;
  bool primitiveAwaitsListing_ = false;                  // a table of the primitive cell's atoms, of the next listing
  std::optional<std::int64_t> listingWithoutPrimitive_;  // the heading of the last listing, when it follows none
  // Whether the constants of the next cell were read since the last table of its atoms, and the heading of the last
  // table when they were not.
  bool primitiveCellFresh_ = false, crystallographicCellFresh_ = false;
  std::optional<std::int64_t> primitiveCellReused_, crystallographicCellReused_;
  std::optional<std::int64_t> primitiveCellLost_;  // the heading of the last table of atoms, when no cell came before
  std::string geometryOf_ = "the input's";         // the geometry that the tables of atoms from here on are of
  int listingsRead_ = 0;                           // of the crystallographic cell's atoms
  int primitiveTables_ = 0;                        // of the primitive cell's atoms
  bool isOptimisation_ = false;                    // a heading of an optimisation point was read
  std::pair<std::int64_t, std::string> shownGeometry_;  // the heading of the last of those tables, and its geometry
  std::vector<double> populations_, spins_;
  std::int64_t populationsLine_ = 0;    // of the heading of the charges read last
  bool isCut_ = false;                  // the run ends before its closing line
  std::map<int, double> coreCharges_;   // by element
  std::optional<std::int64_t> scfEnd_;  // the line that ended an SCF whose energy is still to come
  std::optional<std::int64_t> point_;   // the heading of an optimisation point whose energy is still to come
  bool isScfInLog_ = false;             // the SCF of the later points is not printed
};

// The atoms of a deck, after its cell or point group: their count, then a row "Z x y z" each.
std::vector<CrystalSite> ReadDeckAtoms(TextFileReader& lines) {
  lines.Require("the atom count");
  const int count = LineNumbers{lines}.Int("The atom count");
  std::vector<CrystalSite> sites;
  for (int i = 0; i < count; ++i) {
    lines.Require("the last atom");
    LineNumbers row{lines, ","};
    const int number = row.Int("The atomic number");
    sites.push_back({number, row.Vector("A coordinate")});
  }
  // A keyword follows the atoms: a row of an atom given twice would take the place of the last, unseen.
  if (lines.ReadNextLine()) {
    Tokens after{lines.Line(), ","};
    if (after.TryInt() && after.TryVector()) lines.Fail(Sprintf("There are more atoms than the count, %d", count));
    lines.Unread();
  }
  return sites;
}

// MOLECULE: the number of a point group, then the atoms, Cartesian in angstrom. Of a point group other than C1 (1),
// whose operations make the other atoms, only the atoms given are shown.
void ReadMoleculeDeck(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  lines.Require("the point group");
  const int group = LineNumbers{lines}.Int("The point group");
  const std::int64_t groupLine = lines.GetLineNumber();
  std::vector<AtomSite> sites;
  for (const CrystalSite& site : ReadDeckAtoms(lines)) sites.push_back({site.Element(), site.fractional});
  if (group != 1)
    context.Note(Sprintf("The atoms are those that the input gives: the images that its point group %d makes are not "
                         "shown.",
                         group),
                 groupLine);
  context.AddStep(sites);
}

void ReadCrystalInputLines(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  lines.Skip(1, "the title");
  // The geometry's first keyword, alone on its line: CRYSTAL, SLAB, POLYMER, MOLECULE, HELIX or EXTERNAL. (Another
  // program's input, such as "molecule ch2 {", names no geometry of CRYSTAL's.)
  const std::string keyword = ToUpper(Trim(lines.Require("the keyword CRYSTAL")));
  if (keyword == "EXTERNAL")
    lines.Fail(
        "The geometry of this input is EXTERNAL: it is read from fort.34 beside it, a .gui file, which is not "
        "read here; open the run's output instead");
  if (keyword == "SLAB" || keyword == "POLYMER" || keyword == "HELIX")
    lines.Fail(Sprintf("The geometry of this input is %s, which is not read; its output prints the atoms", keyword));
  if (keyword == "MOLECULE") return ReadMoleculeDeck(context);
  if (!ContainsIgnoringCase(lines.Line(), "CRYSTAL")) lines.Fail("Expected the keyword CRYSTAL");
  const SpaceGroupSetting setting = ReadDeckSetting(lines);
  Listing listing{ReadDeckCell(lines, setting)};
  listing.sites = ReadDeckAtoms(lines);
  SetListedCrystal(context, listing, setting);
  FinishCrystal(context);
}

}  // namespace

void ReadCrystalInput(ReaderContext& context) {
  NamingTheLine(context.lines, [&] { ReadCrystalInputLines(context); });
}

void ReadCrystal06Output(ReaderContext& context) {
  NamingTheLine(context.lines, [&] {
    CrystalOutput output{context};
    if (!output.TakeCrystallographicCell()) output.TakePrimitiveCell();
  });
  if (context.record.cell) FinishCrystal(context);
}

void ReadCrystal14Output(ReaderContext& context) {
  NamingTheLine(context.lines, [&] {
    CrystalOutput output{context};
    output.TakePrimitiveCell();
    output.TakeValues();
  });
  if (context.record.cell) FinishCrystal(context);
}

std::optional<std::string> CrystalBannerName(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.size() < 3 || !text.starts_with('*') || !text.ends_with('*')) return std::nullopt;
  const std::string_view name = Trim(text.substr(1, text.size() - 2));
  const std::string_view version = After(name, "CRYSTAL");
  if (!name.starts_with("CRYSTAL") || version.size() < 2 ||
      !std::ranges::all_of(version, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::string{name};
}

void ReadCrystalOutputOfBanner(ReaderContext& context) {
  ReadCrystal14Output(context);
  std::optional<std::string> name;
  for (context.lines.Rewind(); !name && context.lines.ReadNextLine();) name = CrystalBannerName(context.lines.Line());
  context.record.source.infoText.insert(0, name.value_or("CRYSTAL") + "\n");
}

IsoDataSet LoadCrystalGrid(const Path& file) {
  TextFileReader lines{file};
  lines.Require("the size of the grid");
  LineNumbers header{lines};
  IsoDataSet grid{.name = ToUtf8(file.filename().string())};
  for (int* count : {&grid.countC, &grid.countB, &grid.countA}) *count = header.Int("A count of the grid");
  CheckGridSize(lines, grid, 2);
  grid.values.resize(grid.PointCount());
  lines.Skip(1, "the values");

  std::optional<LineNumbers> row;
  for (int i = 0; i < grid.countA; ++i) {
    for (int j = 0; j < grid.countB; ++j) {
      for (int k = 0; k < grid.countC; ++k) {
        while (!row || row->AtEnd()) {
          lines.Require("the last value");
          row.emplace(lines);
        }
        grid.values[grid.Index(i, j, k)] = row->Double("A value of the grid");
      }
    }
  }
  grid.UpdateRange();
  return grid;
}

}  // namespace osprey
