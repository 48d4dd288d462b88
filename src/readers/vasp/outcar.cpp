#include "readers/vasp/outcar.h"

#include <algorithm>
#include <numeric>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/vasp/companions.h"
#include "readers/vasp/outcar_sections.h"
#include "readers/vasp/poscar.h"

namespace osprey {
namespace {

constexpr std::string_view kBornChargesLost =
    "The table of Born effective charges under this heading does not read whole and is left out";

// The tables that wait for their step's positions.
struct IonTables {
  std::optional<std::vector<double>> electrons;
  std::array<std::optional<std::vector<double>>, 3> moments;  // a collinear run prints only the first
  int ionicStep = 0;         // of the electronic iterations they were printed in ("Iteration 3(  5)"); 0 before any
  unsigned momentsRead = 0;  // of the last set of moments: a bit for each of x, y and z
};

constexpr std::size_t kMostCountsPrinted = 10;  // of "ions per type"

class OutcarParser {
 public:
  OutcarParser(ReaderContext& context, TextFileReader& lines, std::vector<int> counts)
      : context_{context}, record_{context.record}, lines_{lines}, counts_{std::move(counts)} {}

  VaspRun Read() {
    while (ReadWholeLine(lines_)) {
      // Most lines are rows of numbers, and no heading begins like one.
      const std::string_view line = Trim(lines_.Line());
      if (line.empty()) continue;
      if (IsDigit(line[0])) {
        CheckStrayModeLine(line);
        continue;
      }
      if (line[0] == '-') {
        if (line.starts_with("-----") && Contains(line, "Iteration")) ReadIterationRule(line);
      } else if (!ReadStepLine(line) && !ReadElectronicLine(line) && record_.steps.empty()) {
        ReadHeaderLine(line);
      }
    }
    Finish();
    return std::move(run_);
  }

 private:
  static std::string SingleSpaced(std::string_view text) {
    std::string out;
    for (const std::string_view word : SplitWords(text)) out += (out.empty() ? "" : " ") + std::string{word};
    return out;
  }

  // "----- Iteration    3(  12)  -----": the ionic step and its electronic iteration. A run of more ionic steps than
  // the field holds prints stars there, and the first electronic iteration begins the next step. The linear response
  // of an NMR run iterates outside the ionic steps: "Iteration (   1)".
  void ReadIterationRule(std::string_view line) {
    stepBegun_ = true;
    const std::string_view numbers = Trim(After(line, "Iteration"));
    const std::string_view ionic = Trim(Before(numbers, "("));
    if (!ionic.empty() && ionic.find_first_not_of('*') == std::string_view::npos) {
      if (RequireInt(lines_, Trim(Before(After(numbers, "("), ")")), "The electronic iteration of an iteration") == 1)
        ++ionicStep_;
      return;
    }
    ionicStep_ = ionic.empty() ? 0 : RequireInt(lines_, ionic, "The ionic step of an iteration");
  }

  int IonCount() const { return std::accumulate(counts_.begin(), counts_.end(), 0); }

  // The number after "key =" in the line read last, of which `line` is a part.
  int IntAfter(std::string_view line, std::string_view key) const {
    return LineNumbers{lines_, After(After(line, key), "="), {}}.Int(key);
  }

  void ReadHeaderLine(std::string_view line) {
    if (line.starts_with("POTCAR:")) {
      // "POTCAR: PAW_PBE Fe_pv 06Sep2000"; the list is printed twice, and the first one counts.
      const std::vector<std::string_view> words = SplitWords(line);
      const bool hasFamily = words.size() > 2 && IsLetter(words[2][0]);
      symbols_.push_back(SymbolOfPotential(words.size() > 1 ? words[hasFamily ? 2 : 1] : ""));
      potentialLines_.push_back(SingleSpaced(After(line, "POTCAR:")));
      // The list comes as lines one under the other; each header's line stands alone.
      const std::int64_t here = lines_.GetLineNumber();
      if (listLines_ == potentialLines_.size() - 1 && (listLines_ == 0 || lastPotentialLine_ == here - 1)) ++listLines_;
      lastPotentialLine_ = here;
    } else if (line.starts_with("ions per type")) {
      ReadCounts(After(line, "="));
    } else if (line.starts_with("POMASS") && Contains(line, "; ZVAL")) {
      VaspSpecies& potential = potentials_.emplace_back();
      ReadMassAndValence(line, potential);
      // "POMASS =  207.200; ZVAL   =    4.000    mass and valenz"
      if (!potential.mass) lines_.Fail(NumberRefusal("POMASS", Before(After(line, "="), ";")));
      if (!potential.valence) lines_.Fail(NumberRefusal("ZVAL", Tokens{After(After(line, ";"), "=")}.Peek()));
    } else if (line.starts_with("TITEL")) {
      ++potentialTitles_;
      titles_.push_back(SingleSpaced(After(line, "=")));
    } else if (line.starts_with("POMASS") || line.starts_with("ZVAL")) {
      std::vector<double>& values = line[0] == 'P' ? summaryMasses_ : summaryValences_;
      values = SummaryValues(After(line, "="));
      // Without the potentials' own lines the summary is all there is: a value lost would give an ion the
      // program's mass, or another kind's.
      if (potentials_.empty() && (values.empty() || (!counts_.empty() && values.size() != counts_.size()))) {
        lines_.Fail(Sprintf("The %s line does not give a number for each of the %d kinds of ions", Before(line, " "),
                            counts_.size()));
      }
    } else if (line == "Mass of Ions in am" || line == "Ionic Valenz") {
      const std::string_view key = line[0] == 'M' ? "POMASS" : "ZVAL";
      const TextFileReader::Position heading = lines_.Tell();
      if (potentials_.empty() && (!lines_.ReadNextLine() || !Trim(lines_.Line()).starts_with(key)))
        lines_.Fail(Sprintf("The line %s does not follow \"%s\"", key, line));
      lines_.Seek(heading);
    } else if (line.starts_with("ISPIN") && Contains(line, "spin polarized")) {
      // "ISPIN  =      2    spin polarized calculation?"
      spinPolarised_ = IntAfter(line, "ISPIN") == 2;
    } else if (line.starts_with("LNONCOLLINEAR")) {
      noncollinear_ = Tokens{After(line, "=")}.Peek() == "T";
    } else if (line.starts_with("NWRITE") && !nwrite_) {
      // "NWRITE =      0    write-flag & timer": how much of each step is printed.
      nwrite_ = IntAfter(line, "NWRITE");
    } else if (line.starts_with("position of ions in cartesian coordinates") && !startPositions_) {
      ReadStartPositions();
    } else if (Contains(line, "NKPTS")) {
      kPointCount_ = IntAfter(line, "NKPTS");
      if (Contains(line, "NBANDS")) bandCount_ = IntAfter(line, "NBANDS");
      for (auto& points : eigenvalues_) points.clear();
    }
  }

  void ReadCounts(std::string_view text) {
    counts_.clear();
    tables_ = {};  // they were sized by other counts
    bornCharges_.reset();
    std::int64_t total = 0;
    for (LineNumbers numbers{lines_, text, {}}; !numbers.AtEnd();) {
      const int count = counts_.emplace_back(numbers.Int("An atom count"));
      if (count < 0) lines_.Fail("An atom count is negative");
      total += count;
    }
    if (total > std::int64_t(lines_.Size())) lines_.Fail("The file is too short for its atoms");
    // Each potential prints its mass and valence once, in the order of the kinds of ions, below its title.
    // VASP 6 prints the counts of ten kinds at most: those of the others are not in the file.
    if (counts_.size() == kMostCountsPrinted && potentials_.size() > kMostCountsPrinted) {
      lines_.Fail(Sprintf("The line \"ions per type\" gives the counts of the first %d of the %d kinds of ions (POTCAR), "
                          "as VASP prints no more: the kinds of the other ions are not in the file; open the run's "
                          "vasprun.xml or CONTCAR instead",
                          counts_.size(), potentials_.size()));
    }
    if ((!potentials_.empty() && potentials_.size() != counts_.size()) || potentials_.size() < potentialTitles_) {
      lines_.Fail(Sprintf("The file gives the mass and valence (POMASS, ZVAL) of %d potentials, for %d kinds of ions",
                          potentials_.size(), counts_.size()));
    }
    // The list of potentials ("POTCAR: ...") comes before their headers, each of which begins with its line again and
    // has its title: a line of the list lost or given twice would give the kinds of ions other elements.
    if (!titles_.empty()) {
      const std::vector<std::string> twice = [&] {
        std::vector<std::string> both = titles_;
        both.insert(both.end(), titles_.begin(), titles_.end());
        return both;
      }();
      if (potentialLines_ != twice)
        lines_.Fail(Sprintf("The list of potentials (\"POTCAR:\") does not fit the titles of their %d headers (TITEL)",
                            titles_.size()));
    } else if (listLines_ < potentialLines_.size()) {
      // Without the titles, the headers' own lines give the list again: the list is the first half. An OUTCAR cut
      // down to its lines of note may have the first header's line right under the list's last.
      const std::size_t half = potentialLines_.size() / 2;
      const auto list = std::span{potentialLines_}.first(half), headers = std::span{potentialLines_}.subspan(half);
      if (potentialLines_.size() % 2 != 0 || !std::ranges::equal(list, headers))
        lines_.Fail(Sprintf("The list of %d potentials (\"POTCAR:\") does not fit the %d headers after it", listLines_,
                            potentialLines_.size() - listLines_));
    }
    // Without their masses and titles, the list names the kinds of ions: one kind's lines all lost, in the list and at
    // its header, would give its ions the element of another kind's. The list is the lines one under the other, the
    // last of which may be the first header's line (an OUTCAR cut down to its lines of note).
    if (potentials_.empty() && titles_.empty() && listLines_ > 0) {
      const bool headerUnder = listLines_ > 1 && potentialLines_[listLines_ - 1] == potentialLines_[0];
      if (counts_.size() != listLines_ && !(headerUnder && counts_.size() == listLines_ - 1))
        lines_.Fail(Sprintf("The list of potentials (\"POTCAR:\") names %d kinds of ions, for the %d that \"ions per "
                            "type\" counts",
                            headerUnder ? listLines_ - 1 : listLines_, counts_.size()));
    }
  }

  // Six columns each, which run together from 100 on.
  static std::vector<double> SummaryValues(std::string_view text) {
    constexpr std::size_t kWidth = 6;
    std::vector<double> values;
    for (; !IsBlank(text); text.remove_suffix(std::min(kWidth, text.size()))) {
      const std::optional<double> value = ParseDouble(text.substr(text.size() - std::min(kWidth, text.size())));
      if (!value) return {};
      values.insert(values.begin(), *value);
    }
    return values;
  }

  std::vector<VaspSpecies> Species() const {
    std::vector<VaspSpecies> species;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
      VaspSpecies& one = species.emplace_back(i < potentials_.size() ? potentials_[i] : VaspSpecies{});
      one.symbol = symbols_[i];
      if (!one.mass && summaryMasses_.size() == counts_.size()) one.mass = summaryMasses_[i];
      if (!one.valence && summaryValences_.size() == counts_.size()) one.valence = summaryValences_[i];
    }
    return species;
  }

  bool ReadStepLine(std::string_view line) {
    if (line.starts_with("direct lattice vectors")) {
      cellAwaited_ = false;
      ReadLattice();
    } else if (line.starts_with("VOLUME and BASIS-vectors are now")) {
      // Each step's cell follows, under "direct lattice vectors".
      cellAwaited_ = true;
    } else if (line.starts_with("POSITION") && Contains(line, "TOTAL-FORCE")) {
      if (std::exchange(cellAwaited_, false) && !std::exchange(lostCellSaid_, true))
        context_.Note(Sprintf("The cell of step %d is lost (no \"direct lattice vectors\" under \"VOLUME and "
                              "BASIS-vectors are now\"): the cell printed before it is shown",
                              record_.NumberOfSteps() + 1),
                      lines_.GetLineNumber());
      ReadPositions(line);
    } else if (line.starts_with("FREE ENERGIE OF THE ION-ELECTRON SYSTEM") ||
               line.starts_with("ML FREE ENERGIE OF THE ION-ELECTRON SYSTEM")) {
      // A rule, then the step's energy ("free  energy ML TOTEN" in a step of the machine-learned force field): a step
      // that lost that line is kept without one, and says so.
      const TextFileReader::Position heading = lines_.Tell();
      const std::int64_t headingLine = lines_.GetLineNumber();
      if (lines_.ReadNextLine() && lines_.ReadNextLine()) {
        const std::string_view energy = Trim(lines_.Line());
        if (!energy.starts_with("free  energy") || !Contains(energy, "TOTEN")) {
          stepEnergyLost_ = true;
          context_.NoteOnce(
              "The energy (TOTEN) does not follow \"FREE ENERGIE OF THE ION-ELECTRON SYSTEM\": its step "
              "is kept without an energy",
              headingLine);
        }
      }
      lines_.Seek(heading);
    } else if (line.starts_with("FORCES acting on ions")) {
      forcesHeading_ = lines_.GetLineNumber();
    } else if (line.starts_with("free  energy") && Contains(line, "TOTEN")) {
      TakeEnergy(LineNumbers{lines_, After(line, "="), {}}.Double("The energy"));
    } else if (line == "total charge") {
      ReadIonTable(tables_.electrons, line);
    } else if (line == "magnetization (x)" || line == "magnetization (y)" || line == "magnetization (z)") {
      // A noncollinear run prints the three one under the other, x first: a table that its set holds already begins
      // the next set, whose x is lost.
      const int axis = line[line.size() - 2] - 'x';
      if (axis == 0 || (tables_.momentsRead & (1u << axis))) tables_.momentsRead = 0;
      if (ReadIonTable(tables_.moments[axis], line)) tables_.momentsRead |= 1u << axis;
    } else if (line.starts_with("Timestep:")) {
      record_.mdTimeStep = LineNumbers{lines_, line, {}}.Skip().Double("The time step");
    } else if (line.starts_with("General timing and accounting")) {
      finished_ = true;
      finishedLine_ = lines_.GetLineNumber();
    } else {
      return false;
    }
    return true;
  }

  bool ReadElectronicLine(std::string_view line) {
    if (line.starts_with("k-point ")) {
      if (Contains(line, ":") && !Contains(line, "plane")) ReadKPoint();
    } else if (line.starts_with("spin component")) {
      spin_ = line.ends_with('2') ? 1 : 0;
    } else if (line.starts_with("E-fermi")) {
      run_.fermiEnergy = LineNumbers{lines_, After(line, ":"), {}}.Double("The Fermi energy");
      spin_ = 0;
    } else if (line.starts_with("Found") && Contains(line, "irreducible k-points")) {
      run_.irreducibleKPoints = ReadIrreducibleKPoints(lines_);
    } else if (line.starts_with("The") && Contains(line, "point symmetry")) {
      record_.pointGroupName = ToUtf8(Before(Tokens{After(line, "point symmetry")}.Next(), "."));
    } else if (line.starts_with("BORN EFFECTIVE CHARGES")) {
      const bool withoutLocalFields = Contains(line, "excluding");
      const std::int64_t heading = lines_.GetLineNumber();
      auto tensors = ReadBornCharges(lines_, IonCount());
      if (!tensors) context_.NoteOnce(kBornChargesLost, heading);
      if (tensors && !(withoutLocalFields && bornCharges_)) bornCharges_ = std::move(tensors);
    } else if (line.starts_with("LEPSILON=")) {
      // "LEPSILON=     T    determine dielectric tensor": such a run prints the Born effective charges at its end.
      asksBornCharges_ = Tokens{After(line, "=")}.Next() == "T";
    } else if (line.starts_with(kDividedModesHeading)) {
      modesDivided_ = true;
    } else if (line.starts_with(kModesHeading)) {
      ReadModes();
    } else {
      return false;
    }
    return true;
  }

  // The modes come once, and (with NWRITE = 3) again under "Eigenvectors after division by SQRT(mass)", which are
  // not taken: a second table without that line between them has lost it.
  void ReadModes() {
    modesHeadingRead_ = true;
    if (modesDivided_ || record_.atoms.empty()) return;
    if (modesRead_) {
      modesDivided_ = true;
      context_.Note(Sprintf("A second table of modes follows the first without \"%s\" between them: it is taken for "
                            "the modes divided by the root of the mass, and left out",
                            kDividedModesHeading),
                    lines_.GetLineNumber());
      return;
    }
    OutcarModes modes = ReadOutcarVibrations(lines_, record_);
    // A table of all 3N modes that ends on another line has lost only its closing rule: nothing is left out.
    if (modes.strayLine && modes.set.modes.size() != 3 * record_.atoms.size()) {
      modesSaid_ = true;
      context_.Note(
          Sprintf("The table of modes does not read whole: a line of it is lost or given twice, and %s",
                  modes.set.modes.empty() ? std::string{"the modes are left out"}
                                          : Sprintf("the modes after mode %d are left out", modes.set.modes.size())),
          *modes.strayLine);
    }
    modesRead_ = !modes.set.modes.empty();
    if (modesRead_) record_.vibrations.push_back(std::move(modes.set));
  }

  // The line of a mode before any heading of the modes: the heading is lost.
  void CheckStrayModeLine(std::string_view line) {
    if (modesHeadingRead_ || modesSaid_ || !IsModeHeading(line) || !Contains(line, "THz")) return;
    modesSaid_ = true;
    context_.Note(Sprintf("A mode's line (\"f  =\") comes before any heading \"%s\": the heading is lost, and the "
                          "modes are left out",
                          kModesHeading),
                  lines_.GetLineNumber());
  }

  // Only the first listing of the run is kept.
  void ReadKPoint() {
    if (!run_.fermiEnergy || std::ssize(eigenvalues_[spin_]) >= kPointCount_) return;
    std::vector<double> energies = ReadEigenvalues(lines_, bandCount_);
    if (std::ssize(energies) == bandCount_) eigenvalues_[spin_].push_back(std::move(energies));
  }

  void ReadLattice() {
    Matrix3 direct, reciprocal;
    for (int i = 0; i < 3; ++i) {
      if (!ReadWholeLine(lines_)) return;
      // Columns 13 wide with nine decimals run together from 100 angstrom on. Each is one number: a column that ran
      // into its neighbour without one is refused, as split elsewhere it would give the cell other numbers.
      const std::string_view line = lines_.Line();
      const bool inColumns = line.size() > 32 && line[6] == '.' && line[19] == '.' && line[32] == '.';
      std::string_view rest = line;
      if (inColumns) {
        for (int x = 0; x < 3; ++x) {
          const std::string_view column = x == 0 ? line.substr(0, 16) : line.substr(3 + 13 * x, 13);
          direct[i][x] = RequireDouble(lines_, Trim(column), "A column of a lattice vector");
        }
        rest = line.substr(std::min(line.size(), std::size_t{42}));
      }
      LineNumbers numbers{lines_, rest, {}};
      if (!inColumns) direct[i] = numbers.Vector("A lattice vector");
      if (!numbers.AtEnd()) reciprocal[i] = numbers.Vector("A reciprocal lattice vector");
    }
    lattice_ = direct;
    run_.reciprocalVectors = reciprocal;
  }

  // The header's "position of ions in cartesian coordinates  (Angst):", one row an ion: the start of the run, which
  // stands for its only geometry where a single point prints no table of positions and forces.
  void ReadStartPositions() {
    std::vector<Vector3> positions;
    for (int i = 0; i < IonCount(); ++i) {
      if (!ReadWholeLine(lines_)) return;
      positions.push_back(LineNumbers{lines_, lines_.Line(), {}}.Vector("A position of an ion"));
    }
    // A row given twice would move each ion after it, and pass the last over; a blank line ends the rows.
    if (ReadWholeLine(lines_)) {
      if (Tokens{lines_.Line()}.TryVector()) lines_.Fail("There are more positions than ions");
      lines_.Unread();
    }
    startPositions_ = std::move(positions);
  }

  // A finished run of one energy and no table of positions ("POSITION ... TOTAL-FORCE"), as a single point may be
  // printed: its geometry is the one it started from.
  bool AddStartAsStep() {
    if (!finished_ || !earlyEnergy_ || lostPositionsSaid_ || stepsWithoutPositions_ > 0 || !startPositions_ ||
        !lattice_ || std::ssize(*startPositions_) != IonCount() || IonCount() == 0 || symbols_.size() < counts_.size())
      return false;
    sites_ = SitesOfSpecies(context_, Species(), counts_);
    for (std::size_t i = 0; i < sites_.size(); ++i) sites_[i].position = (*startPositions_)[i];
    context_.AddStep(sites_, lattice_);
    ApplySpecies(record_, Species(), counts_);
    ApplyTables(true);
    StoreEnergy(*std::exchange(earlyEnergy_, std::nullopt));
    // A run that computed forces prints them again beside the positions, under a heading that is lost.
    if (forcesHeading_)
      context_.Note(
          "The forces printed here are followed by no table of positions and forces (\"POSITION ... "
          "TOTAL-FORCE\" is lost): the start of the run is shown, without its forces",
          *forcesHeading_);
    return true;
  }

  static bool SkipsWords(Tokens& tokens, int count) {
    for (int i = 0; i < count; ++i)
      if (tokens.Next().empty()) return false;
    return true;
  }

  // `heading`: "POSITION  TOTAL-FORCE (eV/Angst)"; a vdW run of some VASP 5 builds adds a third column of vectors,
  // "FORCE-w/o vdW (eV/Angst)", the force without the vdW term, which is not kept: three numbers, which may run
  // together, or three words (it may be printed as NaN).
  void ReadPositions(std::string_view heading) {
    const bool withoutVdw = Contains(heading, "FORCE-w/o vdW");
    stepBegun_ = true;
    if (!lattice_ || IonCount() == 0 || symbols_.size() < counts_.size() || !ReadWholeLine(lines_)) return;
    if (sites_.empty()) sites_ = SitesOfSpecies(context_, Species(), counts_);
    std::vector<std::optional<Vector3>> forces;
    for (AtomSite& site : sites_) {
      if (!ReadWholeLine(lines_)) return;
      // "x y z fx fy fz"; a force that overflowed its column is printed as stars.
      Tokens tokens{lines_.Line()};
      const std::optional<Vector3> position = tokens.TryVector();
      const bool hasForce = !tokens.AtEnd();
      forces.push_back(tokens.TryVector());
      if (!position || !hasForce || (withoutVdw && !tokens.TryVector() && !SkipsWords(tokens, 3)) || !tokens.AtEnd()) {
        lines_.Fail(Sprintf("The position and force%s of an ion are not %s numbers: \"%s\"",
                            withoutVdw ? "s (with and without vdW)" : "", withoutVdw ? "nine" : "six",
                            ToUtf8(Trim(lines_.Line()))));
      }
      site.position = *position;
    }
    if (ReadWholeLine(lines_) && !Contains(lines_.Line(), "-------")) lines_.Fail("There are more positions than ions");

    context_.AddStep(sites_, lattice_);
    if (record_.NumberOfSteps() == 1) ApplySpecies(record_, Species(), counts_);
    for (int i = 0; i < std::ssize(forces); ++i) {
      if (forces[i]) record_.atoms[i].forces.Set(record_.Frame(), *forces[i]);
    }
    ApplyTables(true);
    stepBegun_ = stepHasEnergy_ = stepEnergyLost_ = false;
    // An energy of another ionic step belongs to one whose positions are not printed.
    if (earlyEnergy_ && earlyEnergyStep_ != ionicStep_) PassStepWithoutPositions();
    if (earlyEnergy_ && ionicStep_ != 0) energiesComeEarly_ = true;
    positionsStep_ = ionicStep_;
    if (earlyEnergy_) StoreEnergy(*std::exchange(earlyEnergy_, std::nullopt));
  }

  void TakeEnergy(std::optional<double> energy) {
    if (ionicStep_ != 0) return TakeEnergyOfIonicStep(energy);
    if (record_.steps.empty()) energiesComeEarly_ = true;
    // Each step gives one energy: a second before the next positions means that a step lost its heading
    // "POSITION ... TOTAL-FORCE", which a cell whose one ion prints no tables would not tell otherwise.
    if (energiesComeEarly_ ? earlyEnergy_.has_value() : stepHasEnergy_) SaySecondEnergy();
    if (energiesComeEarly_) {
      earlyEnergy_ = energy;
    } else if (energy && !stepHasEnergy_) {
      StoreEnergy(*energy);
    }
  }

  void SaySecondEnergy() {
    if (!std::exchange(lostPositionsSaid_, true))
      context_.Note(Sprintf("A second energy (TOTEN) follows step %d: the positions of a step are lost, and it is "
                            "left out",
                            record_.NumberOfSteps()),
                    lines_.GetLineNumber());
  }

  // With the iterations' rules each energy goes to the positions of its own ionic step, which VASP 4 prints after
  // the energy and later versions before it; an energy whose step prints no positions waits, and goes to no step.
  void TakeEnergyOfIonicStep(std::optional<double> energy) {
    const bool ofLastPositions = !record_.steps.empty() && positionsStep_ == ionicStep_;
    if ((ofLastPositions && stepHasEnergy_) || (earlyEnergy_ && earlyEnergyStep_ == ionicStep_))
      return SaySecondEnergy();
    if (ofLastPositions) {
      if (energy) StoreEnergy(*energy);
      return;
    }
    if (earlyEnergy_) PassStepWithoutPositions();
    earlyEnergy_ = energy;
    earlyEnergyStep_ = ionicStep_;
    earlyEnergyLine_ = lines_.GetLineNumber();
  }

  // The waiting energy's step printed no positions. NWRITE 0 and 1 print those of a dynamics run's first and last
  // steps only, which is no damage; with more, its heading "POSITION ... TOTAL-FORCE" is lost.
  // `last`: the finished run's last step, whose positions NWRITE 0 and 1 print as they print the first's.
  void PassStepWithoutPositions(bool last = false) {
    earlyEnergy_.reset();
    if (nwrite_ && *nwrite_ < 2 && earlyEnergyStep_ != 1 && !last) {
      ++stepsWithoutPositions_;
    } else if (!std::exchange(lostPositionsSaid_, true)) {
      context_.Note(Sprintf("Ionic step %d has an energy (TOTEN) but no positions: \"POSITION ... TOTAL-FORCE\" is "
                            "lost, and the step is left out",
                            earlyEnergyStep_),
                    earlyEnergyLine_);
    }
  }

  void StoreEnergy(double energy) {
    record_.CurrentStep().energy1 = energy;
    record_.values.hasEnergy1 = stepHasEnergy_ = true;
    record_.values.energy1Name = "E(tot)";
  }

  // A table without rows (a run that stopped on an error prints one, and so does a file that lost the row of its
  // one ion) leaves its step without those values, which is said once.
  // True when a table with rows is read.
  bool ReadIonTable(std::optional<std::vector<double>>& table, std::string_view heading) {
    const std::string name{heading};
    std::optional<std::vector<double>> totals = ReadTotalsPerIon(lines_, IonCount());
    if (totals && totals->empty()) {
      if (!std::exchange(emptyTableSaid_, true))
        context_.Note(Sprintf("A table of %s has no rows; its step is shown without it", name), lines_.GetLineNumber());
      return false;
    }
    // One table of each kind comes before each step's positions: a second means that a step's positions are lost.
    // A noncollinear run also prints them inside the electronic iterations, so a table of the same ionic step
    // replaces the one before.
    const bool sameStep = ionicStep_ != 0 && tables_.ionicStep == ionicStep_;
    if (totals && table && !sameStep && !std::exchange(lostPositionsSaid_, true))
      context_.Note(
          Sprintf("A second table of %s follows step %d: the positions of a step are lost, and it is left out", name,
                  record_.NumberOfSteps()),
          lines_.GetLineNumber());
    if (!totals) return false;
    table = std::move(totals);
    tables_.ionicStep = ionicStep_;
    return true;
  }

  // A noncollinear run's moments are whole with all three tables of the last set; without one, the moments of its
  // direction would be 0. The set is left out, and that is said once.
  bool MomentsWhole(const IonTables& tables, bool ofStep) {
    noncollinear_ |= tables.momentsRead > 1;
    if (!noncollinear_ || tables.momentsRead == 0 || tables.momentsRead == 0b111) return true;
    if (!emptyTableSaid_ && !std::exchange(partialMomentsSaid_, true)) {
      std::string lost;
      for (int axis = 0; axis < 3; ++axis)
        if (!(tables.momentsRead & (1u << axis))) lost += Sprintf("%s(%c)", lost.empty() ? "" : ", ", 'x' + axis);
      context_.Note(
          Sprintf("The table of magnetization %s is lost (its heading or its line \"# of ion\"): %s", lost,
                  ofStep ? Sprintf("step %d is shown without the moments printed before its positions",
                                   record_.NumberOfSteps())
                         : std::string{"the last step is shown with the moments printed before its positions"}),
          ofStep ? lines_.GetLineNumber() : finishedLine_);
    }
    return false;
  }

  // VASP prints the same tables before every step's positions: a step without one that the first gives (or with one
  // that the first lacks) has lost a heading, and shows another's values or none. `given`: a table of charges, of
  // moments.
  void CheckTablesLikeTheFirst(std::pair<bool, bool> given) {
    if (!tablesOfFirstStep_) {
      tablesOfFirstStep_ = given;
      return;
    }
    if (given == *tablesOfFirstStep_ || emptyTableSaid_ || std::exchange(unlikeTablesSaid_, true)) return;
    const bool charges = given.first != tablesOfFirstStep_->first;
    const bool first = charges ? tablesOfFirstStep_->first : tablesOfFirstStep_->second;
    context_.Note(Sprintf("Step %d has %s table of %s where the first step has %s: a heading is lost, and the steps "
                          "without the table are shown without its values",
                          record_.NumberOfSteps(), first ? "no" : "a", charges ? "total charge" : "magnetization",
                          first ? "one" : "none"),
                  lines_.GetLineNumber());
  }

  // A finished run prints its tables once more after its last step, as each step gives them: one heading of those
  // lost would leave the last step with the values printed before its positions, or without them. A run that
  // prints each step's energy before its positions, as VASP 4 does, is not checked.
  void CheckFinalTables() {
    const std::pair given{tables_.electrons.has_value(), tables_.moments[0].has_value()};
    if (!tablesOfFirstStep_ || energiesComeEarly_ || given == *tablesOfFirstStep_ || emptyTableSaid_ ||
        unlikeTablesSaid_)
      return;
    const bool charges = given.first != tablesOfFirstStep_->first;
    const bool first = charges ? tablesOfFirstStep_->first : tablesOfFirstStep_->second;
    context_.Note(Sprintf("The end of the run has %s table of %s where the first step has %s: a heading is lost, and "
                          "%s",
                          first ? "no" : "a", charges ? "total charge" : "magnetization", first ? "one" : "none",
                          first ? "the last step is shown with the values printed before its positions"
                                : "the steps before the end are shown without its values"),
                  finishedLine_);
  }

  // A spin-polarised run (ISPIN = 2) prints the magnetization under each table of total charge: a set with one of them
  // alone lost the other's heading in every step, which the first step's tables cannot tell.
  void CheckTablesPaired(const IonTables& tables, bool ofStep) {
    const bool charges = tables.electrons.has_value(), moments = tables.momentsRead != 0;
    if (!spinPolarised_ || charges == moments || emptyTableSaid_ || unlikeTablesSaid_ ||
        std::exchange(unpairedTablesSaid_, true))
      return;
    context_.Note(Sprintf("The table of %s is lost (its heading or its line \"# of ion\"), which a spin-polarised "
                          "run (ISPIN = 2) prints with each table of %s: %s shown without it",
                          charges ? "magnetization" : "total charge", charges ? "total charge" : "magnetization",
                          ofStep ? Sprintf("step %d is", record_.NumberOfSteps()) : std::string{"the run is"}),
                  ofStep ? lines_.GetLineNumber() : finishedLine_);
  }

  // `ofStep`: the tables before a step's positions; else those that a finished run prints after its last step.
  void ApplyTables(bool ofStep) {
    IonTables tables = std::exchange(tables_, {});
    if (ofStep) CheckTablesLikeTheFirst({tables.electrons.has_value(), tables.moments[0].has_value()});
    CheckTablesPaired(tables, ofStep);
    if (!MomentsWhole(tables, ofStep)) tables.moments = {};
    const auto& [x, y, z] = tables.moments;
    for (int i = 0; i < record_.atoms.size(); ++i) {
      AtomRecord& atom = record_.atoms[i];
      if (tables.electrons) {
        const double valence = atom.coreCharge != 0 ? atom.coreCharge : ValenceElectronsOfZ(atom.element, true);
        atom.SetCharge(record_.Frame(), valence - tables.electrons->at(i));
      }
      if (x) {
        const Vector3 moment = y && z ? Vector3{x->at(i), y->at(i), z->at(i)} : Vector3{0, 0, x->at(i)};
        atom.SetValue(AtomValue::Magmom2, record_.Frame(), y && z ? moment.Length() : moment.z);
        atom.SetMomentArrow(record_.Frame(), moment);
      }
    }
    record_.values.hasMagmom2 |= x.has_value();
    if (tables.electrons) {
      record_.values.hasCharge1 = true;
      record_.values.charge1Name = "VASP total charge";
    }
  }

  // A property of the whole run, so every step shows it.
  void ApplyBornCharges() {
    ValueInfo& values = record_.values;
    for (int i = 0; i < record_.atoms.size(); ++i) {
      AtomRecord& atom = record_.atoms[i];
      atom.MutableExtras().bornCharge = bornCharges_->at(i);
      for (int frame = 0; frame < record_.NumberOfSteps(); ++frame) {
        if (!values.hasCharge1) atom.SetCharge(frame, atom.Extras().bornCharge->Trace() / 3);
        atom.SetValue(AtomValue::Charge2, frame, atom.Extras().bornCharge->Trace() / 3);
      }
    }
    values.charge2Name = "BORN Charge";
    if (!values.hasCharge1) values.charge1Name = values.charge2Name;
    values.hasCharge1 = values.hasCharge2 = true;
  }

  void Finish() {
    if (!finished_ && !record_.steps.empty() && !stepHasEnergy_ && !stepEnergyLost_) {
      record_.TruncateSteps(record_.NumberOfSteps() - 1);
      stepBegun_ = true;
    }
    // The start stands for a run that printed no positions, and its tables are those of the end.
    const bool startAsStep = record_.steps.empty();
    if (startAsStep && !AddStartAsStep()) throw NoCoordinatesError(context_.file, "OUTCAR", "not one written yet?");
    if (finished_ && earlyEnergy_) PassStepWithoutPositions(true);
    // Cut inside a later step, the waiting energy's step printed no positions all the same.
    if (!finished_ && earlyEnergy_ && earlyEnergyStep_ != 0 && ionicStep_ > earlyEnergyStep_) PassStepWithoutPositions();
    if (stepsWithoutPositions_ > 0)
      context_.AddInfo(
          Sprintf("Ionic steps without positions (NWRITE = %d), not shown: %d", *nwrite_, stepsWithoutPositions_));
    if (finished_ && !startAsStep) CheckFinalTables();
    if (finished_ || !stepBegun_) ApplyTables(false);
    if (!finished_)
      context_.NoteCutOff(stepBegun_ ? Sprintf("step %d", record_.NumberOfSteps() + 1) : "the rest of the run");
    if (bornCharges_) ApplyBornCharges();
    if (finished_ && asksBornCharges_ && !bornCharges_ && !context_.WasNoted(kBornChargesLost))
      context_.Note(
          "The run computed the dielectric response (LEPSILON = T), but no table of Born effective charges "
          "is read: its heading is lost, and the atoms are shown without them");
    if (run_.fermiEnergy) run_.fermiBands = SelectFermiBands(eigenvalues_, *run_.fermiEnergy);
  }

  ReaderContext& context_;
  molData& record_;
  TextFileReader& lines_;
  VaspRun run_;

  std::vector<int> counts_;
  std::vector<std::string> symbols_;
  std::vector<VaspSpecies> potentials_;
  std::vector<double> summaryMasses_, summaryValences_;
  std::size_t potentialTitles_ = 0;                   // TITEL lines of the potentials' headers
  std::vector<std::string> titles_, potentialLines_;  // their words, and those of the lines "POTCAR: ..."
  std::size_t listLines_ = 0;                         // the first of those, one under the other: the list
  std::int64_t lastPotentialLine_ = 0;
  std::vector<AtomSite> sites_;

  std::optional<Matrix3> lattice_;
  std::optional<std::vector<Vector3>> startPositions_;  // the header's, in angstrom
  std::optional<std::int64_t> forcesHeading_;           // the last "FORCES acting on ions"
  IonTables tables_;
  bool emptyTableSaid_ = false;
  bool noncollinear_ = false, partialMomentsSaid_ = false;
  bool spinPolarised_ = false, unpairedTablesSaid_ = false;  // ISPIN = 2
  std::optional<std::pair<bool, bool>> tablesOfFirstStep_;  // whether it gave a table of charges and of moments
  bool unlikeTablesSaid_ = false, lostPositionsSaid_ = false;
  bool cellAwaited_ = false, lostCellSaid_ = false;  // "VOLUME and BASIS-vectors are now" read, its cell not yet
  bool asksBornCharges_ = false;
  std::optional<double> earlyEnergy_;
  int earlyEnergyStep_ = 0;  // its ionic step
  std::int64_t earlyEnergyLine_ = 0;
  int positionsStep_ = 0;  // the ionic step of the positions read last
  std::optional<int> nwrite_;
  int stepsWithoutPositions_ = 0;  // that NWRITE does not print
  bool energiesComeEarly_ = false;
  bool stepBegun_ = false;  // the next one, whose positions are not yet read
  bool stepHasEnergy_ = false;
  bool stepEnergyLost_ = false;  // its heading read, the energy not
  int ionicStep_ = 0;            // of the last "Iteration" rule
  bool finished_ = false;
  std::int64_t finishedLine_ = 0;

  std::optional<std::vector<TensorRecord>> bornCharges_;
  bool modesHeadingRead_ = false, modesRead_ = false, modesSaid_ = false;
  bool modesDivided_ = false;  // "Eigenvectors after division by SQRT(mass)" read: the modes that follow are not taken
  Eigenvalues eigenvalues_;
  int spin_ = 0, kPointCount_ = 0, bandCount_ = 0;
};

std::vector<int> CountsOfPoscar(const Path& candidate, const Path& folder) {
  const Path path = IsUsableFile(candidate) ? candidate : folder / "POSCAR";
  if (!IsUsableFile(path)) {
    throw Error{
        Sprintf("Can not find 6 file %s\nnor the normal POSCAR one!\nExiting Now!\n", ToUtf8(candidate.string()))};
  }
  TextFileReader lines{path};
  return ParsePoscar(lines).counts;
}

// Tells an OUTCAR cut at the top, as some archives keep them, from a pointer file, whose lines name two files.
bool HasOutcarHeader(TextFileReader& lines) {
  constexpr int kHeaderLines = 1000;
  for (int i = 0; i < kHeaderLines && lines.ReadNextLine(); ++i) {
    if (IsOutcarHeaderLine(lines.Line())) return true;
  }
  return false;
}

}  // namespace

bool IsOutcarHeaderLine(std::string_view line) {
  const std::string_view text = Trim(line);
  return text.starts_with("POTCAR:") || text.starts_with("ions per type");
}

VaspRun ReadOutcarSteps(ReaderContext& context) {
  TextFileReader& lines = context.lines;
  const Path folder = context.file.parent_path();
  const std::string_view first = lines.RequireFilledLine("its first line");

  if (Contains(first, "vasp.")) {
    // Before version 4 the counts are not in the file.
    const std::string_view version = After(first, "vasp.");
    int major = 0;
    const bool isOld = ScanInt(version.data(), version.data() + version.size(), major) != version.data() && major < 4;
    return OutcarParser{context, lines,
                        isOld ? CountsOfPoscar(CompanionPath(context.file, "POSCAR"), folder) : std::vector<int>{}}
        .Read();
  }

  const TextFileReader::Position afterFirst = lines.Tell();
  lines.Rewind();
  if (HasOutcarHeader(lines)) {
    lines.Rewind();
    return OutcarParser{context, lines, {}}.Read();
  }
  lines.Seek(afterFirst);

  // A pointer file: its next two lines name the POSCAR and the OUTCAR. A line of several words names no file, and a
  // file of the kind is some other text whose first line names VASP (a Wannier90 input that VASP wrote, notes).
  const auto nameOf = [&](std::string_view what) {
    const std::string_view name = Trim(lines.Require(what));
    if (SplitWords(name).size() != 1) {
      lines.Fail(Sprintf("The first line names VASP, but the file is no OUTCAR (it has no \"POTCAR:\" or \"ions per "
                         "type\" line), nor a file whose next two lines name a POSCAR and an OUTCAR: \"%s\" names no "
                         "file.",
                         name));
    }
    return folder / name;
  };
  const Path poscar = nameOf("the name of the POSCAR");
  const Path outcar = nameOf("the name of the OUTCAR");
  std::vector<int> counts = CountsOfPoscar(poscar, folder);
  if (!IsUsableFile(outcar)) throw Error{Sprintf("Can not find 7 file %s!\nExiting Now!\n", ToUtf8(outcar.string()))};
  TextFileReader outcarLines{outcar};
  return OutcarParser{context, outcarLines, std::move(counts)}.Read();
}

void ReadOutcar(ReaderContext& context) {
  molData& record = context.record;
  VaspRun run = ReadOutcarSteps(context);
  ReadPhononCompanions(context, "%d Vibrations");
  if (record.atoms[0].Extras().bornCharge) ComputeInfraredIntensities(record);
  AddSpaceGroupLines(context);
  FinishVaspRecord(context, std::move(run));

  AddCountLines(context);
  if (record.values.hasCharge1) context.AddInfo(record.values.charge1Name);
  if (record.HasVibrations()) context.AddInfo(Sprintf("%d Vibrations found", record.vibrations.back().modes.size()));
  if (!record.pointGroupName.empty()) context.AddInfo("Symmetry: " + record.pointGroupName);
  ReadBaderCompanion(context);
  AddGridsOfFolder(context);
}

}  // namespace osprey
