// PWSCF text output: the geometry of the last total energy, that energy, and the last bands printed.
//
//      lattice parameter (alat)  =      10.2000  a.u.
//      crystal axes: (cart. coord. in units of alat)
//                a(1) = (  -0.500000   0.000000   0.500000 )
//      site n.     atom                  positions (alat units)
//          1           Si  tau(   1) = (   0.0000000   0.0000000   0.0000000  )
//      CELL_PARAMETERS (alat= 10.20000000)       and       ATOMIC_POSITIONS (crystal)     of relaxations
//   !    total energy              =     -15.79441848 Ry
//           k = 0.0000 0.0000 0.0000 (   113 PWs)   bands (ev):
//      the Fermi energy is     6.4756 ev   /   highest occupied, lowest unoccupied level (ev):     6.2539    6.8838
#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/espresso/espresso.h"
#include "readers/lobster/lobster.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

constexpr double kSameKPoint = 1e-4;  // in 2 pi / alat, as printed to four places

// Numbers in fixed-width fields may touch: "-0.1250 0.1250-0.1250", "-101.2345-100.5678". `text` is a part of the
// line read last.
std::vector<double> NumbersSplitAtSigns(const TextFileReader& lines, std::string_view text, std::string_view what) {
  std::string spaced;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool afterDigit = i > 0 && (IsDigit(text[i - 1]) || text[i - 1] == '.');
    if (c == '-' && afterDigit) spaced += ' ';
    spaced += c;
  }
  return LineNumbers{lines, spaced, {}}.Rest(what);
}

// A row of ATOMIC_POSITIONS as pw.x prints it: a species' label (a symbol, with a digit, a letter, "_" or "-" after
// it, of three characters at most), three coordinates with their decimals and, for a fixed atom, three flags.
bool IsPositionRow(std::string_view line) {
  Tokens words{line};
  const std::string_view label = words.Next();
  if (label.empty() || label.size() > 3 || !IsLetter(label[0]) ||
      !std::ranges::all_of(label, [](char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '-'; }))
    return false;
  for (int axis = 0; axis < 3; ++axis)
    if (!Contains(words.Peek(), ".") || !words.TryDouble()) return false;
  return IsPositionRowEnd(words.Rest());
}

// A card's heading, "ATOMIC_POSITIONS (crystal)", "CELL_PARAMETERS alat" or the word alone; not a message about
// it, as pw.x 6 prints one after reading an input without units: "ATOMIC_POSITIONS: units set to alat".
bool IsCardHeading(std::string_view line, std::string_view card) {
  const std::string_view text = Trim(line);
  return text.starts_with(card) &&
         (text.size() == card.size() || std::string_view{" \t({"}.find(text[card.size()]) != std::string_view::npos);
}

double NumberAfter(const TextFileReader& lines, std::string_view line, std::string_view key, std::string_view what) {
  return LineNumbers{lines, After(line, key), {}}.Double(what);
}

struct Geometry {
  std::optional<Matrix3> cell;  // angstrom
  std::vector<AtomSite> sites;  // Cartesian, or fractional
  bool fractional = false;
};

class PwscfOutput {
 public:
  explicit PwscfOutput(ReaderContext& context) : context_{context}, lines_{context.lines} {}

  void Read() {
    while (lines_.ReadNextLine()) {
      const std::string_view line = lines_.Line();
      if (Contains(line, "lattice parameter (alat)") || Contains(line, "lattice parameter (a_0)")) {
        ReadLatticeParameter(line);
        // Each calculation's header gives its lattice parameter, then its axes, then its sites.
        axesDue_ = true;
      } else if (axesDue_ && Contains(line, "celldm(1)=")) {
        TakeCelldm(line);
      } else if (Contains(line, "number of atoms/cell")) {
        atomCount_ = AtomCountOf(line);
      } else if (Contains(line, "crystal axes: (cart.")) {
        axesDue_ = false;
        sitesDue_ = true;
        ReadCrystalAxes();
      } else if (Contains(line, "site n.") && Contains(line, "atom") && Contains(line, "positions")) {
        sitesDue_ = false;
        if (std::exchange(axesDue_, false) && !std::exchange(axesLostSaid_, true))
          context_.Note(
              "The crystal axes of this calculation are lost (\"crystal axes: (cart. coord. in units of "
              "alat)\"); its sites take the cell printed before",
              lines_.GetLineNumber());
        ReadSites(Contains(line, "cryst. coord."));
      } else if (IsCardHeading(line, "CELL_PARAMETERS")) {
        ReadCellCard(line);
      } else if (IsCardHeading(line, "ATOMIC_POSITIONS")) {
        ReadPositionCard(line);
      } else if (Trim(line).starts_with("!") && Contains(line, "total energy")) {
        // Said at the end if this is the energy shown: a later card or header gives the next energy its own sites.
        energyLacksSites_ = std::exchange(sitesDue_, false) ? std::optional{lines_.GetLineNumber()} : std::nullopt;
        energy_ = NumberAfter(lines_, line, "=", "The total energy");
        geometryOfEnergy_ = current_;
        cycleHasEnergy_ = true;
      } else if (Contains(line, "convergence has been achieved")) {
        // The total energy is printed just before: without it, the energy and geometry of an earlier cycle would
        // be taken for the last.
        lastCycleLost_ = !cycleHasEnergy_;
        cycleHasEnergy_ = false;
      } else if (Contains(line, "number of k points=")) {
        kPointCount_ = NumberAfter(lines_, line, "=", "The number of k points");
      } else if (Contains(line, "End of self-consistent calculation") ||
                 Contains(line, "End of band structure calculation")) {
        ForgetBands();
      } else if (Trim(line).starts_with("Program PWSCF")) {  // "Program PWSCF v.6.7MaX starts on ...", or cut short
        ForgetRun();
      } else if (Contains(line, "SPIN UP")) {
        spinUp_ = true;
      } else if (Contains(line, "SPIN DOWN")) {
        spinDown_ = true;
        downPoint_ = 0;
      } else if (Contains(line, "bands (ev)") || Contains(line, "band energies")) {  // the latter of older versions
        ReadBandBlock(line);
      } else if (Contains(line, "JOB DONE.") || Contains(line, "Error in routine")) {
        // The closing line, or the box of an error that stopped the run: either way it has ended.
        isEnded_ = true;
      } else if (Trim(line).starts_with("new positions in")) {
        SkipDynamicsPositions();
      } else if (Contains(line, "new unit-cell volume")) {
        // A variable-cell step prints its volume, then its CELL_PARAMETERS and ATOMIC_POSITIONS cards.
        cellCardDue_ = true;
      } else if (IsPositionRow(line)) {
        // pw.x prints such rows only under the heading of their card, as many as the atoms: this one's card lost its
        // heading, or one of its rows is given twice. The geometry would be an earlier one, or lack an atom.
        lines_.Fail(
            "A row of ATOMIC_POSITIONS stands outside its card: the card's heading is lost, or a row is given twice");
      } else {
        ReadFermiEnergy(line);
      }
      context_.ReportProgress();
    }
    Finish();
  }

 private:
  // A count that no file can hold is refused before anything is read for it.
  int AtomCountOf(std::string_view line) const {
    constexpr double kMostAtoms = 1e7;
    const double count = NumberAfter(lines_, line, "=", "The number of atoms");
    if (!(count >= 1 && count <= kMostAtoms))
      lines_.Fail(Sprintf("\"%s\" is no number of atoms", std::string{Trim(line)}));
    return static_cast<int>(count);
  }

  void ReadLatticeParameter(std::string_view line) {
    LineNumbers words{lines_, After(line, "="), {}};
    alat_ = words.Double("The lattice parameter");
    alatInBohr_ = !words.AtEnd() && Contains(words.Word(), "a.u.");
    if (alatInBohr_) *alat_ *= kAngstromPerBohr;
  }

  // "celldm(1)=  4.703667  celldm(2)= ...", in bohr, after the lattice parameter, which is printed to four decimals
  // ("4.7037 a.u."): where the two agree to those, celldm(1) gives the axes' scale to six. A run after a variable-cell
  // one prints its axes in the first run's alat and celldm(1) of the new cell, which do not agree: its alat stays.
  void TakeCelldm(std::string_view line) {
    if (!alat_ || !alatInBohr_) return;
    const double celldm = NumberAfter(lines_, line, "celldm(1)=", "celldm(1)");
    constexpr double kHalfOfLastDecimal = 0.5e-4;
    const double printed = *alat_ / kAngstromPerBohr;
    if (std::abs(celldm - printed) <= kHalfOfLastDecimal * (1 + 1e-9)) alat_ = celldm * kAngstromPerBohr;
  }

  Vector3 VectorInParentheses(std::string_view what) {
    const std::string_view line = lines_.Require(what);
    const std::vector<double> numbers =
        NumbersSplitAtSigns(lines_, Before(After(After(line, "="), "("), ")"), "A coordinate of the vector");
    if (numbers.size() < 3) lines_.Fail(Sprintf("%s has fewer than three numbers", std::string{what}));
    return {numbers[0], numbers[1], numbers[2]};
  }

  void ReadCrystalAxes() {
    Matrix3 axes;
    const double alat = Alat();
    for (int row = 0; row < 3; ++row) axes[row] = VectorInParentheses("a crystal axis") * alat;
    current_.cell = axes;
  }

  void ReadSites(bool fractional) {
    std::vector<AtomSite> sites;
    while (lines_.ReadNextLine() && !IsBlank(lines_.Line())) {
      LineNumbers words{lines_};
      if (words.Words().TryInt() != static_cast<int>(sites.size()) + 1)
        lines_.Fail("A site does not begin with its number");
      const int element = context_.ElementOf(words.Word());
      const std::vector<double> x =
          NumbersSplitAtSigns(lines_, Before(After(After(lines_.Line(), "="), "("), ")"), "A coordinate");
      if (x.size() != 3) lines_.Fail("A site does not hold three coordinates");
      const Vector3 position{x[0], x[1], x[2]};
      sites.push_back({element, fractional ? position : position * Alat()});
    }
    if (atomCount_ > 0 && std::ssize(sites) != atomCount_)
      lines_.Fail(Sprintf("The output lists %d sites for its %d atoms", sites.size(), atomCount_));
    current_.sites = std::move(sites);
    current_.fractional = fractional;
  }

  // "(alat= 10.2)", "(angstrom)", "(bohr)" or "alat" as a word.
  double CardFactor(std::string_view line, bool& fractional) const {
    const std::string option = ToLower(
        line.substr(line.find_first_of(" ({") == std::string_view::npos ? line.size() : line.find_first_of(" ({")));
    fractional = Contains(option, "crystal");
    if (Contains(option, "angstrom")) return 1;
    if (Contains(option, "bohr")) return kAngstromPerBohr;
    if (Contains(option, "alat="))
      return RequireDouble(lines_, Trim(Before(After(option, "alat="), ")")), "The lattice parameter") *
             kAngstromPerBohr;
    return Alat();
  }

  // Without its line, a length in units of alat would be taken in angstrom.
  double Alat() const {
    if (!alat_)
      lines_.Fail("This is in units of the lattice parameter (alat), which the output does not give before it");
    return *alat_;
  }

  void ReadCellCard(std::string_view line) {
    bool fractional = false;
    const double factor = CardFactor(Trim(line), fractional);
    Matrix3 vectors;
    for (int row = 0; row < 3; ++row) {
      lines_.Require("a cell vector");
      vectors[row] = LineNumbers{lines_}.Vector("A coordinate of the cell vector") * factor;
    }
    current_.cell = vectors;
    cellCardDue_ = false;
  }

  void ReadPositionCard(std::string_view line) {
    if (atomCount_ < 1) lines_.Fail("ATOMIC_POSITIONS come before the number of atoms");
    // Without its heading, the cell card's rows read as no card at all: the positions would stand in the cell before.
    if (std::exchange(cellCardDue_, false))
      context_.NoteOnce("A variable-cell step's ATOMIC_POSITIONS follow its new unit-cell volume without a CELL_PARAMETERS "
                    "card (its heading is lost): the positions are shown in the cell before",
                    lines_.GetLineNumber());
    bool fractional = false;
    const double factor = CardFactor(Trim(line), fractional);
    std::vector<AtomSite> sites;
    for (int i = 0; i < atomCount_; ++i) {
      lines_.RequireFilledLine("an atom of ATOMIC_POSITIONS");
      LineNumbers words{lines_};
      const int element = context_.ElementOf(words.Word());
      const Vector3 position = words.Vector("A coordinate");
      if (!IsPositionRowEnd(words.Words().Rest()))
        words.Fail("The row of ATOMIC_POSITIONS is no label with three coordinates and, if any, three flags 0 or 1");
      sites.push_back({element, fractional ? position : position * factor});
    }
    current_.sites = std::move(sites);
    current_.fractional = fractional;
  }

  // Variable-cell damped dynamics prints each step's positions twice before the step's cards, which hold the same
  // geometry and are read; each block's rows are the atoms':
  //   new positions in cryst coord
  // As       0.288384589   0.288384557   0.288384435
  //   new positions in cart coord (alat unit)
  void SkipDynamicsPositions() {
    for (int row = 0; row < atomCount_ && lines_.ReadNextLine(); ++row) {
      if (!IsPositionRow(lines_.Line())) return lines_.Unread();
    }
  }

  // A log of several runs: the last is shown, and it must end as every run does. Its geometry, energy and bands are
  // its own, also where a line of it is lost; an earlier run's would be shown as this one's.
  void ForgetRun() {
    ForgetBands();
    kPointCount_.reset();
    alat_.reset();
    atomCount_ = 0;
    current_ = {};
    geometryOfEnergy_ = {};
    energy_.reset();
    axesDue_ = sitesDue_ = cellCardDue_ = false;
    energyLacksSites_.reset();
    cycleHasEnergy_ = lastCycleLost_ = false;
    isEnded_ = false;
  }

  // The bands printed before, which the calculation that follows replaces.
  void ForgetBands() {
    bands_ = {};
    spinUp_ = spinDown_ = false;
    downPointsDiffer_ = false;
    // Each calculation prints its own after its bands: an earlier one's would shift these.
    fermiEnergy_.reset();
    highestOccupied_.reset();
  }

  // The k point's line, a blank line, its energies up to a blank line, and with high verbosity its occupations.
  void ReadBandBlock(std::string_view line) {
    const std::vector<double> k =
        NumbersSplitAtSigns(lines_, Before(Before(After(line, "="), "("), "band"), "A coordinate of the k point");
    if (k.size() < 3) lines_.Fail("a k point has fewer than three coordinates");
    std::vector<double> energies;
    lines_.ReadNextLine();
    while (lines_.ReadNextLine() && !IsBlank(lines_.Line())) {
      for (const double energy : NumbersSplitAtSigns(lines_, lines_.Line(), "A band energy"))
        energies.push_back(energy);
    }
    // A collinear spin-polarised run lists the k points of spin up, then the same ones for spin down.
    if (spinDown_) {
      bands_.spinCount = 2;
      if (downPoint_ < bands_.energies.size()) {
        if (bands_.kPoints[downPoint_].DistanceTo({k[0], k[1], k[2]}) > kSameKPoint) downPointsDiffer_ = true;
        auto& both = bands_.energies[downPoint_++];
        both.insert(both.end(), energies.begin(), energies.end());
      }
      return;
    }
    bands_.kPoints.push_back({k[0], k[1], k[2]});
    bands_.energies.push_back(std::move(energies));
  }

  void ReadFermiEnergy(std::string_view line) {
    if (Contains(line, "the Fermi energy is")) {
      fermiEnergy_ = NumberAfter(lines_, line, "the Fermi energy is", "The Fermi energy");
    } else if (Contains(line, "the spin up/dw Fermi energies are")) {
      fermiEnergy_ = NumberAfter(lines_, line, "are", "The Fermi energy");
    } else if (Contains(line, "highest occupied, lowest unoccupied level (ev):") && !fermiEnergy_) {
      // Both levels: one of the two lost would leave the other read as the highest occupied.
      LineNumbers levels{lines_, After(line, "level (ev):"), {}};
      highestOccupied_ = levels.Double("The highest occupied level");
      levels.Double("The lowest unoccupied level");
    } else if (Contains(line, "highest occupied") && Contains(line, "level (ev):") && !fermiEnergy_) {
      highestOccupied_ = NumberAfter(lines_, line, "level (ev):", "The highest occupied level");
    }
  }

  void Finish() {
    const Geometry& geometry = energy_ ? geometryOfEnergy_ : current_;
    if (!geometry.cell || geometry.sites.empty()) {
      // A header whose sites were cut out (as test suites do, keeping the structure in the XML beside it).
      const char* why = geometry.cell ? "\nThe output lists no sites (\"site n. atom positions\") and no "
                                        "ATOMIC_POSITIONS card."
                                      : "";
      throw Error{
          Sprintf("Thought the file \n<%s>\n is a PWSCF-OUT file,\nbut I could not find a valid set of "
                  "coordinates!\nPossible not one written yet?%s",
                  ToUtf8(context_.file.string()), why)};
    }
    if (energy_ && energyLacksSites_)
      context_.Note(
          "The sites of this calculation's header are lost (\"site n. atom positions\"); the energy belongs to the "
          "sites printed before",
          *energyLacksSites_);
    if (lastCycleLost_) {
      const std::string note = energy_
                                   ? "The last self-consistent cycle gives no total energy; the energy and geometry "
                                     "shown are those of an earlier one."
                                   : "The self-consistent cycle gives no total energy.";
      context_.Note(note);
    }
    bands_.fermiEnergy = fermiEnergy_.value_or(highestOccupied_.value_or(0));
    // A band run prints neither line, and a damaged output may have lost it: the bands are then drawn from 0 eV.
    if (!fermiEnergy_ && !highestOccupied_ && !bands_.energies.empty() && !BandsFault()) {
      const std::string note =
          "The output gives no Fermi energy or highest occupied level; the bands are drawn from "
          "0 eV.";
      context_.Note(note);
    }
    if (const std::optional<std::string> fault = BandsFault()) {
      const std::string note = "The bands are left out: " + *fault + ".";
      context_.Note(note);
      bands_ = {};
    }
    if (!isEnded_) context_.NoteCutOff("the rest of the output");
    AddEspressoResult(context_, {*geometry.cell, geometry.sites, geometry.fractional, energy_, bands_});
  }

  // An output cut inside its bands has fewer k points than it announced, or a last one with fewer energies (and no
  // Fermi energy yet), and a damaged energy leaves its point short: its page would show every point cut to that one,
  // or a band structure that was never finished. Why the bands cannot be shown, or nothing.
  std::optional<std::string> BandsFault() const {
    if (bands_.energies.empty()) return std::nullopt;
    const std::size_t expected = bands_.energies.front().size();
    for (std::size_t point = 0; point < bands_.energies.size(); ++point) {
      if (bands_.energies[point].size() != expected)
        return Sprintf("k point %d has %d energies, the first %d", point + 1, bands_.energies[point].size(), expected);
    }
    // Without its line, the points of spin down would be read as more points of spin up.
    if (spinUp_ && !spinDown_) return "the bands of spin up are followed by none of spin down (\"SPIN DOWN\")";
    if (spinDown_ && downPoint_ != bands_.energies.size())
      return Sprintf("%d of %d k points have spin-down energies", downPoint_, bands_.energies.size());
    if (downPointsDiffer_) return "the k points of spin down are not those of spin up";
    // pw.x announces the k points of one spin; older versions count those of both spins together.
    const std::size_t listed = bands_.energies.size();
    if (kPointCount_ && *kPointCount_ != double(listed) && !(spinDown_ && *kPointCount_ == double(2 * listed)))
      return Sprintf("%d k points of the %g announced are listed", listed, *kPointCount_);
    return std::nullopt;
  }

  // A header read whose crystal axes, or whose sites, have not come yet; one of them lost, said once.
  bool axesDue_ = false, sitesDue_ = false, axesLostSaid_ = false;
  // The line of the last total energy, if its header's sites were lost.
  std::optional<std::int64_t> energyLacksSites_;
  // A variable-cell step's volume read, whose cell card has not come yet; one lost, said once.
  bool cellCardDue_ = false;
  ReaderContext& context_;
  TextFileReader& lines_;
  std::optional<double> alat_;  // angstrom
  bool alatInBohr_ = false;     // as printed
  int atomCount_ = 0;
  Geometry current_;
  Geometry geometryOfEnergy_;
  std::optional<double> energy_;  // Ry
  EspressoBands bands_;
  bool spinUp_ = false, spinDown_ = false;  // by "------ SPIN UP ----", "------ SPIN DOWN ----"
  std::size_t downPoint_ = 0;
  bool downPointsDiffer_ = false;
  std::optional<double> fermiEnergy_;
  std::optional<double> highestOccupied_;
  bool isEnded_ = false;               // by "JOB DONE."
  bool cycleHasEnergy_ = false;        // since the last converged cycle
  bool lastCycleLost_ = false;         // the last converged cycle printed no total energy
  std::optional<double> kPointCount_;  // as announced
};

}  // namespace

void ReadPwscfOutput(ReaderContext& context) {
  PwscfOutput{context}.Read();
  AddLobsterCompanions(context);
  AddModuleLines(context);
}

}  // namespace osprey
