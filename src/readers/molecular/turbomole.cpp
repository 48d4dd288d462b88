// Turbomole logs (dscf, ridft, grad, aoforce), also several of them in one file. Each prints the geometry, in bohr.
#include "readers/molecular/molecular.h"

#include <array>
#include <map>
#include <set>

#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/log.h"

namespace osprey {
namespace {

constexpr int kMostHeadingRows = 12;

// Of each symbol, how many atoms bear it.
using SymbolCounts = std::map<std::string, int, std::less<>>;

// Rows "x y z symbol ...", from `row` up to a blank line, each of `columns` words: three more than its heading
// names ("atomic coordinates atom charge isotop").
std::vector<AtomSite> ReadAtoms(ReaderContext& context, std::string_view row, std::size_t columns,
                                SymbolCounts& counts) {
  std::vector<AtomSite> sites;
  counts.clear();
  // No two atoms share a place: a row given twice would give the atoms another count, where embedding atoms let the
  // basis set's table count fewer.
  std::set<std::array<double, 3>> places;
  for (; !row.empty(); row = NextRow(context.lines)) {
    const std::vector<std::string_view> words = SplitWords(row);
    if (words.size() != columns)
      context.lines.Fail(Sprintf("An atom's row has %d columns, and its heading names %d", words.size(), columns));
    const std::array<double, 3> place{RequireDouble(context.lines, words[0]), RequireDouble(context.lines, words[1]),
                                      RequireDouble(context.lines, words[2])};
    if (!places.insert(place).second) context.lines.Fail("An atom's row gives the place of an atom before it");
    const Vector3 position = Vector3{place[0], place[1], place[2]} * kAngstromPerBohr;
    const std::string_view symbol = words[3];
    ++counts[ToLower(symbol)];
    sites.push_back({symbol == "q" ? kGhostElement : context.ElementOf(symbol), position});
  }
  return sites;
}

std::size_t ColumnsOfHeading(std::string_view heading) {
  return 3 + SplitWords(After(heading, "atomic coordinates")).size();
}

// Every module prints its geometry in a box, "| Atomic coordinate, charge and isotop information |", a rule and
// the heading: rows that lost their heading are read as those of the first row, whose columns the others share.
std::vector<AtomSite> ReadBoxedAtoms(ReaderContext& context, SymbolCounts& counts) {
  std::string_view row = NextTextRow(context.lines);
  if (row.starts_with('+')) row = NextTextRow(context.lines);
  if (row.starts_with("atomic coordinates"))
    return ReadAtoms(context, NextTextRow(context.lines), ColumnsOfHeading(row), counts);
  if (!row.starts_with('-') && !BeginsWithDigit(row))
    context.lines.Fail("The box of a geometry holds neither its heading (\"atomic coordinates\") nor its atoms");
  const std::size_t columns = SplitWords(row).size();
  if (columns < 4) context.lines.Fail("An atom's row has no symbol after its coordinates");
  return ReadAtoms(context, row, columns, counts);
}

// Rows "1c charge ..." or "1 c charge ...", with `numbers` numbers where the heading names them.
void ReadCharges(ReaderContext& context, AtomValue kind, const char* name, std::optional<std::size_t> numbers = {}) {
  ReadOptionalTable(context, "charges", [&] {
    std::vector<double> charges(SiteCount(context.record));
    for (int i = 0; i < std::ssize(charges); ++i) {
      const std::string_view row = SeekRow(context.lines, kMostHeadingRows, BeginsWithDigit);
      charges[i] = ChargeOfRow(context.lines, row, i + 1);
      // A number lost would move the next one into the charge's column.
      if (numbers && SplitRowEnd(row).numbers.size() != *numbers)
        context.lines.Fail(Sprintf("The row of atom %d does not hold the %d numbers of its heading", i + 1, *numbers));
    }
    StoreCharges(context, charges, kind, name);
  });
}

// A block of up to six modes, from its row of frequencies on, where "i12.3" is imaginary.
void ReadModes(TextFileReader& lines, std::string_view frequencies, int atomCount, VibrationSet& set) {
  VibrationSet block;
  const std::span<VibrationMode> modes =
      AddModes(block, LineNumbers{lines, ReplaceAll(frequencies, "i", "-"), {}}.Rest({}));
  // Translations and rotations come first and have no symmetry.
  const std::string symmetries{
      SeekRow(lines, kMostHeadingRows, [](std::string_view row) { return row.starts_with("symmetry"); })};
  std::vector<std::string_view> names = SplitWords(After(symmetries, "symmetry"));
  const std::string_view row =
      SeekRow(lines, kMostHeadingRows, [](std::string_view text) { return text.starts_with("intensity (km/mol)"); });
  const std::vector<double> intensities = RequireRowEnd(lines, row, modes.size()).numbers;
  ReadComponentRows(lines, modes, atomCount);
  if (names.size() < modes.size()) names.insert(names.begin(), modes.size() - names.size(), "");
  for (std::size_t i = 0; i < modes.size(); ++i) {
    modes[i].number = static_cast<int>(set.modes.size());
    modes[i].name = ToUtf8(names[i]);
    modes[i].intensity = intensities[i];
    set.modes.push_back(std::move(modes[i]));
  }
}

// The basis set's table, "type atoms prim cont basis", after the geometry: rows "c 100 46 31 def2-TZVPP ...", where
// a type may have several rows, one a basis. A coordinate row lost would move the atoms after it. Atoms without basis
// functions, as the embedding of a cluster, are not counted, so the coordinates may hold more of a type.
// The row "total:  39  945  369" under the table counts every atom of the coordinates, the embedding too.
void CheckAtomCounts(TextFileReader& lines, const SymbolCounts& counts) {
  NextRow(lines);  // a rule
  SymbolCounts listed;
  for (std::string_view row; !(row = NextRow(lines)).starts_with("---");) {
    Tokens words{row};
    const std::string type = ToLower(words.Next());
    listed[type] += RequireInt(lines, words.Next());
  }
  if (const std::string_view row = NextRow(lines); row.starts_with("total:")) {
    const int total = RequireInt(lines, Tokens{After(row, ":")}.Next());
    int read = 0;
    for (const auto& [type, count] : counts) read += count;
    if (total != read)
      lines.Fail(Sprintf("The basis set's table counts %d atoms in all, and the coordinates %d", total, read));
  } else {
    lines.Unread();
  }
  for (const auto& [type, count] : listed) {
    const auto found = counts.find(type);
    const int read = found == counts.end() ? 0 : found->second;
    if (read < count)
      lines.Fail(
          Sprintf("The basis set's table counts %d atoms of type %s, and the coordinates %d", count, type, read));
  }
}

// A module's banner: " ridft (node54) : TURBOMOLE V7.3 ( 22135 ) ...", " dscf(wooki) : TURBOMOLE V5-9-0 ..." or,
// from 7.4 on, " dscf (host) : TURBOMOLE rev. V7.5.0 ...". The module's name, or none.
std::optional<std::string> ModuleOfBanner(std::string_view line) {
  if (!Contains(line, ": TURBOMOLE V") && !Contains(line, ": TURBOMOLE rev. V")) return std::nullopt;
  const std::string_view first = Tokens{line}.Next();
  return std::string{first.substr(0, first.find('('))};
}

// Every module ends with "****  dscf : all done  ****", which 7.2 and later follow with "dscf ended normally"; one
// that stops on an error ends with "dscf ended abnormally". True for a normal end, false for an abnormal one.
std::optional<bool> EndOfModule(std::string_view line) {
  if ((line.starts_with("****") && line.ends_with(": all done  ****")) || line.ends_with("ended normally"))
    return true;
  if (line.ends_with("ended abnormally")) return false;
  return std::nullopt;
}

// Each module's "all done" is followed by its time stamp, "2021-03-10 09:06:37.727": a file that ends right after it
// was cut there, and may have lost the modules after it.
bool EndsAfterThisLine(TextFileReader& lines) {
  const TextFileReader::Position place = lines.Tell();
  bool ends = true;
  while (ends && lines.ReadNextLine()) ends = IsBlank(lines.Line());
  lines.Seek(place);
  return ends;
}

// freeh's spectrum, "mode  symmetry  wave number  intensity  selection rules", lists three modes an atom, numbered
// from 1: the geometry above it has no count of its own.
void CheckSpectrum(TextFileReader& lines, int atomCount) {
  NextTextRow(lines);  // the units
  int last = 0;
  for (std::string_view row; BeginsWithDigit(row = NextTextRow(lines));) last = RequireInt(lines, Tokens{row}.Next());
  lines.Unread();
  if (last != 3 * atomCount)
    lines.Fail(Sprintf("The spectrum lists %d modes, and the geometry %d atoms, of 3 modes each", last, atomCount));
}

// riper's cell under "Direct space cell vectors (au):", in bohr, a row a vector:
// "a     31.07388880      0.00000000      0.00000000".
Matrix3 ReadCellVectors(TextFileReader& lines) {
  Matrix3 vectors;
  for (int i = 0; i < 3; ++i) {
    const std::string_view label = std::string_view{"abc"}.substr(i, 1);
    const RowEnd row = RequireRowEnd(lines, NextTextRow(lines), 3);
    if (row.head != label) lines.Fail(Sprintf("The cell's row of vector %s is lost", label));
    vectors.rows[i] = Vector3{row.numbers[0], row.numbers[1], row.numbers[2]} * kAngstromPerBohr;
  }
  return vectors;
}

// A rule of "=" long enough not to be a job script's: the license box of a module, which Turbomole 7 opens with two
// blanks and 72 of them.
bool IsLicenseBoxRule(std::string_view line) {
  constexpr std::size_t kLeastLength = 40;
  return line.size() >= kLeastLength && line.find_first_not_of('=') == std::string_view::npos;
}

// A gradient alone: a job file of an optimisation begins its cycle with one, where the energy's module gives none.
bool IsGradientModule(std::string_view module) { return module == "grad" || module == "rdgrad" || module == "egrad"; }

// The correlated modules close with their method's total, "*   Final CC2 energy   :   -76.2275301569   *", after
// those of the methods on the way ("Final MP2 energy"). Its name, "CC2 Energy", or none.
std::optional<std::string> CorrelatedEnergyName(std::string_view line) {
  if (!line.starts_with('*')) return std::nullopt;
  const std::string_view text = Trim(line.substr(1));
  const std::size_t end = text.find(" energy");
  if (!text.starts_with("Final ") || end == std::string_view::npos || !Contains(text.substr(end), ":"))
    return std::nullopt;
  return std::string{Trim(text.substr(6, end - 6))} + " Energy";
}

// ricc2's first-order properties name the method and its total: "Method          :  MP2", then
// "Total Energy    :    -75.0009789796". In rimp2's mode, which prints no box of energies, it is the only total.
bool IsFirstOrderMethod(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  return words.size() == 3 && words[0] == "Method" && words[1] == ":";
}

bool IsFirstOrderTotal(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  return words.size() == 4 && words[0] == "Total" && words[1] == "Energy" && words[2] == ":";
}

void ReadFirstOrderTotal(ReaderContext& context, std::string_view methodLine, bool hasBoxedTotal) {
  const std::string method{SplitWords(methodLine)[2]};
  const std::int64_t at = context.lines.GetLineNumber();
  const std::string_view total = NextTextRow(context.lines);
  if (!IsFirstOrderTotal(total)) {
    context.lines.Unread();
    if (!hasBoxedTotal) context.Note(Sprintf("The total energy of %s under this line is lost.", method), at);
    return;
  }
  const double energy = RequireDouble(context.lines, Tokens{After(total, ":")}.Next(), "The energy");
  if (!hasBoxedTotal) StoreSecondEnergy(context.record, energy, (method + " Energy").c_str());
}

// statpt's energy, "ENERGY =    -382.0507295676 a.u.; # of cycle =    6", is that of the geometry before it, of
// the method whose gradient it took: the SCF energy where grad or rdgrad gave the gradient, else the correlated
// total that the module of the cycle prints, as ricc2's CC2 energy (its gradient of the cycle before comes at the
// end of the job file before).
struct StatptEnergy {
  std::size_t step = 0;
  double energy = 0;
  std::int64_t line = 0;
};

void StoreStatptEnergies(ReaderContext& context, std::span<const StatptEnergy> energies, bool scfGradient) {
  molData& record = context.record;
  for (const auto& [step, energy, line] : energies) {
    StepData& data = record.steps[step];
    if (scfGradient) {
      if (data.energy1) continue;
      data.energy1 = energy;
      record.values.hasEnergy1 = true;
      record.values.energy1Name = "SCF Energy";
    } else if (record.values.hasEnergy2) {
      if (!data.energy2) data.energy2 = energy;
    } else {
      context.NoteOnce("statpt's energy is left out: the file shows no module whose gradient it took.", line);
    }
  }
}

}  // namespace

void ReadTurbomoleOutput(ReaderContext& context) {
  molData& record = context.record;
  SymbolCounts counts;        // of the coordinates read last
  std::vector<int> elements;  // of the first coordinates: every module of a log prints the same atoms
  // A block's "mode" row numbers its modes; one whose frequencies were lost would not be read at all.
  struct ModeRow {
    std::int64_t line = 0;
    int first = 0, last = 0;
  };
  std::optional<ModeRow> unreadModes, lostModes;
  const auto loseUnreadModes = [&] {
    if (!lostModes) lostModes = std::exchange(unreadModes, std::nullopt);
  };
  // A job file holds several modules, each from its banner to its end.
  bool ended = true;
  std::string module;  // of the last banner
  bool hasStatptEnergy = false;  // the module's
  std::vector<StatptEnergy> statptEnergies;
  bool scfGradient = false;  // grad or rdgrad ran
  // A job file names each module before it runs, "next step = dscf", and ends after the energy of its new geometry,
  // where it names the gradient of the next cycle, or statpt ("relax") after ricc2, which gives both.
  std::string nextStep;  // named after the last banner
  bool jobCycle = false;  // the file begins its cycle with "OPTIMIZATION CYCLE 5", and must name the next
  // Where the file prints an energy, a line that always follows it tells that it was lost: the kinetic energy in
  // the box of the total energy, "SCF + E(vib0)" after aoforce's "SCF-energy".
  bool hasBoxEnergy = false, hasVibrationEnergy = false;
  // A correlated module's box of energies gives the SCF's ("*   RHF  energy   :") and ends with its method's total:
  // that lost would leave the total of the method before it as the step's.
  std::int64_t boxedScfLine = 0;  // until the box's total
  bool moduleTotal = false;       // the module printed its method's total in a box
  // After a module's end, the next one's license box (its title "license information" under a rule of "=") or thread
  // count; cut there, the file has lost that module. A job script may print rules of its own after a module, so a rule
  // counts only with the box's title under it, or as the file's last line when it has the box's form.
  bool moduleDue = false;
  bool afterRule = false, endsInBoxRule = false;
  // riper's periodic runs print the cell after the atoms, in as many dimensions as "Periodicity in 3 dimensions"
  // says, and close the SCF with a box "FINAL ENERGIES" after "SCF converged within 37 cycles.": of that box the
  // free energy (the total less T*S of the smearing) is the step's.
  std::int64_t periodicLine = 0;   // of the box "Periodic system found"
  std::optional<int> periodicity;  // of the last periodic module
  bool finalEnergyDue = false, inFinalBox = false, hasFinalEnergy = false;
  const auto noteLostEnergy = [&](bool& read) {
    if (!std::exchange(read, false))
      context.Note("The energy before this line is lost, and its step has none.", context.lines.GetLineNumber());
  };
  const auto addGeometry = [&](const std::vector<AtomSite>& sites) {
    // A row lost or given twice, where no basis table follows to count them.
    RequireFirstAtoms(context.lines, sites, elements);
    AddStepIfMoved(context, sites);
  };
  WalkLog(context, [&](std::string_view line) {
    if (ended && (line.starts_with("OpenMP run-time library") || (afterRule && line == "license information")))
      moduleDue = true;
    afterRule = ended && line.starts_with("=====");
    endsInBoxRule = afterRule && IsLicenseBoxRule(line);
    if (std::optional<std::string> banner = ModuleOfBanner(line)) {
      ended = false;
      moduleDue = false;
      moduleTotal = false;
      module = std::move(*banner);
      hasStatptEnergy = false;
      nextStep.clear();
      if (module == "grad" || module == "rdgrad") scfGradient = true;
    } else if (const std::optional<bool> normal = EndOfModule(line)) {
      // The first of "all done" and "ended normally" ends it.
      if (!std::exchange(ended, true) && module == "statpt" && *normal) noteLostEnergy(hasStatptEnergy);
      if (std::exchange(finalEnergyDue, false)) noteLostEnergy(hasFinalEnergy);
      inFinalBox = false;
      if (line.starts_with("****") && EndsAfterThisLine(context.lines)) ended = false;
    } else if (line.starts_with("| Periodic system found")) {
      periodicLine = context.lines.GetLineNumber();
    } else if (line.starts_with("Periodicity in") && line.ends_with("dimensions")) {
      const std::vector<std::string_view> words = SplitWords(line);
      periodicity = words.size() == 4 ? ParseInt(words[2]) : std::nullopt;
    } else if (line.starts_with("Direct space cell vectors")) {
      if (periodicLine == 0) periodicLine = context.lines.GetLineNumber();
      // Of a chain or a slab, riper's layout of the vectors is not known here.
      if (periodicity.value_or(3) == 3 && !record.steps.empty()) {
        const Matrix3 vectors = ReadCellVectors(context.lines);
        record.CurrentStep().lattice = vectors;
        context.SetCell(CellRecord{vectors});
      }
    } else if (line.starts_with("SCF converged within")) {
      finalEnergyDue = true;
    } else if (line.starts_with('|') && Contains(line, "FINAL ENERGIES")) {
      finalEnergyDue = inFinalBox = true;
    } else if (line.starts_with("| FREE  ENERGY") && std::exchange(inFinalBox, false)) {
      hasFinalEnergy = true;
      StoreEnergy(record, RequireDouble(context.lines, Tokens{After(line, "=")}.Next(), "The energy"), "Free Energy");
    } else if (line.starts_with("OPTIMIZATION CYCLE")) {
      jobCycle = true;
    } else if (line.starts_with("next step =")) {
      nextStep = Trim(After(line, "="));
    } else if (line.starts_with("| Atomic coordinate, charge and isotop information")) {
      addGeometry(ReadBoxedAtoms(context, counts));
    } else if (line.starts_with("atomic coordinates") && Contains(line, "charge")) {
      addGeometry(ReadAtoms(context, NextTextRow(context.lines), ColumnsOfHeading(line), counts));
    } else if (line.starts_with("type") &&
               SplitWords(line) == std::vector<std::string_view>{"type", "atoms", "prim", "cont", "basis"}) {
      if (!counts.empty()) CheckAtomCounts(context.lines, counts);
    } else if (line.starts_with("|  total energy") || (line.starts_with('*') && Contains(line, "SCF-energy"))) {
      (line[0] == '|' ? hasBoxEnergy : hasVibrationEnergy) = true;
      StoreEnergy(record,
                  RequireDouble(context.lines, Tokens{After(line, line[0] == '|' ? "=" : ":")}.Next(), "The energy"));
    } else if (line.starts_with(':') && Contains(line, "kinetic energy")) {
      noteLostEnergy(hasBoxEnergy);
    } else if (line.starts_with('*') && Contains(line, "SCF + E(vib0)")) {
      noteLostEnergy(hasVibrationEnergy);
    } else if (line.starts_with('*') && (Contains(line, "RHF  energy") || Contains(line, "UHF  energy"))) {
      boxedScfLine = context.lines.GetLineNumber();
    } else if (boxedScfLine != 0 && line.find_first_not_of('*') == std::string_view::npos) {
      context.Note("The box of energies that ends here has lost its method's total; the step keeps that of the method "
                   "before it, if any.",
                   context.lines.GetLineNumber());
      boxedScfLine = 0;
    } else if (std::optional<std::string> method = CorrelatedEnergyName(line)) {
      boxedScfLine = 0;
      moduleTotal = true;
      StoreSecondEnergy(record, RequireDouble(context.lines, Tokens{After(line, ":")}.Next(), "The energy"),
                        method->c_str());
    } else if (IsFirstOrderMethod(line)) {
      ReadFirstOrderTotal(context, line, moduleTotal);
    } else if (IsFirstOrderTotal(line) && !moduleTotal) {
      context.Note("The total energy on this line follows no \"Method\" line, which is lost; it is left out.",
                   context.lines.GetLineNumber());
    } else if (line.starts_with("ENERGY =") && Contains(line, "# of cycle")) {
      const double energy = RequireDouble(context.lines, Tokens{After(line, "=")}.Next(), "The energy");
      hasStatptEnergy = true;
      if (!record.steps.empty())
        statptEnergies.push_back({record.steps.size() - 1, energy, context.lines.GetLineNumber()});
    } else if (line.starts_with("atomic populations from total density")) {
      // The natural analysis prints this heading too, without a column of charges below it.
      if (const std::string_view columns = NextTextRow(context.lines);
          columns.starts_with("atom") && Contains(columns, "charge")) {
        ReadCharges(context, AtomValue::Charge1, "Mulliken Charge", SplitWords(columns).size() - 1);
      }
    } else if (line.starts_with("Natural Population") || line.starts_with("Summary of Natural Population Analysis")) {
      ReadCharges(context, AtomValue::Charge2, "NPA Charge");
    } else if (line.starts_with("NORMAL MODES and VIBRATIONAL FREQUENCIES")) {
      record.vibrations = {{.name = "Turbomole-Vibration", .intensityUnit = "km/mol"}};
    } else if (line.starts_with("mode  ") && record.vibrations.empty()) {
      // The rows of modes are read under their heading. freeh's table of the spectrum, "mode  symmetry  wave number
      // ...", holds no modes.
      if (SplitWords(line) == std::vector<std::string_view>{"mode", "symmetry", "wave", "number", "intensity",
                                                            "selection", "rules"}) {
        if (SiteCount(record) > 0) CheckSpectrum(context.lines, SiteCount(record));
      } else if (ParseInt(Tokens{After(line, "mode")}.Next())) {
        context.NoteOnce(
            "The modes have lost their heading (\"NORMAL MODES and VIBRATIONAL FREQUENCIES\") and are left out.",
            context.lines.GetLineNumber());
      }
    } else if (line.starts_with("mode  ")) {
      const std::vector<std::string_view> words = SplitWords(After(line, "mode"));
      const std::optional<int> first = words.empty() ? std::nullopt : ParseInt(words.front()),
                               last = words.empty() ? std::nullopt : ParseInt(words.back());
      if (first && last) {
        if (unreadModes) loseUnreadModes();
        unreadModes = ModeRow{context.lines.GetLineNumber(), *first, *last};
      }
    } else if (line.starts_with("frequency  ") && !record.vibrations.empty()) {
      unreadModes.reset();
      ReadOptionalTable(context, "vibrations", [&] {
        ReadModes(context.lines, After(line, "frequency"), SiteCount(record), record.vibrations[0]);
        // Each block's row "intensity (km/mol)" gives its modes' infrared intensities.
        record.values.hasInfraredIntensities = true;
      });
    }
  });
  if (unreadModes) loseUnreadModes();
  StoreStatptEnergies(context, statptEnergies, scfGradient);
  if (lostModes) {
    record.vibrations.clear();
    record.values.hasInfraredIntensities = false;
    const std::string note = "A table of vibrations is left out";
    // A block that did not read has been named already.
    if (!Contains(record.source.infoText, note)) {
      context.Note(Sprintf("%s: modes %d to %d have no row of frequencies.", note, lostModes->first, lostModes->last),
                   lostModes->line);
    }
  }
  // Cut at its end, the last line has no line break, and was not walked.
  if (const std::string_view last = LastLineWithoutBreak(context.lines); last.starts_with("next step ="))
    nextStep = Trim(After(last, "="));
  const bool cycleEnded =
      (nextStep.empty() && !jobCycle) || IsGradientModule(nextStep) || (nextStep == "relax" && !IsGradientModule(module));
  if (!ended || !cycleEnded || moduleDue || endsInBoxRule) NoteCutBeforeClosingLine(context);
  if (periodicLine != 0 && !record.cell)
    context.NoteOnce("The cell of this periodic run (riper) is not read; its atoms are shown without it.",
                     periodicLine);
  AddStepCountLines(context);
  AddVibrationLine(context);
  AddValueLines(context);
}

}  // namespace osprey
