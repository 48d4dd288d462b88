// ADF logs. They begin with the runs that create the atomic fragments, and print each geometry in several forms.
#include "readers/molecular/molecular.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/log.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

using Geometry = std::vector<AtomSite>;

constexpr int kMostHeadingRows = 12;

// Rows "1.C x y z" or "1 C [x y z in bohr] x y z ...", from the first row with a digit on, numbered 1, 2, 3, ...
// Dummies ("XX") are left out.
Geometry ReadAtomRows(ReaderContext& context, std::size_t firstColumn) {
  TextFileReader& lines = context.lines;
  Geometry sites;
  int number = 0;
  std::size_t columns = 0;  // of the first row: every row of a table has as many
  std::string_view row = SeekRow(lines, kMostHeadingRows, [&](std::string_view text) {
    // The geometry's heading names the columns after the coordinates, "(Angstrom)  Nucl  +Core  At.Mass": a table
    // of one atom has no other row to hold its columns to.
    if (text.starts_with("(Angstrom)") && Contains(text, "Nucl")) columns = 1 + 3 + SplitWords(text).size() - 1;
    return BeginsWithDigit(text);
  });
  for (; BeginsWithDigit(row); row = NextRow(lines)) {
    // A row lost or given twice would give the atoms after it other places.
    const std::string_view head = Trim(std::string_view{row.begin(), std::ranges::find_if(row, IsLetter)});
    RequireRowNumber(lines, ParseInt(head.ends_with('.') ? head.substr(0, head.size() - 1) : head), ++number);
    // Every column must be a whole number, and the columns as many as in the first row: one cut or garbled would
    // move the others.
    const std::vector<std::string_view> words = SplitWords({std::ranges::find_if(row, IsLetter), row.end()});
    if (words.size() < firstColumn + 4) lines.Fail("An atom's row lacks a coordinate");
    if (columns == 0) columns = words.size();
    if (words.size() != columns)
      lines.Fail(Sprintf("The row of atom %d has %zu columns, not %zu", number, words.size(), columns));
    for (std::size_t i = 1; i < words.size(); ++i) RequireDouble(lines, words[i]);
    const std::string_view symbol = Before(words[0], ".");
    const Vector3 position{RequireDouble(lines, words[firstColumn + 1]), RequireDouble(lines, words[firstColumn + 2]),
                           RequireDouble(lines, words[firstColumn + 3])};
    if (symbol != "XX") sites.push_back({symbol == "Gh" ? kGhostElement : context.ElementOf(symbol), position});
  }
  // A row whose number is damaged would end the table early.
  const std::vector<std::string_view> words = SplitWords(row);
  if (number > 0 && words.size() >= 4 && std::ranges::all_of(words.end() - 3, words.end(), [](std::string_view word) {
        return ParseDouble(word).has_value();
      })) {
    lines.Fail("An atom's row does not begin with its number");
  }
  return sites;
}

// Rows of numbers only, up to "Net Total:".
std::vector<double> ReadGrossCharges(TextFileReader& lines) {
  NextRow(lines);  // a rule
  std::vector<double> charges;
  for (std::string_view row = NextRow(lines); !row.starts_with("Net Total:"); row = NextRow(lines)) {
    if (row.empty() || (IsLetter(row[0]) && !Contains(row, ".")))
      lines.Fail("The table of gross charges does not end with its Net Total");
    for (const std::string_view word : SplitWords(row)) charges.push_back(RequireDouble(lines, word));
  }
  if (charges.empty()) lines.Fail("The table of gross charges holds none");
  return charges;
}

// Groups of up to three modes: their frequencies, a rule, and a row "1.C x y z x y z ..." for each atom.
VibrationSet ReadAdfVibrations(TextFileReader& lines, int atomCount) {
  VibrationSet set{.name = "ADF-Vibration"};
  const auto isFrequencies = [](std::string_view row) { return !row.empty() && SplitRowEnd(row).head.empty(); };
  const auto isRule = [](std::string_view row) { return row.starts_with("-----"); };
  std::string_view row =
      SeekRow(lines, kMostHeadingRows, [&](std::string_view row) { return isFrequencies(row) || isRule(row); });
  for (; isFrequencies(row); row = NextTextRow(lines)) {
    const std::span<VibrationMode> modes = AddModes(set, SplitRowEnd(row).numbers);
    NextRow(lines);
    for (int atom = 0; atom < atomCount; ++atom) {
      const RowEnd rowEnd = RequireRowEnd(lines, NextRow(lines), 3 * modes.size());
      RequireRowNumber(lines, ParseInt(Before(Trim(rowEnd.head), ".")), atom + 1);
      const std::vector<double>& numbers = rowEnd.numbers;
      for (std::size_t i = 0; i < modes.size(); ++i)
        modes[i].displacements.push_back({numbers[3 * i], numbers[3 * i + 1], numbers[3 * i + 2]});
    }
    for (VibrationMode& mode : modes) mode.name = std::string{"x"};
  }
  // A row of an atom after the last: one given twice, or the geometry lost one.
  if (BeginsWithDigit(row) && ParseInt(Before(Trim(SplitRowEnd(row).head), ".")) && !SplitRowEnd(row).numbers.empty())
    lines.Fail("The modes have more rows than there are atoms");
  // A rule where frequencies belong: the block has lost its frequencies.
  if (isRule(row)) lines.Fail("A block of modes has lost its frequencies");
  lines.Unread();
  // A rule under the row that ended them makes it a block's frequencies, which do not read.
  const TextFileReader::Position place = lines.Tell();
  lines.ReadNextLine();
  if (lines.ReadNextLine() && Trim(lines.Line()).starts_with("-----"))
    lines.Fail("The frequencies of a block of modes do not read");
  lines.Seek(place);
  return set;
}

// "<Oct29-2007> <16:01:22>  END", the last line of a run's log.
bool IsLogEnd(std::string_view line) {
  return line == "END" || (line.starts_with('<') && line.ends_with("END") && Trim(After(line, ">  ")) == "END");
}

}  // namespace

void ReadAdfOutput(ReaderContext& context) {
  // From the worst to the best; a better kind of table replaces the steps so far.
  enum class Table { None, Atoms, Cartesian, Cycle };
  Table best = Table::None;
  // A frequency run prints the equilibrium once, as its input, and then each displaced geometry in full.
  bool displacedGeometries = false;
  std::size_t atomCount = 0;  // of the last geometry section
  const auto readStep = [&](Table table) {
    if (table < best || (displacedGeometries && table != Table::Atoms)) return;
    const Geometry sites = ReadAtomRows(context, table == Table::Cartesian ? 3 : 0);
    if (sites.empty()) return;
    if (table == Table::Atoms) atomCount = sites.size();
    if (atomCount > 0 && sites.size() != atomCount) {
      context.lines.Fail(
          Sprintf("The table of coordinates holds %zu atoms, but the geometry has %zu", sites.size(), atomCount));
    }
    if (std::exchange(best, table) < table || table == Table::Atoms) context.DiscardSteps();
    context.AddStep(sites);
  };

  molData& record = context.record;
  std::vector<double> charges;
  int cycle = 0;               // the number of the last geometry cycle
  bool cycleRepeated = false;  // its heading has come twice, the second for the final geometry
  // Each run (the fragments' first, the molecule's last) begins with the banner and ends with "NORMAL TERMINATION".
  // Where the runs echo their logs ("(LOGFILE)"), which hold the geometry cycles, the output ends with the last log's
  // line "<Oct29-2007> <16:01:22>  END".
  bool ended = true;
  bool echoesLogs = false;
  // The molecule's run names its type in a box ("R U N   T Y P E : FREQUENCIES"); each log echoes every run so far,
  // the fragments' each with its own END, so a log ends the output only once it has reached the molecule's run.
  std::string runType;
  bool logNamesRuns = false, logReachesRun = false;  // of the log under way
  // The titles of the sections, as the run's type, stand in boxes of stars: one lost leaves two rules one under the
  // other, and a frequency run whose type was lost would read its displaced geometries as steps.
  BoxedHeadings boxes{'*'};
  bool grossHeaded = false;  // a table of gross charges has begun, unread, and not yet ended
  // The log says "Geometry Converged" before the final geometry's cycle: its heading lost would drop it unseen.
  std::optional<std::int64_t> converged;
  const auto endRun = [&] {
    ended = true;
    if (const auto line = std::exchange(converged, std::nullopt))
      context.Note("The final geometry of the optimisation is missing; the cycle before it is shown last.", *line);
  };
  // A log's tables of coordinates ("Atom X Y Z (Angstrom)") stand under a heading that names them: that of an
  // atomic fragment's run ("Coordinates"), of a geometry cycle or of a frequency displacement.
  std::int64_t coordinatesHeading = 0;  // the line of the last
  WalkLog(context, [&](std::string_view line) {
    const std::int64_t here = context.lines.GetLineNumber();
    if (line == "Coordinates" ||
        ((line.starts_with("Coordinates in ") || line.starts_with("Coordinates on ")) && IsDigit(line.back()))) {
      coordinatesHeading = here;
    } else if (line.starts_with("Atom ") && line.ends_with("(Angstrom)") && here != coordinatesHeading + 1 &&
               !converged) {
      // After "Geometry Converged" the final geometry's loss is said as such.
      context.Note("A table of coordinates in the log has lost its heading; a geometry cycle may be left out.", here);
    }
    if (line.starts_with("The headers on the normal mode eigenvectors")) {
      // It stands under the heading of the modes, which reads it with them.
      context.Note("The normal modes have lost their heading (Vibrations and Normal Modes) and are left out.", here);
    }
    if (boxes.Lost(line, here)) {
      context.Note(
          "The title of a section between two rules of stars is lost, as the run's type; what follows may be read "
          "otherwise.",
          here);
    }
    if (Contains(line, "Amsterdam Density Functional  (ADF)") || line == "(LOGFILE)" ||
        (line.starts_with('<') && Contains(line, "RunTime:"))) {
      echoesLogs |= line == "(LOGFILE)";
      if (line == "(LOGFILE)") logNamesRuns = logReachesRun = false;
      ended = false;
    } else if (Contains(line, "R U N   T Y P E :")) {
      std::string_view type = Trim(After(line, "T Y P E :"));
      while (!type.empty() && (type.back() == '*' || type.back() == ' ')) type.remove_suffix(1);
      runType = type;
      if (Contains(line, "FREQUENCIES")) displacedGeometries = true;
    } else if (line.starts_with('<') && Contains(line, "RunType") && Contains(line, ":")) {
      logNamesRuns = true;
      logReachesRun |= Trim(After(After(line, "RunType"), ":")) == runType;
    } else if ((IsLogEnd(line) && (runType.empty() || !logNamesRuns || logReachesRun)) ||
               (line == "NORMAL TERMINATION" && !echoesLogs)) {
      endRun();
    } else if (line.starts_with('<') && ContainsIgnoringCase(line, "Geometry Converged")) {
      converged = context.lines.GetLineNumber();
    } else if (line.starts_with("Coordinates in Geometry Cycle") || line.starts_with("Coordinates on Geometry Cycle")) {
      // The cycles of an optimisation are numbered from 1: a heading lost or cut would drop its step unseen. Once
      // converged ("GEOMETRY CONVERGED"), the final geometry is printed again under the last cycle's number, as a
      // step of its own.
      converged.reset();
      const int number = RequireInt(context.lines, Trim(After(line, "Cycle")), "The geometry cycle");
      const bool isFinal = number == cycle && !std::exchange(cycleRepeated, true);
      if (number != 1 && number != cycle + 1 && !isFinal)
        context.lines.Fail(Sprintf("Geometry cycle %d comes where cycle %d belongs", number, cycle + 1));
      if (number != cycle) cycleRepeated = false;
      cycle = number;
      readStep(Table::Cycle);
    } else if (line == "Coordinates (Cartesian)") {
      readStep(Table::Cartesian);
    } else if (line.starts_with("G E O M E T R Y  ***")) {
      readStep(Table::Atoms);
    } else if (line.starts_with("Net Total:") && !std::exchange(grossHeaded, false)) {
      // It ends the table of gross charges, whose heading was lost: the charges shown would be an earlier table's.
      charges.clear();
      context.Note("A table of gross charges has lost its heading and is left out.", context.lines.GetLineNumber());
    } else if (line.starts_with("Gross Charges per Atom")) {
      charges.clear();
      bool read = false;
      ReadOptionalTable(context, "charges", [&] {
        charges = ReadGrossCharges(context.lines);
        read = true;
      });
      // A table passed over, or left out, leaves its Net Total behind.
      grossHeaded = !read;
    } else if (line.starts_with("Vibrations and Normal Modes")) {
      ReadOptionalTable(context, "vibrations",
                        [&] { record.vibrations.push_back(ReadAdfVibrations(context.lines, SiteCount(record))); });
    }
  });
  if (!ended) {
    NoteCutBeforeClosingLine(context);
  } else if (converged) {
    endRun();
  }
  AddStepCountLines(context);
  // Those of the fragments' runs come first, and those of the molecule last.
  if (std::ssize(charges) == SiteCount(record)) {
    StoreCharges(context, charges, AtomValue::Charge1, "Gross Charge");
  } else if (!charges.empty()) {
    context.Note(Sprintf("The last table of gross charges has %d for %d atoms and is left out.", charges.size(),
                         SiteCount(record)));
  }
  AddVibrationLine(context);
  AddValueLines(context);

  if (const Path grid = Path{context.file} += ".t41"; IsUsableFile(grid)) context.AddGrid({grid, GridType::AdfT41});
  AddCubesOfFolder(context, GridType::CpmdCube);
  AddModuleLines(context);
}

}  // namespace osprey
