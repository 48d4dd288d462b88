// GAMESS-UK logs. The steps are the "nuclear coordinates" of an optimisation, else the first "molecular geometry": both
// are in bohr, and in the orientation and atom order of the modes and charges.
#include "readers/molecular/molecular.h"

#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/log.h"

namespace osprey {
namespace {

constexpr int kMostHeadingRows = 25;
constexpr double kHighestOccupied = 0.0001;  // hartree
constexpr double kHighestKept = 0.31;

bool HasOnlyNumbers(std::string_view row) {
  Tokens tokens{row};
  return !tokens.DoublesUntilWord().empty() && tokens.AtEnd();
}

// A row of orbital energies of which a word does not read: at least half of its words are decimal numbers.
bool IsDamagedEnergyRow(std::string_view row) {
  const std::vector<std::string_view> words = SplitWords(row);
  const auto decimals = std::ranges::count_if(
      words, [](std::string_view word) { return Contains(word, ".") && ParseDouble(word).has_value(); });
  return decimals > 0 && 2 * decimals >= std::ssize(words);
}

// "end of  G A M E S S   program at  752.16 seconds", which the summary of memory follows.
bool IsClosingLine(std::string_view line) {
  return line.starts_with("end of") && Contains(line, "G A M E S S   program");
}

// The orbitals that come next: an unrestricted run prints a set of each spin, under its own marker.
enum class Spin { Both, Alpha, Beta, Lost };  // Lost: of a set whose heading was lost, which is left out

class GamessUkReader {
 public:
  explicit GamessUkReader(ReaderContext& context) : context_{context}, record_{context.record}, lines_{context.lines} {}

  void Read() {
    WalkLog(context_, [this](std::string_view line) { Handle(line); });
    isEnded_ |= IsClosingLine(LastLineWithoutBreak(lines_));
    if (!isEnded_) NoteCutBeforeClosingLine(context_);
    SayIfTotalEnergyLost();
    SayIfMp2EnergyLost();
    SayIfBetaOrbitalsLost();
    SayIfNamedLevelLost();
    AddStepCountLines(context_);
    AddVibrationLine(context_);
    if (!record_.orbitalSets.empty()) {
      context_.AddInfo(Sprintf("%d Orbital-Sets found", record_.orbitalSets.size()));
      context_.AddInfo(
          Sprintf("%d Orbitals found out of %d", record_.orbitalSets[0].orbitals.size(), energies_.size()));
    }
    AddValueLines(context_);
  }

 private:
  void Handle(std::string_view line) {
    isEnded_ |= IsClosingLine(line);
    SayIfHeadingLost(line);
    if (line.starts_with(">>>>>")) ReadEcho(line);
    SayIfSummaryEnergyLost(line);
    if (line == "molecular geometry" && record_.steps.empty()) {
      ReadMolecularGeometry();
    } else if (line.ends_with("nuclear coordinates")) {
      // "point N": an optimisation numbers its geometries from 0, and a heading lost would drop its step unseen.
      if (Tokens words{line}; words.Next() == "point") {
        const int number = RequireInt(lines_, words.Next(), "The point of the nuclear coordinates");
        if (number != 0 && number != point_ + 1)
          lines_.Fail(Sprintf("Point %d of the nuclear coordinates comes where point %d belongs", number, point_ + 1));
        point_ = number;
      }
      ReadNuclearCoordinates();
    } else if (line.starts_with("total number of atoms") && record_.NumberOfSteps() == 1) {
      // It follows the molecular geometry, which a row lost or given twice there would have made another molecule.
      const int count = RequireInt(lines_, Tokens{After(line, "atoms")}.Next());
      if (count != SiteCount(record_))
        lines_.Fail(Sprintf("The run has %d atoms, and its molecular geometry lists %d", count, SiteCount(record_)));
    } else if (line.starts_with("final energies")) {
      // Its block gives the electronic, nuclear and total energies; the total's line lost would leave the step
      // without an energy.
      SayIfTotalEnergyLost();
      finalEnergiesLine_ = lines_.GetLineNumber();
    } else if (line == "mp2 calculation") {
      SayIfMp2EnergyLost();
      mp2Line_ = lines_.GetLineNumber();
    } else if (line.starts_with("total energy (")) {
      // "total energy (mp2) -75.00": a correlated method's, which is never the SCF's. A perturbation series of higher
      // order prints its totals in turn, and its last is the run's.
      const std::string_view method = After(line, "(").substr(0, 4);
      if (method.size() == 4 && method.starts_with("mp") && IsDigit(method[2]) && method[3] == ')') {
        mp2Line_ = 0;
        const std::string name = ToUpper(method.substr(0, 3));
        StoreSecondEnergy(record_, RequireDouble(lines_, Tokens{After(line, ")")}.Next(), "The " + name + " energy"),
                          (name + " Energy").c_str());
      }
    } else if (line.starts_with("nuclear energy") && Contains(line, "=")) {
      // An optimisation ends with a summary of the last point's energies, its total with more digits.
      summaryLine_ = lines_.GetLineNumber();
    } else if (line.starts_with("total energy")) {
      finalEnergiesLine_ = summaryLine_ = 0;
      // "total energy -74.96" or "... = -74.96"; one without its number is refused, not passed over.
      const std::vector<std::string_view> words = SplitWords(After(line, "total energy"), "=");
      if (words.empty()) lines_.Fail("The total energy has no value");
      if (words.size() == 1) StoreEnergy(record_, RequireDouble(lines_, words[0]));
      if (const auto energy = ParseDouble(words.back()); words.size() > 1 && energy) StoreEnergy(record_, *energy);
    } else if (line == "dipole moments") {
      ReadOptionalTable(context_, "the dipole", [&] { ReadDipole(); });
    } else if (line.starts_with('-') && Contains(line, "condensed to atoms")) {
      populationsDue_ = true;
    } else if (line.starts_with('-') && Contains(line, "total gross population on atoms")) {
      populationsDue_ = false;
      ReadOptionalTable(context_, "charges", [&] { ReadCharges(); });
    } else if (line.starts_with('*') && Contains(line, "*    harmonic frequencies") && record_.vibrations.empty()) {
      frequenciesTitled_ = true;
      ReadOptionalTable(context_, "vibrations", [&] { ReadGamessUkVibrations(); });
    } else if (line.starts_with('*') && Contains(line, "(translation and rotation projected out)") &&
               !std::exchange(frequenciesTitled_, false) && record_.vibrations.empty()) {
      // The box's second line: its title above it, "harmonic frequencies", is lost with the modes under it.
      context_.Note("The modes are left out: the title of their box (\"harmonic frequencies\") is lost.",
                    lines_.GetLineNumber());
    } else if (line.starts_with("m.o.") && Contains(line, "irrep")) {
      // A second set under the alpha heading has lost its own: the beta set's, which would replace the alpha one.
      if (spin_ == Spin::Alpha && alphaOrbitalsRead_) {
        context_.NoteOnce(
            "The beta orbitals have lost their heading (\"----- beta set -----\") and are left out; the alpha ones "
            "are shown alone.",
            lines_.GetLineNumber());
        spin_ = Spin::Lost;
      }
      if (spin_ == Spin::Alpha) alphaOrbitalsDue_ = lines_.GetLineNumber();
      if (spin_ == Spin::Beta && alphaOrbitalsCame_) betaOrbitalsDue_ = lines_.GetLineNumber();
      energiesDue_ = true;
      ReadOptionalTable(context_, "orbital energies", [&] { ReadOrbitalEnergies(); });
    } else if (line == "eigenvectors" || line == "molecular orbitals" || line == "gvb natural orbitals") {
      // Each set of orbitals follows its table of energies, which gives their count and the HOMO.
      if (spin_ == Spin::Alpha) {
        alphaOrbitalsCame_ = true;
        alphaOrbitalsDue_ = 0;
      }
      if (spin_ == Spin::Beta) betaOrbitalsDue_ = 0;
      if (spin_ == Spin::Lost) {
        energiesDue_ = false;
        spin_ = Spin::Both;
      } else if (spin_ == Spin::Beta && alphaOrbitalsDue_ != 0) {
        // Alone they would be taken for the alpha set.
        context_.NoteOnce(
            "The alpha orbitals have lost their heading (\"eigenvectors\"); they are left out, and the beta ones "
            "with them.",
            std::exchange(alphaOrbitalsDue_, 0));
        record_.orbitalSets.clear();
        energiesDue_ = false;
        spin_ = Spin::Both;
      } else if (!std::exchange(energiesDue_, false)) {
        context_.NoteOnce("The orbitals are left out: their table of energies (\"m.o. irrep ...\") is missing.",
                          lines_.GetLineNumber());
      } else if (!energies_.empty()) {
        ReadOptionalTable(context_, "orbitals", [&] { ReadGamessUkOrbitals(); });
      }
    } else if (line == "----- alpha set -----") {
      SayIfBetaOrbitalsLost();
      spin_ = Spin::Alpha;
      alphaOrbitalsCame_ = alphaOrbitalsRead_ = false;
      alphaOrbitalsDue_ = 0;
    } else if (line == "----- beta set -----") {
      spin_ = Spin::Beta;
    }
  }

  // Headings that were lost, by what is left of them: a boxed heading leaves its two rules one under the other, the
  // dipole its row of column names, and the populations condensed to atoms are followed by their totals.
  void SayIfHeadingLost(std::string_view line) {
    const std::int64_t here = lines_.GetLineNumber();
    if (boxes_.Lost(line, here)) context_.Note("A heading between two rules is lost; what it heads is left out.", here);
    if (line.starts_with("nuclear") && Contains(line, "electronic") && Contains(line, "total"))
      context_.NoteOnce("The dipole has lost its heading (\"dipole moments\") and is left out.", here);
    if (std::exchange(populationsDue_, false) && !Contains(line, "total gross population on atoms"))
      context_.NoteOnce("The total gross populations on atoms have lost their heading; their charges are left out.",
                        here);
    // The heading of nuclear coordinates reads their column names with them: these alone mean that it was lost.
    if (const std::vector<std::string_view> words = SplitWords(line);
        words == std::vector<std::string_view>{"x", "y", "z", "chg", "tag"}) {
      context_.NoteOnce(
          "A table of nuclear coordinates has lost its heading (\"point N nuclear coordinates\"); its step is "
          "left out.",
          here);
    }
  }

  // The summary gives the nuclear, electronic and total energies one under the other.
  void SayIfSummaryEnergyLost(std::string_view line) {
    if (summaryLine_ == 0 || line.starts_with("electronic energy") || line.starts_with("total energy")) return;
    context_.Note("The summary of the energies gives no total energy; the last point keeps the one of its own cycles.",
                  std::exchange(summaryLine_, 0));
  }

  void SayIfTotalEnergyLost() {
    if (finalEnergiesLine_ != 0)
      context_.NoteOnce("The final energies give no total energy; its step has none.", finalEnergiesLine_);
  }

  // The block of an MP2 calculation ends with its total.
  void SayIfMp2EnergyLost() {
    const std::int64_t line = std::exchange(mp2Line_, 0);
    if (line != 0) context_.NoteOnce("The MP2 calculation gives no total energy; its step has none.", line);
  }

  // The input's echo: " >>>>> SCFTYPE MP3" names the level whose total is the run's last.
  void ReadEcho(std::string_view line) {
    const std::string upper = ToUpper(line);
    const std::vector<std::string_view> words = SplitWords(upper);
    if (words.size() < 3 || words[1] != "SCFTYPE") return;
    if (const std::string_view level = words[2];
        level.size() == 3 && level.starts_with("MP") && IsDigit(level[2]) && level[2] > '2') {
      namedLevel_ = std::string{level};
      namedLine_ = lines_.GetLineNumber();
    }
  }

  // A Moller-Plesset run prints its series' totals up to the level that its input names, whatever else it lost.
  void SayIfNamedLevelLost() {
    const std::string name = namedLevel_ + " Energy";
    if (namedLevel_.empty() || (record_.values.hasEnergy2 && record_.values.energy2Name == name)) return;
    const std::string shown =
        record_.values.hasEnergy2 ? "it shows its " + record_.values.energy2Name : "it shows no correlated energy";
    context_.Note(Sprintf("The input names %s, and the run gives no \"total energy (%s)\"; %s.", namedLevel_,
                          ToLower(namedLevel_), shown),
                  namedLine_);
  }

  // An unrestricted run prints the orbitals of both spins or of neither: the alpha ones alone have lost the heading of
  // the beta ones.
  void SayIfBetaOrbitalsLost() {
    if (betaOrbitalsDue_ == 0) return;
    context_.NoteOnce(
        "The beta orbitals have lost their heading (\"eigenvectors\") and are left out; the alpha ones "
        "are shown alone.",
        std::exchange(betaOrbitalsDue_, 0));
  }

  // The tag is free, and the charge is the valence charge under a core potential: so the tag's element, if it has one.
  int ElementOf(std::string_view tag, double charge) {
    if (charge == 0) return kGhostElement;
    const std::optional<int> ofCharge =
        charge > 0 && charge < kElementCount ? std::optional{static_cast<int>(charge)} : std::nullopt;
    if (ofCharge && StartsWithIgnoringCase(tag, ElementSymbol(*ofCharge))) return *ofCharge;
    return context_.ElementOf(tag);
  }

  Vector3 PositionInBohr(std::span<const std::string_view> words) const {
    return Vector3{RequireDouble(lines_, words[0]), RequireDouble(lines_, words[1]), RequireDouble(lines_, words[2])} *
           kAngstromPerBohr;
  }

  // A box of stars with rows "* c 6.0 x y z shells *" between rows of shell names. An atom's row, the one with the
  // charge's decimal point, holds exactly these words.
  void ReadMolecularGeometry() {
    SeekRow(lines_, kMostHeadingRows, [](std::string_view row) { return Contains(row, "charge"); });
    SeekRow(lines_, kMostHeadingRows, [](std::string_view row) { return row.starts_with("*****"); });
    std::vector<AtomSite> sites;
    for (std::string_view row; !(row = NextRow(lines_)).starts_with("*****");) {
      if (!Contains(row, ".")) continue;
      const std::vector<std::string_view> words = SplitWords(row);
      if (words.size() != 8 || words.front() != "*" || words.back() != "*")
        lines_.Fail("An atom of the molecular geometry is not a tag, a charge, three coordinates and its shells");
      RequireInt(lines_, words[6]);
      sites.push_back(
          {ElementOf(words[1], RequireDouble(lines_, words[2])), PositionInBohr(std::span{words}.subspan(3))});
    }
    if (!sites.empty()) context_.AddStep(sites);
  }

  // Rows "x y z charge tag". Every block of an optimisation holds the atoms of the first, in its order: a row lost or
  // given twice would move every later atom to another's place.
  void ReadNuclearCoordinates() {
    SeekRow(lines_, kMostHeadingRows, [](std::string_view row) { return row.starts_with("====="); });
    std::vector<AtomSite> sites;
    for (std::string_view row; !(row = NextRow(lines_)).starts_with("=====");) {
      const std::vector<std::string_view> words = SplitWords(row);
      if (words.size() != 5) lines_.Fail("A nuclear coordinate row is not three coordinates, a charge and a tag");
      sites.push_back({ElementOf(words[4], RequireDouble(lines_, words[3])), PositionInBohr(words)});
      if (isOptimisation_ && sites.size() > firstElements_.size()) {
        lines_.Fail(
            Sprintf("The nuclear coordinates hold more atoms than the first block's %zu", firstElements_.size()));
      }
      if (isOptimisation_ && sites.back().element != firstElements_[sites.size() - 1]) {
        lines_.Fail(
            Sprintf("Nuclear coordinate row %zu holds another element than that row of the first block", sites.size()));
      }
    }
    // A block of nuclear coordinates always holds the atoms: none means its rule was given twice.
    if (sites.empty()) lines_.Fail("The nuclear coordinates have no rows");
    if (isOptimisation_ && sites.size() != firstElements_.size()) {
      lines_.Fail(
          Sprintf("The nuclear coordinates hold %zu atoms, the first block %zu", sites.size(), firstElements_.size()));
    }
    if (!isOptimisation_) {
      firstElements_.clear();
      for (const AtomSite& site : sites) firstElements_.push_back(site.element);
    }
    if (!std::exchange(isOptimisation_, true)) context_.DiscardSteps();
    context_.AddStep(sites);
  }

  // Rows "x nuclear electronic total", in atomic units. A row short of a column is refused, not read off by one.
  void ReadDipole() {
    Vector3 dipole;
    for (int axis = 0; axis < 3; ++axis) {
      const std::string_view row = SeekRow(lines_, kMostHeadingRows, [&](std::string_view text) {
        return Tokens{text}.Next() == std::string(1, "xyz"[axis]);
      });
      dipole[axis] = RequireRowEnd(lines_, row, 3).numbers[2] * kDebyePerAtomicUnit;
    }
    record_.dipole = dipole;
  }

  // Rows "1 c nuclear-charge population other-population".
  void ReadCharges() {
    std::vector<double> charges(SiteCount(record_));
    // The rows are numbered: one lost or given twice would give the charges after it to other atoms.
    for (int i = 0; i < std::ssize(charges); ++i) {
      const std::string_view row = NextTextRow(lines_);
      RequireRowNumber(lines_, Tokens{row}.TryInt(), i + 1, "charge of atom");
      const std::vector<double> numbers = RequireRowEnd(lines_, row, 3).numbers;
      charges[i] = numbers[0] - numbers[1];
    }
    if (const std::string_view row = NextTextRow(lines_); Tokens{row}.TryInt() && SplitRowEnd(row).numbers.size() == 3)
      lines_.Fail("The charges have more rows than there are atoms");
    lines_.Unread();
    StoreCharges(context_, charges, AtomValue::Charge1, "Mulliken Charge");
  }

  void ReadGamessUkVibrations() {
    VibrationSet set{.name = "Gamess-uk-Vibration"};
    for (const int atomCount = SiteCount(record_); std::ssize(set.modes) < 3 * atomCount;) {
      SeekRow(lines_, kMostHeadingRows,
              [](std::string_view text) { return Contains(text, ".") && HasOnlyNumbers(text); });
      const std::span<VibrationMode> modes = AddModes(set, LineNumbers{lines_}.Rest("A frequency"));
      for (VibrationMode& mode : modes) mode.name = "--";
      ReadComponentRows(lines_, modes, atomCount);
    }
    record_.vibrations.push_back(std::move(set));
  }

  // Rows "number irrep energy [energy-in-eV [occupancy]]" under the heading and its rule, up to a blank or another
  // rule. Every row has the columns of the first: one that lost its irrep would take the electron volts for the
  // energy, and a row that does not read would leave the basis functions miscounted.
  void ReadOrbitalEnergies() {
    energies_.clear();
    occupancies_.clear();
    std::vector<double> energies;
    std::vector<std::optional<double>> occupancies;
    // The rule under the heading; a table whose rule was lost begins with its first row.
    SeekRow(lines_, kMostHeadingRows,
            [](std::string_view row) { return row.starts_with("=====") || BeginsWithDigit(row); });
    if (BeginsWithDigit(Trim(lines_.Line()))) lines_.Unread();
    std::size_t columns = 0;
    for (std::string_view row; !(row = NextRow(lines_)).empty() && !row.starts_with("=====");) {
      LineNumbers numbers{lines_};
      RequireRowNumber(lines_, numbers.Words().TryInt(), static_cast<int>(energies.size()) + 1, "row of orbital");
      const std::string_view irrep = numbers.Word();
      if (columns == 0) columns = SplitWords(row).size();
      if (Contains(irrep, ".") || SplitWords(row).size() != columns || columns < 3 || columns > 5)
        lines_.Fail("An orbital's row is not its number, its irrep and its energy as in the first row");
      energies.push_back(numbers.Double("The orbital energy"));
      // The occupancy, where the table prints it after the energy in electron volts.
      if (columns > 3) numbers.Double("The orbital energy in eV");
      occupancies.push_back(columns == 5 ? std::optional{numbers.Double("The occupancy")} : std::nullopt);
    }
    if (energies.empty()) lines_.Fail("The table of orbital energies has no rows");
    if (std::ssize(energies) > kMostOrbitals)
      lines_.Fail(Sprintf("The table of orbital energies lists %d, more than %d", energies.size(), kMostOrbitals));
    energies_ = std::move(energies);
    occupancies_ = std::move(occupancies);
  }

  // The last orbital occupied where every orbital has its occupancy; else the last below kHighestOccupied, which an
  // anion's or a cation's frontier orbitals may cross.
  int HighestOccupied() const {
    if (!occupancies_.empty() &&
        std::ranges::all_of(occupancies_, [](const auto& value) { return value.has_value(); })) {
      const auto last =
          std::find_if(occupancies_.rbegin(), occupancies_.rend(), [](const auto& value) { return *value > 0; });
      return static_cast<int>(occupancies_.rend() - last);
    }
    return CountUpToLastBelow(kHighestOccupied);
  }

  int CountUpToLastBelow(double limit) const {
    return static_cast<int>(energies_.rend() - std::find_if(energies_.rbegin(), energies_.rend(),
                                                            [&](double energy) { return energy < limit; }));
  }

  // Blocks of the orbitals' energies, their numbers, and one row for each basis function.
  void ReadGamessUkOrbitals() {
    const std::int64_t headingLine = lines_.GetLineNumber();
    OrbitalSet set;
    const int homo = HighestOccupied();
    const auto kept = static_cast<std::size_t>(
        std::min(std::max(CountUpToLastBelow(kHighestKept), homo + 1), static_cast<int>(energies_.size())));
    while (set.orbitals.size() < kept) {
      const std::string_view row = NextTextRow(lines_);
      // The heading's underline: dashes, or equals signs in an unrestricted run.
      if (set.orbitals.empty() && (row.starts_with("-----") || row.starts_with("*****") || row.starts_with("=====")))
        continue;
      // Not all orbitals need be printed, but a row of energies that does not read ends nothing.
      if (!HasOnlyNumbers(row)) {
        if (IsDamagedEnergyRow(row)) lines_.Fail("A row of orbital energies does not read");
        lines_.Unread();
        break;
      }
      // The energies have decimals; the orbitals' numbers under them have none, and without the energies they would
      // be taken for them.
      if (!Contains(row, ".")) lines_.Fail("A block of orbitals lacks its row of energies");
      const std::vector<double> energies = LineNumbers{lines_}.Rest("An orbital energy");
      for (const double energy : energies) set.orbitals.push_back({.energy = energy, .label = "N.A."});
      SeekRow(lines_, kMostHeadingRows,
              [](std::string_view text) { return BeginsWithDigit(text) && !HasOnlyNumbers(text); });
      lines_.Unread();
      ReadOrbitalRows(lines_, std::span{set.orbitals}.last(energies.size()), static_cast<int>(energies_.size()));
    }
    if (set.orbitals.empty()) return;
    // The table of energies has a row for each orbital: one lost there would drop a row of each block here.
    if (set.orbitals.size() > energies_.size())
      lines_.Fail(Sprintf("%d orbitals follow a table of %d orbital energies", set.orbitals.size(), energies_.size()));
    set.orbitals.resize(std::min(kept, set.orbitals.size()));
    if (homo > 0) {
      set.homo = homo;
      set.lumo = homo + 1;
    }
    // An unrestricted run prints the alpha set and then the beta set, each with its table of energies. The beta set
    // alone would be taken for the alpha one.
    const Spin spin = std::exchange(spin_, spin_ == Spin::Beta ? Spin::Both : spin_);
    if (spin != Spin::Beta || record_.orbitalSets.size() != 1) record_.orbitalSets.clear();
    if (spin == Spin::Beta && !alphaOrbitalsRead_) {
      context_.NoteOnce("The beta orbitals are left out: the alpha ones before them are not read.", headingLine);
      return;
    }
    alphaOrbitalsRead_ |= spin == Spin::Alpha;
    record_.orbitalSets.push_back(std::move(set));
  }

  ReaderContext& context_;
  molData& record_;
  TextFileReader& lines_;
  bool isOptimisation_ = false;
  bool isEnded_ = false;            // by the closing line
  Spin spin_ = Spin::Both;          // of the orbitals that come next
  bool energiesDue_ = false;        // a table of orbital energies has come, and its orbitals not yet
  bool frequenciesTitled_ = false;  // the box of the harmonic frequencies has begun
  bool populationsDue_ = false;     // the populations condensed to atoms have come, and their totals not yet
  BoxedHeadings boxes_{'-'};
  int point_ = -1;                      // of the nuclear coordinates read last
  std::int64_t summaryLine_ = 0;        // of a summary of the energies whose total has not yet come
  std::int64_t finalEnergiesLine_ = 0;  // of a block of final energies that has not given its total yet
  std::int64_t mp2Line_ = 0;            // of an MP2 calculation that has not given its total yet
  std::string namedLevel_;              // above MP2, by the input's echo; empty for another
  std::int64_t namedLine_ = 0;          // of that echo
  std::vector<double> energies_;        // of the latest table of orbitals, which has one for each basis function
  std::vector<std::optional<double>> occupancies_;  // of the same, where it prints them
  std::vector<int> firstElements_;                  // of the first block of nuclear coordinates
  // Of an unrestricted run's latest sets: the line of the table of energies of one whose heading has not come yet.
  std::int64_t alphaOrbitalsDue_ = 0;
  std::int64_t betaOrbitalsDue_ = 0;  // where the alpha ones came
  bool alphaOrbitalsCame_ = false;    // their heading
  bool alphaOrbitalsRead_ = false;
};

}  // namespace

void ReadGamessUkOutput(ReaderContext& context) { GamessUkReader{context}.Read(); }

}  // namespace osprey
