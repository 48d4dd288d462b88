// ADF logs. They begin with the runs that create the atomic fragments, and print each geometry in several forms.
#include "readers/molecular/molecular.h"

#include <algorithm>

#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/log.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

using Geometry = std::vector<AtomSite>;

constexpr int kMostHeadingRows = 12;

// Rows "1.C x y z" or "1 C [x y z in bohr] x y z ...", from the first row with a digit on. Dummies ("XX") are left out.
Geometry ReadAtomRows(ReaderContext& context, std::size_t firstColumn) {
  TextFileReader& lines = context.lines;
  Geometry sites;
  for (std::string_view row = SeekRow(lines, kMostHeadingRows, BeginsWithDigit); BeginsWithDigit(row);
       row = NextRow(lines)) {
    // The columns that are read must be whole numbers: one cut or garbled would move the others.
    const std::vector<std::string_view> words = SplitWords({std::ranges::find_if(row, IsLetter), row.end()});
    if (words.size() < firstColumn + 4) lines.Fail("An atom's row lacks a coordinate");
    for (std::size_t i = 1; i <= firstColumn; ++i) RequireNumber(lines, words[i]);
    const std::string_view symbol = Before(words[0], ".");
    const Vector3 position{RequireNumber(lines, words[firstColumn + 1]), RequireNumber(lines, words[firstColumn + 2]),
                           RequireNumber(lines, words[firstColumn + 3])};
    if (symbol != "XX") sites.push_back({symbol == "Gh" ? kGhostElement : context.ElementOf(symbol), position});
  }
  return sites;
}

// Rows of numbers only, up to "Net Total:".
std::vector<double> ReadGrossCharges(TextFileReader& lines) {
  NextRow(lines);  // a rule
  std::vector<double> charges;
  for (std::vector<std::string_view> words; !(words = SplitWords(NextRow(lines))).empty() && !IsLetter(words[0][0]);) {
    for (const std::string_view word : words) charges.push_back(RequireNumber(lines, word));
  }
  return charges;
}

// Groups of up to three modes: their frequencies, a rule, and a row "1.C x y z x y z ..." for each atom.
VibrationSet ReadAdfVibrations(TextFileReader& lines, int atomCount) {
  VibrationSet set{.name = "ADF-Vibration"};
  const auto isFrequencies = [](std::string_view row) { return !row.empty() && SplitRowEnd(row).head.empty(); };
  for (std::string_view row = SeekRow(lines, kMostHeadingRows, isFrequencies); isFrequencies(row);
       row = NextTextRow(lines)) {
    const std::span<VibrationMode> modes = AddModes(set, SplitRowEnd(row).numbers);
    NextRow(lines);
    for (int atom = 0; atom < atomCount; ++atom) {
      const std::vector<double> numbers = RequireRowEnd(lines, NextRow(lines), 3 * modes.size()).numbers;
      for (std::size_t i = 0; i < modes.size(); ++i)
        modes[i].displacements.push_back({numbers[3 * i], numbers[3 * i + 1], numbers[3 * i + 2]});
    }
    for (VibrationMode& mode : modes) mode.name = std::string{"x"};
  }
  lines.Unread();
  return set;
}

}  // namespace

void ReadAdfOutput(ReaderContext& context) {
  // From the worst to the best; a better kind of table replaces the steps so far.
  enum class Table { None, Atoms, Cartesian, Cycle };
  Table best = Table::None;
  // A frequency run prints the equilibrium once, as its input, and then each displaced geometry in full.
  bool displacedGeometries = false;
  const auto readStep = [&](Table table) {
    if (table < best || (displacedGeometries && table != Table::Atoms)) return;
    const Geometry sites = ReadAtomRows(context, table == Table::Cartesian ? 3 : 0);
    if (sites.empty()) return;
    if (std::exchange(best, table) < table || table == Table::Atoms) context.DiscardSteps();
    context.AddStep(sites);
  };

  molData& record = context.record;
  std::vector<double> charges;
  WalkLog(context, [&](std::string_view line) {
    if (Contains(line, "R U N   T Y P E : FREQUENCIES")) {
      displacedGeometries = true;
    } else if (line.starts_with("Coordinates in Geometry Cycle") || line.starts_with("Coordinates on Geometry Cycle")) {
      readStep(Table::Cycle);
    } else if (line == "Coordinates (Cartesian)") {
      readStep(Table::Cartesian);
    } else if (line.starts_with("G E O M E T R Y  ***")) {
      readStep(Table::Atoms);
    } else if (line.starts_with("Gross Charges per Atom")) {
      charges.clear();
      ReadOptionalTable(context, "charges", [&] { charges = ReadGrossCharges(context.lines); });
    } else if (line.starts_with("Vibrations and Normal Modes")) {
      ReadOptionalTable(context, "vibrations",
                        [&] { record.vibrations.push_back(ReadAdfVibrations(context.lines, SiteCount(record))); });
    }
  });
  AddStepCountLines(context);
  // Those of the fragments' runs come first, and those of the molecule last.
  if (std::ssize(charges) == SiteCount(record)) {
    StoreCharges(context, charges, AtomValue::Charge1, "Gross Charge");
  } else if (!charges.empty()) {
    ShowMessage(Sprintf("The last table of gross charges has %d for %d atoms and is left out.", charges.size(),
                        SiteCount(record)));
  }
  AddVibrationLine(context);
  AddValueLines(context);

  if (const Path grid = Path{context.file} += ".t41"; IsUsableFile(grid)) context.AddGrid({grid, GridType::AdfT41});
  AddCubesOfFolder(context, GridType::CpmdCube);
  AddModuleLines(context);
}

}  // namespace osprey
