// GAMESS-US logs. The first geometry is printed in bohr; an optimisation prints it again, and each later one, in
// angstrom.
#include "readers/molecular/molecular.h"

#include <algorithm>
#include <array>

#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/input_geometry.h"
#include "readers/molecular/log.h"

namespace osprey {
namespace {

constexpr int kMostHeadingRows = 8;

// "28.33 I 23.63", a part of the line read last: an I follows an imaginary frequency.
std::vector<double> ParseFrequencies(const TextFileReader& lines, std::string_view text) {
  std::vector<double> frequencies;
  for (LineNumbers numbers{lines, text, {}}; !numbers.AtEnd();) {
    frequencies.push_back(numbers.Double("A frequency"));
    if (numbers.Words().Peek() == "I") {
      frequencies.back() *= -1;
      numbers.Skip();
    }
  }
  return frequencies;
}

// "EXECUTION OF GAMESS TERMINATED NORMALLY", or "-ABNORMALLY-" for a run that stopped on an error.
bool IsClosingLine(std::string_view line) { return line.starts_with("EXECUTION OF") && Contains(line, "TERMINATED"); }

class GamessReader {
 public:
  explicit GamessReader(ReaderContext& context) : context_{context}, record_{context.record}, lines_{context.lines} {}

  void Read() {
    WalkLog(context_, [this](std::string_view line) { Handle(line); });
    isEnded_ |= IsClosingLine(LastLineWithoutBreak(lines_));
    SayIfScfEnergyLost();
    SayIfMp2EnergyLost();
    if (!isEnded_) NoteCutBeforeClosingLine(context_);
    if (!modes_.modes.empty() && !modesLost_) {
      // Every block gives its row of IR intensities, or none does.
      record_.values.hasInfraredIntensities = blocksGiveIntensities_.value_or(false);
      modes_.intensityUnit = "D^2/amu A^2";  // "IR INTENSITIES IN DEBYE**2/AMU-ANGSTROM**2"
      record_.vibrations.push_back(std::move(modes_));
    }
    if (intensitiesLost_) context_.Note("IR intensities that do not fit their columns are shown as 0.");
    AddStepCountLines(context_);
    SayStepsWithoutEnergy(context_);
    AddVibrationLine(context_);
    // The log prints both counts, alpha and beta, closed shell or not: one alone has lost the other's line.
    if (!record_.orbitalSets.empty() && !keptLost_ && occupied_[0].has_value() != occupied_[1].has_value()) {
      context_.Note(Sprintf("The log gives the number of occupied orbitals of the %s spin only; the HOMO of the other "
                            "is guessed from the energies.",
                            occupied_[0] ? "alpha" : "beta"));
    }
    if (!record_.orbitalSets.empty()) {
      context_.AddInfo(Sprintf("%d Orbital-Sets found", record_.orbitalSets.size()));
      const int read = static_cast<int>(record_.orbitalSets[0].orbitals.size());
      context_.AddInfo(Sprintf("with %d out of %d Orbitals found", read, std::max(read, orbitalCount_)));
    }
    AddValueLines(context_);
  }

 private:
  void Handle(std::string_view line) {
    isEnded_ |= IsClosingLine(line);
    SayIfHeadingLost(line);
    // The columns of the unique atoms follow their heading, which is read no further; those of all atoms are read
    // under theirs, and met here only if it was lost.
    if (const std::string above = std::exchange(lineAbove_, std::string{line});
        line.starts_with("ATOM ") && Contains(line, "CHARGE") && Contains(line, "X") &&
        !above.starts_with("COORDINATES OF SYMMETRY UNIQUE ATOMS"))
      lines_.Fail("A table of atoms has lost its heading");
    // An optimisation prints its last geometry once more, without another SCF.
    tableRepeats_ |= Contains(line, "EQUILIBRIUM GEOMETRY LOCATED");
    if (line.starts_with("ATOM ") && line.ends_with("COORDINATES (BOHR)")) {
      ReadAtoms(1, kAngstromPerBohr);
    } else if (line == "COORDINATES OF ALL ATOMS ARE (ANGS)") {
      ReadAtoms(2, 1);
    } else if (line.starts_with("ITER ") && Contains(line, "TOTAL ENERGY")) {
      // The heading of an SCF's iterations, which end with its final energy.
      SayIfScfEnergyLost();
      scfLine_ = lines_.GetLineNumber();
    } else if (line.starts_with("FINAL") && Contains(line, "ENERGY IS")) {
      scfLine_ = 0;
      // The further ones of a step belong to the displacements of a numerical Hessian.
      const double energy = RequireDouble(lines_, Tokens{After(line, "ENERGY IS")}.Next());
      if (energy != 0 && !std::as_const(record_).CurrentStep().energy1) StoreEnergy(record_, energy);
    } else if (line.starts_with("RESULTS OF MOLLER-PLESSET 2ND ORDER")) {
      SayIfMp2EnergyLost();
      mp2Line_ = lines_.GetLineNumber();
    } else if (line.starts_with("E(MP2)=")) {
      mp2Line_ = 0;
      // "TOTAL ENERGY =" lines are those of whatever density came last, an MP2 or a CI one too: not the SCF's.
      StoreSecondEnergy(record_, RequireDouble(lines_, Tokens{After(line, "=")}.Next()), "MP2 Energy");
    } else if (line == "TOTAL MULLIKEN AND LOWDIN ATOMIC POPULATIONS") {
      ReadOptionalTable(context_, "charges", [&] { ReadCharges(); });
    } else if (line == "ELECTROSTATIC MOMENTS") {
      momentsLine_ = lines_.GetLineNumber();
    } else if (line.starts_with("DX ") && line.ends_with("(DEBYE)")) {
      momentsLine_ = 0;
      // "dx dy dz length".
      ReadOptionalTable(context_, "the dipole", [&] {
        const std::vector<double> numbers = RequireRowEnd(lines_, NextRow(lines_), 4).numbers;
        record_.dipole = Vector3{numbers[0], numbers[1], numbers[2]};
      });
    } else if (line.starts_with("FREQUENCIES IN CM**-1")) {
      modes_.modes.clear();
      modesLost_ = false;
      blocksGiveIntensities_.reset();
      blocksGiveSymmetries_.reset();
    } else if (line.starts_with("FREQUENCY:")) {
      bool read = false;
      ReadOptionalTable(context_, "vibrations", [&] {
        ReadModes(ParseFrequencies(lines_, After(line, ":")));
        read = true;
      });
      // The modes after a block left out would take its numbers.
      modesLost_ |= !read;
    } else if (line.starts_with("REDUCED MASS:") || line.starts_with("IR INTENSITY:")) {
      // A block of modes reads these rows after its frequencies: here they have lost them, and the modes after would
      // take the numbers of the block's.
      ReadOptionalTable(context_, "vibrations", [&] { lines_.Fail("A block of modes has lost its frequencies"); });
      modesLost_ = true;
    } else if (line.starts_with("TOTAL NUMBER OF ATOMS") && Contains(line, "=")) {
      // It follows the first table, which a row lost or given twice there would have made the molecule.
      const int count = RequireInt(lines_, Tokens{After(line, "=")}.Next());
      if (!record_.atoms.empty() && count != record_.atoms.size())
        lines_.Fail(Sprintf("The run has %d atoms, and its first table lists %d", count, record_.atoms.size()));
    } else if (line.starts_with("NUMBER OF CARTESIAN GAUSSIAN BASIS FUNCTIONS") ||
               line.starts_with("TOTAL NUMBER OF BASIS FUNCTIONS")) {
      // The second is the heading of older versions (1999) and of semi-empirical runs (GBASIS=PM3).
      functionCount_ = RequireInt(lines_, Tokens{After(line, "=")}.Next());
    } else if (line.starts_with("NUMBER OF OCCUPIED ORBITALS") && Contains(line, "=")) {
      ReadOccupiedCount(line);
    } else if (line.starts_with("THE ECP RUN REMOVES") && Contains(line, "CORE ELECTRONS")) {
      // The counts of occupied orbitals given before are those with the core electrons: those kept follow.
      keptDue_ = {true, true};
      keptLine_ = lines_.GetLineNumber();
    } else if (line.starts_with("SYMMETRIES FOR INITIAL GUESS ORBITALS") && record_.orbitalSets.empty()) {
      CountOrbitals();
    } else if (line == "EIGENVECTORS" || line == "MOLECULAR ORBITALS" || line == "gvb natural orbitals") {
      // The count comes with the symmetries of the initial guess, which every run prints.
      if (orbitalCount_ == 0)
        context_.NoteOnce(
            "The orbitals are left out: the count of orbitals, under \"SYMMETRIES FOR INITIAL GUESS "
            "ORBITALS\", is missing.",
            lines_.GetLineNumber());
      if (orbitalCount_ > kMostOrbitals)
        context_.NoteOnce(Sprintf("The orbitals are left out: the run counts %d, more than %d.", orbitalCount_,
                                  kMostOrbitals),
                          lines_.GetLineNumber());
      if (orbitalCount_ > 0 && orbitalCount_ <= kMostOrbitals)
        ReadOptionalTable(context_, "orbitals", [&] { ReadOrbitalSets(line != "gvb natural orbitals"); });
    } else if (Contains(line, "BETA SET") && (line.starts_with("-") || line.starts_with("*"))) {
      // " ----- BETA SET -----" over a heading of its own: the table that follows is the beta set.
      betaNext_ = true;
    } else if (Contains(line, "ALPHA SET") && line.starts_with("-")) {
      alphaNext_ = true;
    }
  }

  // Headings that were lost, by what is left of them: a boxed heading leaves its two rules one under the other; the
  // atoms' populations leave their row of column names, which an unrestricted run's spin populations, not read, also
  // print under a heading of their own; the electrostatic moments print the dipole under "DX DY DZ /D/ (DEBYE)" five
  // lines on.
  void SayIfHeadingLost(std::string_view line) {
    const std::int64_t here = lines_.GetLineNumber();
    if (boxes_.Lost(line, here)) context_.Note("A heading between two rules is lost; what it heads is left out.", here);
    if (line.starts_with("ATOM ") && Contains(line, "MULL.POP.") && !lineAbove_.starts_with("ATOMIC SPIN POPULATION"))
      context_.NoteOnce("The atoms' populations have lost their heading; their charges are left out.", here);
    if (momentsLine_ > 0 && here > momentsLine_ + 5) {
      context_.NoteOnce("The dipole has lost its heading (\"DX DY DZ /D/ (DEBYE)\") and is left out.",
                        std::exchange(momentsLine_, 0));
    }
  }

  void SayIfScfEnergyLost() {
    const std::int64_t line = std::exchange(scfLine_, 0);
    if (line != 0)
      context_.NoteOnce("The SCF gives no final energy (\"FINAL ... ENERGY IS\"); its step has none.", line);
  }

  void SayIfMp2EnergyLost() {
    const std::int64_t line = std::exchange(mp2Line_, 0);
    if (line != 0) context_.NoteOnce("The results of the MP2 correction give no E(MP2); its step has none.", line);
  }

  void ReadAtoms(int headingRows, double unit) {
    // "CHARGE X Y Z" under the heading, and a rule under that where the table has one: a line of them given twice
    // would leave the table without rows.
    for (int row = 0; row < headingRows; ++row) {
      const std::string_view text = Trim(lines_.Require("the atoms"));
      if (!(row == 0 ? Contains(text, "CHARGE") : text.starts_with("-----")))
        lines_.Fail("The heading of a table of atoms is not followed by its columns");
    }
    std::vector<AtomSite> sites;
    for (std::string_view text; !(text = NextRow(lines_)).empty() && !text.starts_with("-----");) {
      // A row whose second word is a number is an atom, "label charge x y z", and must read whole; another ends the
      // table.
      const std::vector<std::string_view> words = SplitWords(text);
      const bool isAtom = words.size() >= 2 && ParseDouble(words[1]);
      if (!isAtom && !sites.empty()) {
        lines_.Unread();
        break;
      }
      if (isAtom && words.size() != 5) lines_.Fail("An atom's row is not a label, a charge and three coordinates");
      for (const std::string_view word : std::span{words}.subspan(std::min<std::size_t>(words.size(), 2)))
        RequireDouble(lines_, word);
      const std::vector<double> numbers = RequireRowEnd(lines_, text, 4).numbers;
      const bool isElement = numbers[0] >= 1 && numbers[0] < kElementCount && numbers[0] == std::floor(numbers[0]);
      // After the first table an atom with a core potential shows only its valence charge.
      const bool isKnown = std::ssize(sites) < record_.atoms.size();
      const int element = isKnown     ? record_.atoms[std::ssize(sites)].element
                          : isElement ? static_cast<int>(numbers[0])
                                      : ElementOfLabel(context_, Tokens{text}.Next());
      sites.push_back({element, Vector3{numbers[1], numbers[2], numbers[3]} * unit});
    }
    // Under its rule the table begins with its first atom.
    if (sites.empty() && headingRows == 2) lines_.Fail("The table of atoms has no rows under its rule");
    if (sites.empty()) return;
    // Each table lists the atoms of the first: a row lost or given twice would move the atoms after it.
    if (!record_.atoms.empty() && std::ssize(sites) < record_.atoms.size()) lines_.Fail("Atoms are missing");
    if (!record_.atoms.empty() && std::ssize(sites) > record_.atoms.size())
      lines_.Fail(Sprintf("The table lists %d atoms, and the first %d", sites.size(), record_.atoms.size()));
    const bool inBohr = unit != 1;
    if (std::exchange(lastInBohr_, inBohr) && !inBohr) record_.TruncateSteps(record_.NumberOfSteps() - 1);
    const StepData before{.energy1 = std::as_const(record_).CurrentStep().energy1,
                          .energy2 = std::as_const(record_).CurrentStep().energy2};
    StepData& step = context_.AddStep(sites);
    if (std::exchange(tableRepeats_, false)) {
      step.energy1 = before.energy1;
      step.energy2 = before.energy2;
    }
  }

  // Some versions mix a second table, without charges, into this one. An unrestricted run prints the populations of
  // each spin under the same heading, "ATOM MULL.POP. LOW.POP.", with two numbers an atom and no charges: those of
  // both spins come last, with them.
  void ReadCharges() {
    const TextFileReader::Position place = lines_.Tell();
    if (const std::string_view columns = NextTextRow(lines_);
        columns.starts_with("ATOM") && !Contains(columns, "CHARGE")) {
      const std::string_view row = NextRow(lines_);
      if (Tokens{row}.TryInt() == 1 && SplitRowEnd(row).numbers.size() == 2) return;
    }
    lines_.Seek(place);
    std::vector<double> charges;
    for (const int count = SiteCount(record_); std::ssize(charges) < count;) {
      const std::string_view row = SeekRow(lines_, kMostHeadingRows, [&](std::string_view text) {
        return Tokens{text}.TryInt() == std::ssize(charges) + 1 && SplitRowEnd(text).numbers.size() == 4;
      });
      charges.push_back(SplitRowEnd(row).numbers[1]);
    }
    StoreCharges(context_, charges, AtomValue::Charge1, "Mulliken Charge");
  }

  void ReadModes(const std::vector<double>& frequencies) {
    VibrationSet block;
    const std::span<VibrationMode> modes = AddModes(block, frequencies);
    bool givesIntensities = false;
    bool givesSymmetries = false;
    for (std::string_view row; !(row = NextRow(lines_)).empty();) {
      givesIntensities |= row.starts_with("IR INTENSITY:");
      givesSymmetries |= row.starts_with("SYMMETRY:");
      Tokens values{After(row, ":")};
      for (VibrationMode& mode : modes) {
        if (row.starts_with("SYMMETRY:")) mode.name = ToUtf8(values.Next());
        if (!row.starts_with("IR INTENSITY:")) continue;
        const std::string_view intensity = values.Next();
        // Stars for one too large for its column.
        mode.intensity = ParseDouble(intensity).value_or(0);
        intensitiesLost_ |= !ParseDouble(intensity);
      }
    }
    // Every block of a run gives them, or none: one without has lost their row, and its modes would show none.
    if (blocksGiveIntensities_.value_or(givesIntensities) != givesIntensities)
      lines_.Fail(Sprintf("The blocks of modes do not all give IR intensities (at modes %d to %d)",
                          modes_.modes.size() + 1, modes_.modes.size() + modes.size()));
    blocksGiveIntensities_ = givesIntensities;
    // The same of their symmetries, whose names the modes would lack.
    if (blocksGiveSymmetries_.value_or(givesSymmetries) != givesSymmetries)
      lines_.Fail(Sprintf("The blocks of modes do not all give their symmetries (at modes %d to %d)",
                          modes_.modes.size() + 1, modes_.modes.size() + modes.size()));
    blocksGiveSymmetries_ = givesSymmetries;
    ReadComponentRows(lines_, modes, SiteCount(record_));
    for (VibrationMode& mode : modes) {
      mode.number = static_cast<int>(modes_.modes.size());
      modes_.modes.push_back(std::move(mode));
    }
  }

  // "11=A 12=A ...", after the count of occupied orbitals: the last number is the count.
  void CountOrbitals() {
    orbitalCount_ = 0;
    for (std::string_view row; Contains(row = NextRow(lines_), "=") || Contains(row, "OCCUPIED");) {
      const std::vector<std::string_view> words = SplitWords(row.substr(0, row.rfind('=')));
      if (Contains(row, "=") && !words.empty()) orbitalCount_ = RequireInt(lines_, words.back());
    }
  }

  // "NUMBER OF OCCUPIED ORBITALS (ALPHA)          =   35", and "(BETA )" after it; a line without a set counts both.
  // Under core potentials, "NUMBER OF OCCUPIED ORBITALS (ALPHA) KEPT IS    =   26" follows.
  void ReadOccupiedCount(std::string_view line) {
    const int count = RequireInt(lines_, Tokens{After(line, "=")}.Next());
    const bool kept = Contains(line, "KEPT IS");
    for (std::size_t spin = 0; spin < occupied_.size(); ++spin) {
      if (Contains(line, spin == 0 ? "(BETA" : "(ALPHA")) continue;
      occupied_[spin] = count;
      keptDue_[spin] = keptDue_[spin] && !kept;
    }
  }

  // A count kept that was lost would leave the one with the core electrons, a HOMO too high.
  void DropCountsNotKept() {
    for (std::size_t spin = 0; spin < keptDue_.size(); ++spin) {
      if (!std::exchange(keptDue_[spin], false)) continue;
      occupied_[spin].reset();
      keptLost_ = true;
      context_.NoteOnce(Sprintf("The count of occupied %s orbitals kept under the core potentials (\"... KEPT IS\") "
                                "is lost; the HOMO of that spin is not known.",
                                spin == 0 ? "alpha" : "beta"),
                        keptLine_);
    }
  }

  // The log gives no HOMO: the counts of occupied orbitals do, the first for a closed shell or the alpha set, the
  // second for the beta set. Natural orbitals have occupations of their own, so they get none.
  void MarkOccupied(std::vector<OrbitalSet>& sets, std::size_t first) const {
    for (std::size_t i = 0; i < sets.size() && first + i < occupied_.size(); ++i) {
      const std::optional<int> count = occupied_[first + i];
      const int listed = static_cast<int>(sets[i].orbitals.size());
      if (!count || *count < 1 || *count > listed) continue;
      sets[i].homo = *count;
      if (*count < listed) sets[i].lumo = *count + 1;
    }
  }

  // Blocks of the orbitals' numbers, energies, symmetries and coefficients. The numbers start anew for the beta set.
  void ReadOrbitalSets(bool canonical) {
    std::vector<OrbitalSet> sets;
    std::size_t lastColumns = 0;  // of the block read last
    while (true) {
      const std::string_view row = NextTextRow(lines_);
      if (sets.empty() ? row.starts_with("-----") || Contains(row, "ALPHA SET") : Contains(row, "** BETA SET")) {
        alphaNext_ |= sets.empty() && Contains(row, "ALPHA SET");
        continue;
      }
      const std::optional<int> first = Tokens{row}.TryInt();
      // A row given twice at the end of a block would end the orbitals there.
      if (first && !sets.empty() && SplitRowEnd(row).numbers.size() == lastColumns)
        lines_.Fail(Sprintf("A block of orbitals has more rows than the %d basis functions", functionCount_));
      if (!first || Contains(row, ".")) {
        // A block whose numbers do not read, or were lost, would end the orbitals before its energies.
        const auto isEnergies = [](std::string_view text) {
          const RowEnd end = SplitRowEnd(text);
          return end.head.empty() && !end.numbers.empty();
        };
        lines_.Unread();
        const TextFileReader::Position place = lines_.Tell();
        lines_.ReadNextLine();
        if (isEnergies(Trim(lines_.Line())) || (lines_.ReadFilledLine() && isEnergies(Trim(lines_.Line()))))
          lines_.Fail("A block of orbitals is not numbered");
        lines_.Seek(place);
        break;
      }
      const std::size_t columns = SplitWords(row).size();
      lastColumns = columns;
      if (first == 1 || sets.empty()) sets.emplace_back();
      std::vector<MolecularOrbital>& orbitals = sets.back().orbitals;
      for (const double energy : RequireRowEnd(lines_, NextRow(lines_), columns).numbers)
        orbitals.push_back({.energy = energy, .label = "N.A."});
      NextRow(lines_);
      ReadOrbitalRows(lines_, std::span{orbitals}.last(columns), functionCount_);
    }
    // A heading given twice reads as a table without orbitals, which leaves the set to the one after it.
    if (sets.empty()) return;
    // " ----- ALPHA SET -----" is followed by the beta set's heading and table: one without it would take the alpha
    // set's count of occupied orbitals.
    if (alphaRead_ && !betaNext_ && !alphaNext_)
      lines_.Fail("The orbitals after the alpha set's have lost their heading (\"----- BETA SET -----\")");
    const bool beta = std::exchange(betaNext_, false);
    alphaRead_ = std::exchange(alphaNext_, false) && !beta;
    DropCountsNotKept();
    if (canonical) MarkOccupied(sets, beta ? 1 : 0);
    std::ranges::move(sets, std::back_inserter(record_.orbitalSets));
  }

  ReaderContext& context_;
  molData& record_;
  TextFileReader& lines_;
  bool lastInBohr_ = false;
  bool tableRepeats_ = false;  // the next table, as the last geometry of an optimisation
  std::int64_t scfLine_ = 0;   // of the heading of an SCF that has not given its final energy yet
  std::int64_t mp2Line_ = 0;   // of the results of an MP2 correction that have not given E(MP2) yet
  bool isEnded_ = false;  // by the closing line
  bool intensitiesLost_ = false;
  int functionCount_ = 0;
  int orbitalCount_ = 0;
  std::string lineAbove_;          // the line of text before this one
  BoxedHeadings boxes_{'-'};
  std::int64_t momentsLine_ = 0;                // of the heading of electrostatic moments whose dipole has not come yet
  std::array<std::optional<int>, 2> occupied_;  // alpha (or both), beta
  std::array<bool, 2> keptDue_{};               // the count kept under core potentials, of alpha and beta
  bool keptLost_ = false;
  std::int64_t keptLine_ = 0;  // of the line that says that the core potentials remove electrons
  bool betaNext_ = false;
  bool alphaNext_ = false, alphaRead_ = false;  // the next table is headed as the alpha set; the last was
  VibrationSet modes_{.name = "Gamess-us-Vibration"};
  bool modesLost_ = false;  // a block of them, which leaves the rest out
  std::optional<bool> blocksGiveIntensities_;  // the blocks of modes read so far
  std::optional<bool> blocksGiveSymmetries_;
};

}  // namespace

void ReadGamessFile(ReaderContext& context) { GamessReader{context}.Read(); }

}  // namespace osprey
