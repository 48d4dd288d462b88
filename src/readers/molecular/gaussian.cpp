// Gaussian logs, from version 92 to 16: one step for each orientation table.
#include "readers/molecular/molecular.h"

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/gaussian_tables.h"
#include "readers/molecular/input_geometry.h"
#include "readers/molecular/log.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

// The input's own frame is headed "Input orientation:", or "Z-Matrix orientation:" where the geometry was given as a
// Z-matrix: an optimisation of one may print that for its first geometry and input tables for the others.
enum class Orientation { None, Standard, Input };
enum class Spin { Both, Alpha, Beta };

// "Excited State 1: ...", also with its number damaged.
bool IsExcitedState(std::string_view line) {
  return BeginsWithDigit(Trim(After(line, "Excited State"))) || Contains(line, " eV ") || Contains(line, "f=");
}

// Each job of the file ends with its own line, the last one's counts. One that stopped on an error has ended too. A
// file cut inside that line may have lost the jobs after it: whole, it ends with the date's full stop.
bool IsJobEnd(std::string_view line) {
  return (line.starts_with("Normal termination of Gaussian") || line.starts_with("Error termination")) &&
         line.ends_with('.');
}

// The correlated totals above MP2, each on the line of its correction: "E3= ... EUMP3= ...", "E4(SDQ)= ...
// UMP4(SDQ)= ...", "DEMP5 = ... MP5 = ..." and "CCSD(T)= ...". The name of the level, and the text of its number;
// nothing for another line, and for one of another total ("ROMP3="), which is not read. A line cut before its total
// would lose that level unsaid.
std::optional<std::pair<std::string, std::string_view>> CorrelatedTotal(const TextFileReader& lines,
                                                                        std::string_view line) {
  std::string name, total;
  if (line.starts_with("E3=")) {
    name = "MP3", total = "EUMP3=";
  } else if (line.starts_with("E4(") && Contains(line, ")=")) {
    name = Sprintf("MP4(%s)", Before(After(line, "("), ")"));
    total = "U" + name + "=";
  } else if (line.starts_with("DEMP5 =")) {
    name = "MP5", total = " MP5 =";
  } else if (line.starts_with("CCSD(T)= ")) {
    return std::pair{std::string{"CCSD(T)"}, Tokens{After(line, "=")}.Next()};
  } else {
    return std::nullopt;
  }
  if (!Contains(line, total) && std::ranges::count(line, '=') > 1) return std::nullopt;
  if (!Contains(line, total)) lines.Fail(Sprintf("The %s line does not give its total, \"%s\"", name, Trim(total)));
  return std::pair{name, Tokens{After(line, total)}.Next()};
}

Orientation OrientationOf(std::string_view line) {
  if (!line.ends_with(':')) return Orientation::None;
  if (line == "Standard orientation:" || line == "Before rotation:") return Orientation::Standard;
  return line == "Input orientation:" || line == "Z-Matrix orientation:" ? Orientation::Input : Orientation::None;
}

// Far beyond any excited-state job, and twice it still an int.
constexpr int kMostRequestedStates = 1'000'000;

class GaussianReader {
 public:
  explicit GaussianReader(ReaderContext& context) : context_{context}, record_{context.record}, lines_{context.lines} {}

  void Read() {
    WalkLog(context_, [this](std::string_view line) { Handle(line); });
    isEnded_ |= IsJobEnd(LastLineWithoutBreak(lines_));
    SayIfCcsdtEnergyLost();
    // The last framework group, whose point group the file lost after it, where no table came to tell.
    if (std::exchange(pointGroupDue_, false)) LosePointGroup("The point group does not follow the framework group");
    SayIfMp2EnergyLost();
    SayIfNamedLevelLost();
    SettleSecondEnergies();
    EndJobsTables();
    if (!isEnded_) NoteCutBeforeClosingLine(context_);
    // Each listing holds as many states as the route asks for: a last one lost leaves no other trace.
    if (requestedStates_ && !record_.excitedStates.empty() && std::ssize(record_.excitedStates) < *requestedStates_) {
      const std::string note =
          Sprintf("The route asks for %d excited states, and the last listing holds %d; they are left out.",
                  *requestedStates_, record_.excitedStates.size());
      record_.excitedStates.clear();
      context_.Note(note);
    }
    AddStepCountLines(context_);
    SayStepsWithoutEnergy(context_);
    // Orbitals and excited states come from an SCF, whose energy line is printed before them.
    if (!record_.values.hasEnergy1 && (!record_.orbitalSets.empty() || !record_.excitedStates.empty())) {
      const std::string note = "The log holds the results of an SCF but not its energy (\"SCF Done\").";
      context_.Note(note);
    }
    AddGrids();
    AddVibrationLine(context_);
    if (!record_.orbitalSets.empty()) {
      context_.AddInfo(Sprintf("%d Orbital-Sets found", record_.orbitalSets.size()));
      context_.AddInfo(Sprintf("with %d Orbitals found", record_.orbitalSets[0].orbitals.size()));
    }
    AddValueLines(context_);
    if (!record_.pointGroupName.empty()) context_.AddInfo("Pointgrp " + record_.pointGroupName);
    if (hasZMatrix_) context_.AddInfo("Z-Matrix");
    AddModuleLines(context_);
    MakeCrystalOfStep(context_);
  }

 private:
  void Handle(std::string_view line) {
    // The next job has a route of its own.
    if (IsJobEnd(line)) {
      isEnded_ = true;
    } else if (line.starts_with("Entering Link 1") || line.starts_with("Initial command:") ||
               line.starts_with("Link1:") || (line.starts_with("(Enter ") && line.ends_with("l1.exe)"))) {
      isEnded_ = false;
      // Its first table is no repeat of the last one of the job before.
      tableRepeats_ = false;
      vibrationsHeaded_ = false;
      EndJobsTables();
      requestedStates_.reset();
      namedLevel_.reset();
      geometryLeftOut_ = false;
      standardDue_ = false;
      atomCount_.reset();
      jobHasTable_ = jobLeftOut_ = false;
    }
    if (jobLeftOut_) return;
    if (line.starts_with('#') && !requestedStates_) ReadRequestedStates(line);
    if (line.starts_with('#') && !namedLevel_) ReadNamedLevel(line);
    if (const Orientation orientation = OrientationOf(line); orientation != Orientation::None) {
      // A table that is passed over has its heading too.
      FollowLine(line);
      ReadOrientation(orientation);
    } else if (line.starts_with("NAtoms=") && Contains(line, "NQM=")) {
      // The count of the job's atoms, before its first table.
      atomCount_ = RequireInt(lines_, Tokens{After(line, "=")}.Next());
      if (!record_.steps.empty() && *atomCount_ != SiteCount(record_))
        LeaveJobOut(Sprintf("%d atoms, not %d", *atomCount_, SiteCount(record_)), lines_.GetLineNumber());
    } else if (line.starts_with("NAtoms=") && Contains(line, "NActive=") && !record_.steps.empty()) {
      // The count of the atoms of the table before.
      if (const int count = RequireInt(lines_, Tokens{After(line, "=")}.Next()); count != SiteCount(record_))
        lines_.Fail(Sprintf("The job has %d atoms, and its table lists %d", count, SiteCount(record_)));
    } else if (line.starts_with("KE=") && Contains(line, "PE=")) {
      // The energies' parts, printed right after the SCF's own line where they are printed at all.
      if (!std::exchange(scfBeforeParts_, false))
        context_.NoteOnce(
            "The parts of an SCF energy (\"KE= ... PE=\") follow no \"SCF Done\" line; the SCF energy of "
            "its step is missing",
            lines_.GetLineNumber());
    } else if (Contains(line, "-V/T") && (line.starts_with("NFock=") || line.starts_with("Convg"))) {
      // The SCF's convergence, which every version prints on the line under "SCF Done".
      if (!std::exchange(scfBeforeConvergence_, false))
        context_.NoteOnce("The convergence of an SCF (\"-V/T\") follows no \"SCF Done\" line; the SCF energy of its "
                          "step is missing",
                          lines_.GetLineNumber());
    } else if (line.starts_with("T5(CCSD)=")) {
      // The last of the triples' corrections, right before the CCSD(T) total.
      ccsdtLine_ = lines_.GetLineNumber();
    } else if (line.starts_with("SCF Done:")) {
      SayIfMp2EnergyLost();
      SayIfCcsdtEnergyLost();
      energiesBorrowed_ = false;
      scfBeforeParts_ = true;
      scfBeforeConvergence_ = true;
      const double energy = RequireDouble(lines_, Tokens{After(line, "=")}.Next());
      // The energy of a geometry whose table was left out goes with it, not to the step before.
      if (IsEnergyOfStep()) {
        StoreEnergy(record_, energy);
        hasScfEnergy_ = true;
      }
    } else if (line.starts_with("Spin components of T(2) and E(2)")) {
      // The heading of the MP2 correction, whose "E2 = ... EUMP2 = ..." line follows.
      SayIfMp2EnergyLost();
      mp2Line_ = lines_.GetLineNumber();
    } else if (line.starts_with("E2") && Contains(line, "EUMP2")) {
      mp2Line_ = 0;
      StoreMp2Energy(RequireDouble(lines_, Tokens{After(After(line, "EUMP2"), "=")}.Next()));
    } else if (const auto total = CorrelatedTotal(lines_, line)) {
      if (total->first == "CCSD(T)") ccsdtLine_ = 0;
      StoreCorrelatedEnergy(RequireDouble(lines_, total->second), total->first + " Energy");
    } else if (line.starts_with("E2(")) {
      // A double hybrid names its own total, "E2(B2PLYP) = ... E(B2PLYP) = ...", which is not read.
      mp2Line_ = 0;
    } else if (line.starts_with("E2 =")) {
      // "E2 = -0.25D+00 EUMP2 = -0.1135D+03": cut short, it would lose the MP2 energy unsaid.
      lines_.Fail("The MP2 line \"E2 = ...\" does not give EUMP2");
    } else if (line.starts_with("Step number") && std::exchange(energiesBorrowed_, false)) {
      // An optimisation goes on from the table after a completed one, as a scan does to its next point: that table
      // was no repeat, and its step has lost its own SCF energy.
      StepData& step = record_.CurrentStep();
      step.energy1.reset();
      step.energy2.reset();
    } else if (line.starts_with("Optimization completed")) {
      tableRepeats_ = true;
    } else if (StartsWithIgnoringCase(line, "Full point group") || line.starts_with("Prev. full point group")) {
      ReadPointGroup(line);
    } else if (line.starts_with("Framework group")) {
      pointGroupDue_ = true;
    } else if (line.starts_with("Final structure in terms of initial Z-matrix:")) {
      hasZMatrix_ = true;
    } else if (BeginsWithDigit(line) && Contains(line, " basis functions") && Contains(line, "primitive")) {
      functionCount_ = RequireInt(lines_, Tokens{line}.Next());
    } else {
      HandleTable(line);
    }
  }

  void HandleTable(std::string_view line) {
    SayIfHeadingLost(line);
    if (line == "Total atomic charges:" || line == "Mulliken atomic charges:" || line == "Mulliken charges:" ||
        line == "Mulliken charges and spin densities:") {
      chargesHeaded_ = true;
      ReadCharges(AtomValue::Charge1, "Mulliken Charge", 1);
    } else if (Contains(line, "charges with hydrogens summed into heavy atoms")) {
      chargesHeaded_ = true;
    } else if (line.starts_with("Summary of Natural Population Analysis")) {
      // An open shell has two more summaries, one for each spin.
      if (!std::exchange(hasNaturalCharges_, true)) ReadCharges(AtomValue::Charge2, "NPA Charge", 5);
    } else if (line == "Dipole moment (Debye):" || line == "Dipole moment (field-independent basis, Debye):") {
      // "X= x Y= y Z= z Tot= length".
      ReadOptionalTable(context_, "the dipole", [&] {
        const std::vector<std::string_view> words = SplitWords(NextRow(lines_), "=");
        if (words.size() != 8 || words[0] != "X" || words[2] != "Y" || words[4] != "Z")
          lines_.Fail("The dipole is not \"X= x Y= y Z= z Tot= length\"");
        record_.dipole =
            Vector3{RequireDouble(lines_, words[1]), RequireDouble(lines_, words[3]), RequireDouble(lines_, words[5])};
      });
    } else if (line.starts_with("Harmonic frequencies") && record_.vibrations.empty()) {
      ReadOptionalTable(context_, "vibrations", [&] {
        ModeIntensities intensities;
        // "Harmonic frequencies (cm**-1), IR intensities (KM/Mole), ...": every block gives them, and each mode's
        // displacements are normalised.
        VibrationSet set = ReadGaussianVibrations(lines_, SiteCount(record_), intensities,
                                                  {.intensities = Contains(line, "IR intensities"), .normalised = true});
        if (intensities.lost) context_.Note("IR intensities that do not fit their columns are shown as 0.");
        if (set.modes.empty()) return;
        set.intensityUnit = "km/mol";
        record_.vibrations.push_back(std::move(set));
        record_.values.hasInfraredIntensities = intensities.given;
      });
    } else if (Contains(line.substr(0, 40), "Molecular Orbital Coefficients")) {
      ReadOrbitals(line.starts_with("Alpha") ? Spin::Alpha : line.starts_with("Beta") ? Spin::Beta : Spin::Both);
    } else if (line.starts_with("Excitation energies and oscillator strengths")) {
      record_.excitedStates.clear();
      statesLost_ = false;
      statesShowSpin_.reset();
    } else if (line.starts_with("Excited State ") && IsExcitedState(line) && !statesLost_) {
      ReadExcitedState(line);
    }
  }

  // The tables that the lines of their headings name, where the heading was lost: the rows that follow are passed over,
  // and what they held would be missing unsaid. A table of coordinates begins with a rule and "Center ... Coordinates"
  // under a heading that ends with a colon; the Mulliken charges end with their sum.
  void SayIfHeadingLost(std::string_view line) {
    // What is asked of the two lines before this one; then they move on by one, without a copy of each line.
    const bool wasRule = oneBefore_.starts_with("-----"), twoBeforeEndsWithColon = twoBefore_.ends_with(':');
    const bool twoBeforeIsSummary = twoBefore_.starts_with("Summary of Natural Population Analysis");
    FollowLine(line);
    if (line.starts_with("Center") && Contains(line, "Coordinates (Angstroms)") && wasRule && !twoBeforeEndsWithColon)
      SayTableLeftOut();
    if ((line.starts_with("Sum of Mulliken charges") || line.starts_with("Sum of Mulliken atomic charges")) &&
        !std::exchange(chargesHeaded_, false))
      context_.Note("Mulliken charges have lost their heading and are left out.", lines_.GetLineNumber());
    // The blocks of orbitals are read under their heading, "Molecular Orbital Coefficients": a row of eigenvalues
    // met here under a row of occupations, "(A1)--O" or "O", belongs to a block whose heading was lost.
    const auto isOccupation = [](std::string_view word) {
      return word == "O" || word == "V" || word.ends_with(")--O") || word.ends_with(")--V");
    };
    if (IsEigenvalueRow(line) && !orbitalsLost_ &&
        std::ranges::all_of(SplitWords(twoBefore_), isOccupation) &&  // now the line of text before this one
        !IsBlank(twoBefore_))
      context_.NoteOnce(
          "A block of orbitals has lost its heading (\"Molecular Orbital Coefficients\"); the orbitals are "
          "left out.",
          lines_.GetLineNumber());
    // So are the modes, under "Harmonic frequencies", which each job that computes them prints.
    if (line.starts_with("Harmonic frequencies")) vibrationsHeaded_ = true;
    if (line.starts_with("Frequencies --") && !vibrationsHeaded_)
      context_.NoteOnce("The modes have lost their heading (\"Harmonic frequencies\") and are left out.",
                        lines_.GetLineNumber());
    if (line.starts_with("Electronic spatial extent")) chargesHeaded_ = false;
    // The natural charges' columns, under their summary's heading; the summaries of each spin that follow are not read.
    if (line.starts_with("Natural  ---") && twoBefore_ == "Natural Population" && !twoBeforeIsSummary)
      context_.Note(
          "The natural charges have lost their heading (\"Summary of Natural Population Analysis\") and are "
          "left out.",
          lines_.GetLineNumber());
    // The dipole's row, "X= ... Tot= ...", is read under its heading, with or without a quadrupole after it.
    if (line.starts_with("X=")) {
      record_.dipole.reset();
      context_.NoteOnce("The dipole has lost its heading (\"Dipole moment\") and is left out.", lines_.GetLineNumber());
    }
  }

  void FollowLine(std::string_view line) {
    std::swap(twoBefore_, oneBefore_);
    oneBefore_.assign(line);
  }

  // A table that lost its heading after an input table, which has not had its standard one yet, is that standard
  // table: the step is still the one whose energies come next. Any other is a geometry of its own, and the energies
  // computed for it go with it, unless its standard table follows and makes its step.
  void SayTableLeftOut() {
    geometryLeftOut_ = !std::exchange(standardDue_, false);
    context_.NoteOnce("A table of coordinates has lost its heading, as \"Standard orientation:\", and is left out.",
                      lines_.GetLineNumber());
  }

  // Whether an energy is the latest step's; else it belongs to a geometry left out, and is said to go with it.
  bool IsEnergyOfStep() {
    if (!geometryLeftOut_) return true;
    context_.NoteOnce("An energy follows a table of coordinates that was left out, and is left out with it.",
                      lines_.GetLineNumber());
    return false;
  }

  // Modes, dipole and cubes are in the standard orientation, so its tables stand for the steps of another kind where
  // they do so one to one: each right after its own table, as in an optimisation. A dynamics run prints its standard
  // table once, and keeps its input tables as its steps.
  void ReadOrientation(Orientation orientation) {
    SayIfMp2EnergyLost();
    if (std::exchange(pointGroupDue_, false)) LosePointGroup("The point group does not follow the framework group");
    if (orientation_ != Orientation::None && orientation != orientation_ && orientation != Orientation::Standard)
      return;
    const std::int64_t heading = lines_.GetLineNumber();
    OrientationTable table = ReadOrientationTable();
    if (table.sites.empty()) return;
    if (!std::exchange(jobHasTable_, true) && IsOtherMolecule(table.sites))
      return LeaveJobOut(std::ssize(table.sites) == SiteCount(record_)
                             ? std::string{"other elements"}
                             : Sprintf("%d atoms, not %d", table.sites.size(), SiteCount(record_)),
                         heading);
    standardDue_ = orientation == Orientation::Input;
    const bool standsForLast = orientation == Orientation::Standard && orientation_ != Orientation::None &&
                               orientation_ != Orientation::Standard;
    if (standsForLast) return StandFor(table);
    if (orientation_ == Orientation::None) orientation_ = orientation;
    // The table before has gone without its standard one, so the standard ones stand for no steps.
    const bool keepsTable = orientation_ != Orientation::Standard && standardsMayStand_;
    if (keepsTable && standardFor_ < std::ssize(otherTables_)) UndoStandardTables();
    const StepData before{.energy1 = std::as_const(record_).CurrentStep().energy1,
                          .energy2 = std::as_const(record_).CurrentStep().energy2};
    StepData& step = context_.AddStep(table.sites, table.lattice);
    geometryLeftOut_ = false;
    energiesBorrowed_ = std::exchange(tableRepeats_, false);
    if (energiesBorrowed_) {
      step.energy1 = before.energy1;
      step.energy2 = before.energy2;
      if (const int frame = record_.Frame(); frame > 0 && frame - 1 < std::ssize(secondEnergies_)) {
        SecondEnergy borrowed = secondEnergies_[frame - 1];  // before the list grows
        SecondEnergyOf(frame) = std::move(borrowed);
      }
    }
    hasNaturalCharges_ = false;
    if (keepsTable && standardsMayStand_) {
      table.frame = record_.Frame();
      for (int i = 0; i < std::ssize(table.sites); ++i) table.atoms.push_back(&context_.AtomOfSite(i));
      otherTables_.push_back(std::move(table));
    }
  }

  // Whether the first table of a job holds other atoms than the steps so far: a file may hold the jobs of several
  // molecules, one after another.
  bool IsOtherMolecule(std::span<const AtomSite> sites) {
    if (record_.steps.empty()) return false;
    if (std::ssize(sites) != SiteCount(record_)) return true;
    for (int i = 0; i < std::ssize(sites); ++i)
      if (context_.AtomOfSite(i).element != sites[i].element) return true;
    return false;
  }

  // The steps of a record are of one molecule: a job of another is passed over to its end, with all that it holds.
  void LeaveJobOut(const std::string& how, std::int64_t line) {
    jobLeftOut_ = true;
    requestedStates_.reset();
    namedLevel_ = NamedLevel{};
    pointGroupDue_ = standardDue_ = false;
    mp2Line_ = ccsdtLine_ = 0;
    if (!std::exchange(otherMoleculeSaid_, true))
      context_.Note(
          Sprintf("A job of another molecule than the first job's (%s) is left out, as is each such job after it.", how),
          line);
  }

  struct OrientationTable {
    std::vector<AtomSite> sites;
    std::optional<Matrix3> lattice;
    int frame = 0;                   // of its step
    std::vector<AtomRecord*> atoms;  // of its sites
  };

  OrientationTable ReadOrientationTable() {
    constexpr int kDummy = -1, kTranslation = -2;
    std::vector<AtomSite> sites;
    std::vector<Vector3> translations;
    // A rule, "Center ...", "Number ..." and a rule: a line of them lost or given twice would leave no rows.
    const auto require = [&](std::string_view start) {
      const std::string_view line = Trim(lines_.Require("the atoms"));
      if (!line.starts_with(start))
        lines_.Fail("The table of an orientation is not a rule, \"Center ...\", \"Number ...\" and a rule");
      return line;
    };
    require("-----");
    require("Center");
    // "Center Number, Atomic Number[, Atomic Type]": the type came with version 03. A row without all of them has lost
    // one, and would take the type for the atomic number.
    const std::size_t headWords = Contains(require("Number"), "Type") ? 3 : 2;
    require("-----");
    // The centres are numbered 1, 2, 3, ...: a row lost, given twice or whose number was cut out breaks that.
    int center = 0;
    for (std::string_view text; !(text = NextRow(lines_)).starts_with("-----");) {
      const RowEnd row = RequireRowEnd(lines_, text, 3);
      const Vector3 position{row.numbers[0], row.numbers[1], row.numbers[2]};
      RequireRowNumber(lines_, Tokens{row.head}.TryInt(), ++center, "row of centre");
      if (SplitWords(row.head).size() != headWords) lines_.Fail(Sprintf("The row of centre %d lacks a number", center));
      const std::string_view number = Tokens{row.head}.Skip().Next();
      if (const int atomic = RequireInt(lines_, number); atomic == kTranslation) {
        translations.push_back(position);
      } else if (atomic != kDummy) {
        // A ghost atom (Bq) is printed with atomic number 0.
        sites.push_back({atomic == 0 ? kGhostElement : context_.ElementOf(number), position});
      }
    }
    if (center == 0) lines_.Fail("The table of an orientation has no rows");
    if (!translations.empty()) CheckTranslationLengths(translations);
    if (sites.empty()) return {};
    // A last row lost or given twice keeps the numbering.
    if (atomCount_ && std::ssize(sites) != *atomCount_)
      lines_.Fail(Sprintf("The table lists %d atoms, and the job has %d", sites.size(), *atomCount_));
    return {sites, translations.empty() ? std::nullopt : std::optional{CompleteLattice(translations, sites)}};
  }

  // Under a table with translation rows Gaussian prints their lengths, "Lengths of translation vectors: 10.0 10.0
  // 10.0": a row of them lost leaves fewer vectors than lengths, and the cell would be completed with a made-up one.
  void CheckTranslationLengths(const std::vector<Vector3>& translations) {
    if (!lines_.ReadNextLine()) return;
    const std::string_view line = lines_.Line();
    if (!Trim(line).starts_with("Lengths of translation vectors:")) return lines_.Unread();
    const std::vector<double> lengths = LineNumbers{lines_, After(line, ":"), {}}.Rest("A length");
    // As printed: six decimals of angstrom.
    constexpr double kSameLength = 1e-5;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      if (i >= translations.size() ? lengths[i] != 0
                                   : std::abs(translations[i].Length() - lengths[i]) > kSameLength * std::max(1.0, lengths[i]))
        lines_.Fail(Sprintf("The lengths of the translation vectors are not those of the %d rows of atomic number -2 "
                            "in the table above: a row may be lost",
                            translations.size()));
    }
  }

  // Moves the atoms of the latest step to the standard table, when it is the first since that step's table and every
  // step before has its own. A second standard table of the same step follows where the run could not keep the point
  // group of the step before ("Redetermining point group"): the run goes on in its frame, as do the forces and modes.
  void StandFor(const OrientationTable& table) {
    const bool again = standardFor_ > 0 && standardFor_ == std::ssize(otherTables_);
    if (!standardsMayStand_ || (standardFor_ != std::ssize(otherTables_) - 1 && !again)) return;
    if (table.sites.size() != otherTables_.back().sites.size())
      lines_.Fail(Sprintf("The standard orientation lists %d atoms, and the table before it %d", table.sites.size(),
                          otherTables_.back().sites.size()));
    for (std::size_t i = 0; i < table.sites.size(); ++i) {
      AtomRecord& atom = context_.AtomOfSite(static_cast<int>(i));
      if (atom.element != table.sites[i].element)
        lines_.Fail(Sprintf("Centre %d of the standard orientation is another element than in the table before", i + 1));
      atom.SetPosition(record_.Frame(), table.sites[i].position);
    }
    record_.CurrentStep().lattice = table.lattice;
    if (!again) ++standardFor_;
    hasNaturalCharges_ = false;
  }

  // Gives the job's steps back the positions of their own tables, in which each later step is too.
  void UndoStandardTables() {
    standardsMayStand_ = false;
    for (const OrientationTable& table : std::span{otherTables_}.first(standardFor_)) {
      for (std::size_t i = 0; i < table.sites.size(); ++i) table.atoms[i]->SetPosition(table.frame, table.sites[i].position);
      record_.steps.at(table.frame).lattice = table.lattice;
    }
    otherTables_.clear();
  }

  // A job's tables are paired among themselves: the next job starts anew.
  void EndJobsTables() {
    if (standardsMayStand_ && standardFor_ < std::ssize(otherTables_)) UndoStandardTables();
    otherTables_.clear();
    standardFor_ = 0;
    standardsMayStand_ = true;
  }

  // Since version 09 each state ends with "<S**2>=": one without it, after one with it, has been cut short.
  void ReadExcitedState(std::string_view line) {
    const int number = static_cast<int>(record_.excitedStates.size()) + 1;
    const bool showsSpin = Contains(line, "<S**2>=");
    ReadOptionalTable(context_, "excited states", [&] {
      if (statesShowSpin_.value_or(showsSpin) != showsSpin)
        lines_.Fail(Sprintf("Excited state %d is cut short", number));
      record_.excitedStates.push_back(ParseExcitedState(lines_, line, number));
      statesShowSpin_ = showsSpin;
    });
    // The states after one that does not read would be numbered wrongly, and half a listing is no spectrum.
    if (std::ssize(record_.excitedStates) < number) {
      record_.excitedStates.clear();
      statesLost_ = true;
    }
  }

  // "Full point group C2V NOp 4"; version 03 prints some groups without the count of operations ("Full point group
  // TD"). A line cut inside "NOp" may have lost the end of the name. A later geometry of the same symmetry may be
  // given the group found before, "Prev. full point group C3V NOp 6".
  // It comes before the step's table, so before the first step too.
  void ReadPointGroup(std::string_view line) {
    pointGroupDue_ = false;
    Tokens words{line};
    const std::string_view name = words.Skip(line.starts_with("Prev.") ? 4 : 3).Next();
    if (const std::string_view next = words.Next();
        name.empty() || (!line.starts_with("FULL") && !next.empty() && next != "NOp"))
      return LosePointGroup("The point group is cut short");
    record_.pointGroupName = ToUtf8(name);
  }

  // "td(nstates=5)" or "cis=(nstates=10,root=2)" on the route; "50-50" asks for as many singlets and triplets, twice
  // as many states.
  void ReadRequestedStates(std::string_view route) {
    const std::string upper = ToUpper(route);
    if (!Contains(upper, "NSTATES=")) return;
    // The echo of a long route breaks its lines at their width, also right after the "=".
    const std::string_view rest = Trim(After(upper, "NSTATES="));
    if (rest.empty()) return;
    const std::string_view count = Tokens{rest, ",)"}.Next();
    requestedStates_ = ParseInt(count);
    if (!requestedStates_ || *requestedStates_ < 1)
      lines_.Fail(Sprintf("The route asks for \"%s\" excited states, where a count from 1 belongs", count));
    if (*requestedStates_ > kMostRequestedStates)
      lines_.Fail(
          Sprintf("The route asks for %d excited states, more than %d", *requestedStates_, kMostRequestedStates));
    if (Contains(upper, "50-50")) *requestedStates_ *= 2;
  }

  // "#P MP5/STO-3G", "# UMP4(SDQ,FC)/6-31G* opt" or "#P CCSD/STO-3G": a Moller-Plesset level above MP2, whose total
  // comes last in each step, or a coupled-cluster or quadratic CI method, which prints the Moller-Plesset totals up to
  // the level of its first iteration before its own: CCD to MP4(DQ), CCSD, EOM-CCSD and QCISD to MP4(SDQ) at least.
  // The route of a CCSD(T) job is held to its total by the triples' corrections.
  void ReadNamedLevel(std::string_view route) {
    namedLevel_ = NamedLevel{};
    namedLine_ = lines_.GetLineNumber();
    const std::string upper = ToUpper(route);
    for (std::string_view word : SplitWords(upper, "/")) {
      if (word.starts_with('#')) word.remove_prefix(1);
      if (word.starts_with('U') || word.starts_with('R')) word.remove_prefix(1);
      // "MP4", "MP4(SDQ)", "MP4(SDQ,FC)", "MP4=(DQ)", "CCSD(T,FC)": the method, then its options.
      const std::string_view method = word.substr(0, word.find_first_of("(="));
      const std::vector<std::string_view> options = SplitWords(word.substr(method.size()), "(=,)");
      const auto has = [&](std::string_view option) { return std::ranges::find(options, option) != options.end(); };
      std::string level;
      if (method == "MP3" || method == "MP5") {
        level = method;
      } else if (method == "MP4") {
        level = has("DQ") ? "MP4(DQ)" : has("SDQ") ? "MP4(SDQ)" : "MP4(SDTQ)";
      } else if (method == "CCD") {
        level = "MP4(DQ)";
      } else if (method == "CCSD" || method == "EOMCCSD" || method == "QCISD") {
        level = "MP4(SDQ)";
      }
      if (!level.empty()) namedLevel_ = {.method = ToUtf8(method.starts_with("MP") ? level : method), .level = level};
    }
  }

  // The correlated totals in the order in which a step prints them.
  static int RankOfLevel(std::string_view level) {
    constexpr std::string_view kLevels[] = {"MP2", "MP3", "MP4(DQ)", "MP4(SDQ)", "MP4(SDTQ)", "MP5", "CCSD(T)"};
    return static_cast<int>(std::ranges::find(kLevels, level) - std::begin(kLevels));
  }

  // A step whose correlated total is of a lower level than the route names has lost the line of its own.
  void SayIfNamedLevelLost() {
    for (int i = 0; i < std::ssize(record_.steps) && i < std::ssize(secondEnergies_); ++i) {
      const SecondEnergy& second = secondEnergies_[i];
      if (!record_.steps[i].energy2 || second.named.level.empty() ||
          RankOfLevel(Before(second.name, " Energy")) >= RankOfLevel(second.named.level))
        continue;
      context_.NoteOnce(Sprintf("The route names %s, and step %d gives no %s total; it shows its %s.",
                                second.named.method, i + 1, second.named.level, second.name),
                        namedLine_);
      return;
    }
  }

  void LosePointGroup(std::string_view problem) {
    record_.pointGroupName.clear();
    context_.NoteOnce(Sprintf("%s; it is left out.", problem), lines_.GetLineNumber());
  }

  // The MP2 correction of a step without its total would leave the step showing no MP2 energy, or another step's.
  void SayIfMp2EnergyLost() {
    const std::int64_t line = std::exchange(mp2Line_, 0);
    if (line == 0) return;
    context_.NoteOnce("The results of the MP2 correction give no \"EUMP2\"; its step has no MP2 energy.", line);
  }

  // The triples' corrections of a step without its CCSD(T) total would leave it the total of the level before.
  void SayIfCcsdtEnergyLost() {
    if (const std::int64_t line = std::exchange(ccsdtLine_, 0); line != 0)
      context_.NoteOnce("The triples' corrections give no \"CCSD(T)\" total; its step keeps the total of the level "
                        "before it",
                        line);
  }

  void StoreMp2Energy(double energy) {
    if (record_.steps.empty() || !IsEnergyOfStep()) return;
    // The SCF comes first in every step: without its line the step would show another energy's place empty.
    if (!hasScfEnergy_) {
      context_.NoteOnce("The MP2 energy follows no \"SCF Done\" line; the SCF energy of its step is missing",
                        lines_.GetLineNumber());
    }
    hasScfEnergy_ = false;
    StoreSecondEnergy(record_, energy, "MP2 Energy");
    SecondEnergyOf(record_.Frame()) = {.mp2 = energy, .name = "MP2 Energy", .named = namedLevel_.value_or(NamedLevel{})};
  }

  // Each level's total comes after those below it, MP2 first: the step keeps the last.
  void StoreCorrelatedEnergy(double energy, std::string name) {
    if (record_.steps.empty() || !IsEnergyOfStep()) return;
    record_.CurrentStep().energy2 = energy;
    record_.values.hasEnergy2 = true;
    SecondEnergyOf(record_.Frame()).name = std::move(name);
  }

  // The method of a job's route, as the user wrote it, and the correlated level whose total each step is due.
  struct NamedLevel {
    std::string method, level;  // empty for another method
  };

  struct SecondEnergy {
    std::optional<double> mp2;
    std::string name;  // of the step's second energy
    NamedLevel named;  // by the job's route
  };

  SecondEnergy& SecondEnergyOf(int frame) {
    if (frame >= std::ssize(secondEnergies_)) secondEnergies_.resize(frame + 1);
    return secondEnergies_[frame];
  }

  // One name stands for the second energy of every step. Where the steps' levels differ, as those of the jobs of a
  // compound method do, each shows the MP2 energy that every correlated level computes first.
  void SettleSecondEnergies() {
    std::vector<std::string> names;
    for (int i = 0; i < std::ssize(record_.steps) && i < std::ssize(secondEnergies_); ++i) {
      const std::string& name = secondEnergies_[i].name;
      if (record_.steps[i].energy2 && std::ranges::find(names, name) == names.end()) names.push_back(name);
    }
    if (names.size() == 1) record_.values.energy2Name = names[0];
    if (names.size() < 2) return;
    for (int i = 0; i < std::ssize(record_.steps) && i < std::ssize(secondEnergies_); ++i)
      if (record_.steps[i].energy2) record_.steps[i].energy2 = secondEnergies_[i].mp2;
    record_.values.energy2Name = "MP2 Energy";
    context_.Note(Sprintf("The steps' correlated energies are of several levels (%s); each step shows its MP2 energy.",
                          Join(names, ", ")));
  }

  void ReadCharges(AtomValue kind, const char* name, int headingRows) {
    ReadOptionalTable(context_, "charges", [&] {
      // The columns are numbered, "1 2" for charges and spin densities, or named, "Atom No Charge Core ...": a row
      // with a number cut out would give the next column's for the charge.
      std::size_t columns = 0;
      for (int i = 0; i < headingRows; ++i) {
        const std::vector<std::string_view> words = SplitWords(NextRow(lines_));
        if (!words.empty() && std::ranges::all_of(words, [](std::string_view word) { return ParseInt(word).has_value(); }))
          columns = words.size();
        if (words.size() > 2 && words[0] == "Atom" && words[1] == "No") columns = words.size() - 2;
      }
      std::vector<double> charges(SiteCount(record_));
      for (int i = 0; i < std::ssize(charges); ++i) {
        const std::string_view row = NextRow(lines_);
        charges[i] = ChargeOfRow(lines_, row, i + 1);
        if (const std::size_t numbers = SplitRowEnd(row).numbers.size(); columns != 0 && numbers != columns)
          lines_.Fail(Sprintf("The row of the charge of atom %d holds %d numbers, not %d", i + 1, numbers, columns));
      }
      if (IsChargeRow(NextRow(lines_))) lines_.Fail("The charges have more rows than there are atoms");
      lines_.Unread();
      StoreCharges(context_, charges, kind, name);
    });
  }

  // An open shell prints the alpha table and then the beta one: the two sets of the orbital window. Any other table
  // replaces what was read before.
  void ReadOrbitals(Spin spin) {
    const bool followsAlpha = std::exchange(lastSpin_, Spin::Both) == Spin::Alpha;
    bool read = false;
    ReadOptionalTable(context_, "orbitals", [&] {
      // The count gives each block its rows; without it a block could not be told from the next.
      if (functionCount_ == 0) lines_.Fail("The number of basis functions is not given before the orbitals");
      OrbitalSet set = ReadGaussianOrbitals(lines_, functionCount_);
      if (spin != Spin::Beta || !followsAlpha) record_.orbitalSets.clear();
      record_.orbitalSets.push_back(std::move(set));
      lastSpin_ = spin;
      read = true;
    });
    // The blocks left unread after a table that was left out have been said with it.
    orbitalsLost_ |= !read;
  }

  void AddGrids() {
    if (context_.file.empty()) return;
    const Path checkpoint = context_.file.parent_path() += ".fchk";
    if (IsUsableFile(checkpoint)) context_.AddGrid({checkpoint, GridType::GaussianCheckpoint});
    AddCubesOfFolder(context_, GridType::GaussianCube);
  }

  ReaderContext& context_;
  molData& record_;
  TextFileReader& lines_;
  Orientation orientation_ = Orientation::None;  // of the tables that make the steps
  // While every table of the job's steps has been followed by its standard table, but the last one: the tables, and
  // the number of them whose step has taken its standard table's positions.
  std::vector<OrientationTable> otherTables_;
  int standardFor_ = 0;
  bool standardsMayStand_ = true;
  bool tableRepeats_ = false;  // the next one, as the last geometry of an optimisation
  bool energiesBorrowed_ = false;  // by the latest step, from the step before, as such a repeat
  bool standardDue_ = false;       // the last table was of the input's frame: its standard one may follow
  bool geometryLeftOut_ = false;   // since the latest step, with its table, and the energies that follow are its
  bool isEnded_ = false;       // the last job has printed its closing line
  bool hasNaturalCharges_ = false;
  bool chargesHeaded_ = false;                         // since the last sum of charges
  bool orbitalsLost_ = false;                          // with a table left out, and said with it
  bool vibrationsHeaded_ = false;                      // in this job
  std::string oneBefore_, twoBefore_;                  // the lines of text before this one
  bool hasZMatrix_ = false;
  bool hasScfEnergy_ = false;           // since the last MP2 energy
  bool scfBeforeParts_ = false;         // an SCF energy since the last line of its parts
  bool scfBeforeConvergence_ = false;   // and since the last line of its convergence
  std::int64_t ccsdtLine_ = 0;          // of the triples' last correction, whose CCSD(T) total has not come yet
  std::vector<SecondEnergy> secondEnergies_;  // of each step that has one
  std::int64_t mp2Line_ = 0;                  // of the heading of an MP2 correction that has not given EUMP2 yet
  bool pointGroupDue_ = false;          // after the framework group, before the table that it belongs to
  bool statesLost_ = false;             // of the listing being read
  std::optional<bool> statesShowSpin_;  // the same
  int functionCount_ = 0;
  std::optional<int> atomCount_;        // of the job
  bool jobHasTable_ = false;            // the job has read a table of its atoms
  bool jobLeftOut_ = false;             // the job is of another molecule than the steps
  bool otherMoleculeSaid_ = false;
  std::optional<int> requestedStates_;  // excited states, as the job's route names them
  std::optional<NamedLevel> namedLevel_;  // of the job's route; read or not
  std::int64_t namedLine_ = 0;             // of that route
  Spin lastSpin_ = Spin::Both;          // of the orbitals read last
};

}  // namespace

void ReadGaussianFile(ReaderContext& context) { GaussianReader{context}.Read(); }

}  // namespace osprey
