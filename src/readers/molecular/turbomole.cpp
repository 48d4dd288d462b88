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

// Rows "x y z symbol ...", up to a blank line, with as many columns after the coordinates as `heading` names
// ("atomic coordinates atom charge isotop").
std::vector<AtomSite> ReadAtoms(ReaderContext& context, std::string_view heading, SymbolCounts& counts) {
  std::vector<AtomSite> sites;
  counts.clear();
  const std::size_t columns = 3 + SplitWords(After(heading, "atomic coordinates")).size();
  // No two atoms share a place: a row given twice would give the atoms another count, where embedding atoms let the
  // basis set's table count fewer.
  std::set<std::array<double, 3>> places;
  for (std::string_view row = NextTextRow(context.lines); !row.empty(); row = NextRow(context.lines)) {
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
void CheckAtomCounts(TextFileReader& lines, const SymbolCounts& counts) {
  NextRow(lines);  // a rule
  SymbolCounts listed;
  for (std::string_view row; !(row = NextRow(lines)).starts_with("---");) {
    Tokens words{row};
    const std::string type = ToLower(words.Next());
    listed[type] += RequireInt(lines, words.Next());
  }
  for (const auto& [type, count] : listed) {
    const auto found = counts.find(type);
    const int read = found == counts.end() ? 0 : found->second;
    if (read < count)
      lines.Fail(
          Sprintf("The basis set's table counts %d atoms of type %s, and the coordinates %d", count, type, read));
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
  // Each module begins with its banner, " ridft (node54) : TURBOMOLE V7.3 ...", and ends with "ridft ended normally"
  // (or abnormally): a job file holds several.
  bool ended = true;
  std::string module;  // of the last banner
  // statpt prints the energy of the geometry that grad printed before it.
  bool hasStatptEnergy = false;
  // Where the file prints an energy, a line that always follows it tells that it was lost: the kinetic energy in
  // the box of the total energy, "SCF + E(vib0)" after aoforce's "SCF-energy".
  bool hasBoxEnergy = false, hasVibrationEnergy = false;
  bool modesHeadingLost = false;  // and said so
  const auto noteLostEnergy = [&](bool& read) {
    if (!std::exchange(read, false))
      context.Note("The energy before this line is lost, and its step has none.", context.lines.GetLineNumber());
  };
  WalkLog(context, [&](std::string_view line) {
    if (Contains(line, ": TURBOMOLE V")) {
      ended = false;
      module = Tokens{line}.Next();
      hasStatptEnergy = false;
    } else if (line.ends_with("ended normally") || line.ends_with("ended abnormally")) {
      ended = true;
      if (module == "statpt" && line.ends_with("normally")) noteLostEnergy(hasStatptEnergy);
    } else if (line.starts_with("atomic coordinates") && Contains(line, "charge")) {
      const std::vector<AtomSite> sites = ReadAtoms(context, line, counts);
      // A row lost or given twice, where no basis table follows to count them.
      RequireFirstAtoms(context.lines, sites, elements);
      AddStepIfMoved(context, sites);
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
    } else if (line.starts_with("ENERGY =") && Contains(line, "# of cycle")) {
      // statpt's, "ENERGY =    -382.0507295676 a.u.; # of cycle =    6", of the geometry that grad printed before it.
      const double energy = RequireDouble(context.lines, Tokens{After(line, "=")}.Next(), "The energy");
      hasStatptEnergy = true;
      if (!record.steps.empty() && !record.CurrentStep().energy1) StoreEnergy(record, energy);
    } else if (line.starts_with("atomic populations from total density")) {
      // The natural analysis prints this heading too, without a column of charges below it.
      if (const std::string_view columns = NextTextRow(context.lines);
          columns.starts_with("atom") && Contains(columns, "charge")) {
        ReadCharges(context, AtomValue::Charge1, "Mulliken Charge", SplitWords(columns).size() - 1);
      }
    } else if (line.starts_with("Natural Population") || line.starts_with("Summary of Natural Population Analysis")) {
      ReadCharges(context, AtomValue::Charge2, "NPA Charge");
    } else if (line.starts_with("NORMAL MODES and VIBRATIONAL FREQUENCIES")) {
      record.vibrations = {{.name = "Turbomole-Vibration"}};
    } else if (line.starts_with("mode  ") && record.vibrations.empty() && !std::exchange(modesHeadingLost, true)) {
      // The rows of modes are read under their heading.
      context.Note("The modes have lost their heading (\"NORMAL MODES and VIBRATIONAL FREQUENCIES\") and are left out.",
                   context.lines.GetLineNumber());
    } else if (line.starts_with("mode  ") && !record.vibrations.empty()) {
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
      });
    }
  });
  if (unreadModes) loseUnreadModes();
  if (lostModes) {
    record.vibrations.clear();
    const std::string note = "A table of vibrations is left out";
    // A block that did not read has been named already.
    if (!Contains(record.source.infoText, note)) {
      context.Note(Sprintf("%s: modes %d to %d have no row of frequencies.", note, lostModes->first, lostModes->last),
                   lostModes->line);
    }
  }
  if (!ended) NoteCutBeforeClosingLine(context);
  AddStepCountLines(context);
  AddVibrationLine(context);
  AddValueLines(context);
}

}  // namespace osprey
