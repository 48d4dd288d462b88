// VASP grid files: a POSCAR, then blocks of three point counts and their values, the first axis fastest.
#include "readers/vasp/vasp.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/lobster/lobster.h"
#include "readers/property_context.h"
#include "readers/vasp/poscar.h"

namespace osprey {
namespace {

using Counts = std::array<int, 3>;

// VASP writes the CHG of a dynamics run after every tenth step.
constexpr int kStepsPerSnapshot = 10;

std::optional<Counts> ParseGridLine(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  if (words.size() != 3) return std::nullopt;
  Counts counts{};
  for (int axis = 0; axis < 3; ++axis) {
    counts[axis] = ParseInt(words[axis]).value_or(0);
    if (counts[axis] < 1) return std::nullopt;
  }
  return counts;
}

Counts RequireGridLine(TextFileReader& lines) {
  const std::optional<Counts> counts = ParseGridLine(lines.RequireFilledLine("the grid"));
  if (!counts) lines.Fail("The grid's three point counts are missing");
  return *counts;
}

// The count of numbers on a line that holds numbers alone.
std::optional<std::size_t> CountValues(std::string_view line) {
  Tokens tokens{line};
  std::size_t count = 0;
  for (; !tokens.AtEnd(); ++count) {
    if (!tokens.TryDouble()) return std::nullopt;
  }
  return count == 0 ? std::nullopt : std::optional{count};
}

// A block holds at least a tenth of its points in lines (VASP writes 5 or 10 values a line); half of that, and never
// fewer than a few lines, tells it from the atoms' moments.
constexpr std::size_t kPointsPerOrphanLine = 20;
constexpr std::size_t kFewestOrphanLines = 3;

// The augmentation occupancies after a block: one heading "augmentation occupancies ATOM COUNT" for each atom in
// turn, each followed by exactly COUNT values; a noncollinear run may follow them with their imaginary parts, atom by
// atom again under "augmentation occupancies (imaginary part) ATOM COUNT", of the same counts. A line lost or repeated
// inside them, a heading lost, or a file that ends before the last atom's values is told, so that the further grid
// after them is never left out unsaid.
class Augmentation {
 public:
  explicit Augmentation(std::size_t atoms) : atoms_{atoms} {}

  // True for a line of this file's augmentation occupancies (a heading, or values that a heading still owes).
  bool Take(TextFileReader& lines, std::size_t values) {
    const std::string_view line = lines.Line();
    if (values > 0) {
      if (owed_ == 0) return false;
      if (values > owed_)
        lines.Fail(
            Sprintf("The augmentation occupancies of atom %d hold more values than their heading's %d", atom_, count_));
      owed_ -= values;
      return true;
    }
    if (!Contains(line, "augmentation")) return false;
    const std::vector<std::string_view> words = SplitWords(line);
    const bool imaginary = words.size() == 6 && words[2] == "(imaginary" && words[3] == "part)";
    const std::size_t at = imaginary ? 4 : 2;
    const std::optional<int> atom = words.size() == at + 2 ? ParseInt(words[at]) : std::nullopt;
    const std::optional<int> count = words.size() == at + 2 ? ParseInt(words[at + 1]) : std::nullopt;
    if (!atom || !count || *count < 0) lines.Fail("The augmentation heading gives no atom and count of values");
    if (owed_ > 0)
      lines.Fail(
          Sprintf("The augmentation occupancies of atom %d hold fewer values than their heading's %d", atom_, count_));
    if (imaginary != imaginary_) {
      if (!imaginary) lines.Fail("The augmentation occupancies of an atom follow the imaginary parts");
      if (static_cast<std::size_t>(atom_) != atoms_)
        lines.Fail(Sprintf("The imaginary parts of the augmentation occupancies follow atom %d of %zu", atom_, atoms_));
      imaginary_ = true, atom_ = 0;
    }
    if (*atom != atom_ + 1)
      lines.Fail(Sprintf("The augmentation occupancies of atom %d follow those of atom %d", *atom, atom_));
    if (imaginary && std::cmp_greater(*atom, counts_.size()))
      lines.Fail(Sprintf("The imaginary parts of the augmentation occupancies reach atom %d of %zu", *atom, atoms_));
    if (imaginary && *count != counts_[*atom - 1])
      lines.Fail(
          Sprintf("The imaginary part of the augmentation occupancies of atom %d holds %d values, its real "
                  "part %d",
                  *atom, *count, counts_[*atom - 1]));
    if (!imaginary) counts_.push_back(*count);
    atom_ = *atom, count_ = *count, owed_ = static_cast<std::size_t>(*count);
    return true;
  }

  // At the next block's counts or at the end of the file: every atom's values must be whole.
  void CheckWhole(TextFileReader& lines) const {
    if (owed_ > 0) lines.Fail(Sprintf("The file ends inside the augmentation occupancies of atom %d", atom_));
    if (atom_ > 0 && static_cast<std::size_t>(atom_) != atoms_)
      lines.Fail(Sprintf("The augmentation occupancies end with atom %d of %zu", atom_, atoms_));
  }

 private:
  std::size_t atoms_;
  int atom_ = 0, count_ = 0;
  std::size_t owed_ = 0;     // values that the last heading still owes
  bool imaginary_ = false;   // the imaginary parts have begun
  std::vector<int> counts_;  // of each atom's real part
};

// Values left over between two blocks, other than the atoms' moments: a line of the block before given twice, which
// shifted every point after it, so that block is not whole either.
class BlockBeforeNotWhole : public Error {
 public:
  using Error::Error;
};

// The lines of values outside the augmentation occupancies since the block: the atoms' moments, one value for each
// atom, or nothing.
struct Orphans {
  std::vector<std::string> lines;
  std::size_t values = 0;

  // One of the moments' lines given twice, without which they are whole.
  bool MomentLineTwice(std::size_t atoms) const {
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i] == lines[i - 1] && values - CountValues(lines[i]).value_or(0) == atoms) return true;
    }
    return false;
  }
};

// The next block's counts. Lines of values may come before them (augmentation occupancies, the atoms' moments), but
// not a block's worth outside the occupancies: those are a block whose counts do not read, which would be left out
// unsaid.
bool FindGridHeader(TextFileReader& lines, const Counts& counts, std::size_t atoms, const PropertyContext& notes) {
  const std::size_t points = static_cast<std::size_t>(counts[0]) * counts[1] * counts[2];
  const std::size_t most = std::max(kFewestOrphanLines, points / kPointsPerOrphanLine);
  Orphans orphans;
  Augmentation augmentation{atoms};
  while (lines.ReadNextLine()) {
    const std::string_view line = lines.Line();
    if (!Contains(line, ".") && ParseGridLine(line) == counts) {
      augmentation.CheckWhole(lines);
      // Other values than the moments are a line of the block before given twice, which would shift every point
      // after it.
      if (orphans.values != 0 && orphans.values != atoms) {
        if (!orphans.MomentLineTwice(atoms))
          throw BlockBeforeNotWhole{lines.Here(),
                                    Sprintf("%zu values stand before this block, where only the moments of the %zu "
                                            "atoms belong: a line of the block before is given twice",
                                            orphans.values, atoms)};
        notes.Note("A line of the atoms' moments before this block is given twice",
                   lines.GetLineNumber());
      }
      return true;
    }
    const std::size_t values = CountValues(line).value_or(0);
    if (augmentation.Take(lines, values)) {
      if (values == 0 && !orphans.lines.empty())
        lines.Fail("A line of values lies outside the augmentation occupancies, before this heading");
    } else if (values > 0) {
      orphans.values += values;
      orphans.lines.emplace_back(line);
      if (orphans.lines.size() >= most) lines.Fail("A block of values follows whose three point counts do not read");
    }
  }
  augmentation.CheckWhole(lines);
  // The atoms' moments lead the further block (the magnetisation, or the second spin), in a CHGCAR after the
  // occupancies: a CHGCAR of one block ends with its occupancies, and a file that ends with values outside them, the
  // moments whole or not, was cut before or inside the next block's counts.
  if (!orphans.lines.empty()) lines.Fail("The file ends after a line of values that no block follows");
  return false;
}

IsoDataSet EmptyGrid(const TextFileReader& lines, const Counts& counts) {
  IsoDataSet set{.countA = counts[0], .countB = counts[1], .countC = counts[2]};
  CheckGridSize(lines, set, 2);
  return set;
}

// After a block that ends on a full line, lines of values may only be the atoms' moments before the next block's
// counts. Any other line of values is one the block did not hold: a repeated line filled it a line early.
void CheckBlockEnd(TextFileReader& lines, const Counts& counts) {
  const TextFileReader::Position end = lines.Tell();
  if (!lines.ReadNextLine() || !CountValues(lines.Line()) || ParseGridLine(lines.Line()) == counts) {
    lines.Seek(end);
    return;
  }
  while (lines.ReadNextLine() && CountValues(lines.Line()) && ParseGridLine(lines.Line()) != counts) {
  }
  const bool moments = !lines.AtEnd() && ParseGridLine(lines.Line()) == counts;
  lines.Seek(end);
  if (moments) return;
  lines.ReadNextLine();
  lines.Fail(
      Sprintf("The grid of %d x %d x %d points is full before this line of values", counts[0], counts[1], counts[2]));
}

IsoDataSet ReadGridBlock(TextFileReader& lines, const Counts& counts, const CellRecord& cell, double divisor,
                         const Progress& progress) {
  constexpr int kLinesPerReport = 20000;
  IsoDataSet set = EmptyGrid(lines, counts);
  set.box = GridBox{.edges = cell.Vectors()};
  set.values.reserve(set.PointCount());
  // Every line holds as many values as the first, but the last of the block, which may hold fewer, or be filled up
  // with values that are not the grid's.
  std::size_t perLine = 0, read = 0;
  while (set.values.size() < set.PointCount()) {
    const std::size_t owed = set.PointCount() - set.values.size();
    lines.Require("the end of the grid");
    LineNumbers tokens{lines};
    if (!lines.LineIsComplete()) lines.Fail("The file ends inside the grid");
    read = 0;
    for (; !tokens.AtEnd(); ++read) {
      const double number = tokens.Double("A value of the grid");
      if (set.values.size() < set.PointCount()) set.values.push_back(number / divisor);
    }
    if (perLine == 0) perLine = read;
    if (read > perLine || (read < perLine && set.values.size() < set.PointCount()))
      lines.Fail(Sprintf("This line of the grid holds %d values, the first %d", read, perLine));
    // The last line holds what remains of the grid, or a whole line filled up with values that are not the grid's:
    // one between lost a value, and the values taken for the grid's last would be another's.
    if (read > owed && read != perLine)
      lines.Fail(Sprintf("The grid's last line holds %d values, where %d remain of the grid and a whole line holds %d",
                         read, owed, perLine));
    if (lines.GetLineNumber() % kLinesPerReport == 0) ReportProgress(progress, lines.FractionRead());
  }
  if (read == perLine) CheckBlockEnd(lines, counts);
  set.UpdateRange();
  return set;
}

// Reads further blocks while `readNext` gives any. False after a block that is broken, which is left out; a block
// found not whole only once the next is sought is the caller's to leave out.
constexpr std::string_view kFurtherGridLeftOut = "A further grid of the file is left out";

bool ReadFurtherBlocks(const std::function<bool()>& readNext, const PropertyContext& notes) {
  try {
    while (readNext()) {
    }
    return true;
  } catch (const BlockBeforeNotWhole&) {
    throw;
  } catch (const Error& problem) {
    notes.Note(problem, kFurtherGridLeftOut);
    return false;
  }
}

IsoDataSet SpinDensity(const IsoDataSet& total, const IsoDataSet& difference, double sign, const char* name) {
  IsoDataSet spin = total;
  spin.name = name;
  for (std::size_t i = 0; i < spin.values.size(); ++i)
    spin.values[i] = (total.values[i] + sign * difference.values[i]) / 2;
  spin.UpdateRange();
  return spin;
}

std::vector<IsoDataSet> ReadBlockFile(TextFileReader& lines, GridType type, const PropertyContext& notes) {
  const Progress& progress = notes.progress;
  const PoscarData poscar = ParsePoscar(lines);
  const CellRecord& cell = poscar.cell;
  const std::size_t atoms = poscar.positions.size();
  const double divisor = type == GridType::Locpot || type == GridType::Elfcar ? 1 : CellVolume(cell);
  const Counts counts = RequireGridLine(lines);
  std::vector<IsoDataSet> sets;
  sets.push_back(ReadGridBlock(lines, counts, cell, divisor, progress));
  bool whole = false;
  try {
    whole = ReadFurtherBlocks(
        [&] {
          if (!FindGridHeader(lines, counts, atoms, notes)) return false;
          sets.push_back(ReadGridBlock(lines, counts, cell, divisor, progress));
          return true;
        },
        notes);
  } catch (const BlockBeforeNotWhole& problem) {
    // The first block broken, nothing of the file is whole; a further one, it is left out with those after it.
    if (sets.size() == 1) throw;
    sets.pop_back();
    notes.Note(problem, kFurtherGridLeftOut);
  }

  // A spin-polarised ELFCAR or LOCPOT holds the function of each spin; a CHGCAR the density and the magnetisation,
  // from which the densities of the two spins are made. A noncollinear CHGCAR holds the density and the three
  // components of the magnetisation, none of which is the difference of two spins.
  const bool twoSpins = whole && sets.size() == 2;
  const bool blocksOfSpins = type == GridType::Elfcar || type == GridType::Locpot;
  const bool noncollinear = whole && sets.size() == 4 && !blocksOfSpins;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    sets[i].name = twoSpins && blocksOfSpins ? Sprintf("Spin %d", i + 1)
                   : i == 0                  ? "Spin 1 + Spin 2"
                   : noncollinear            ? Sprintf("Magnetisation %c", "xyz"[i - 1])
                   : i == 1                  ? "Spin 1 - Spin 2"
                                             : "VASP Data";
  }
  if (twoSpins && !blocksOfSpins) {
    sets.push_back(SpinDensity(sets[0], sets[1], 1, "Spin 1"));
    sets.push_back(SpinDensity(sets[0], sets[1], -1, "Spin 2"));
  }
  return sets;
}

// Passes over the magnetisation blocks after a snapshot's density. False at the end of the file.
bool SkipToNextSnapshot(TextFileReader& lines, const Counts& counts) {
  TextFileReader::Position start = lines.Tell(), lastBlank = start;
  while (lines.ReadNextLine()) {
    if (IsBlank(lines.Line())) {
      lastBlank = std::exchange(start, lines.Tell());
    } else if (ParseGridLine(lines.Line()) == counts) {
      ReadGridBlock(lines, counts, {}, 1, {});
      lastBlank = start = lines.Tell();
    } else {
      // A lone number is the scale, below a comment that was blank.
      lines.Seek(ParseDouble(lines.Line()) ? lastBlank : start);
      return true;
    }
  }
  return false;
}

std::vector<IsoDataSet> ReadSnapshots(TextFileReader& lines, int stepCount, const PropertyContext& notes) {
  const Progress& progress = notes.progress;
  std::vector<IsoDataSet> sets;
  const auto readSnapshot = [&] {
    const CellRecord cell = ParsePoscar(lines).cell;
    IsoDataSet set = ReadGridBlock(lines, RequireGridLine(lines), cell, CellVolume(cell), progress);
    set.name = "CHG";
    const int first = static_cast<int>(sets.size()) * kStepsPerSnapshot;
    set.frames = FrameSpan{first, first + kStepsPerSnapshot};
    sets.push_back(std::move(set));
    return true;
  };
  readSnapshot();
  ReadFurtherBlocks(
      [&] {
        return std::ssize(sets) * kStepsPerSnapshot < stepCount && SkipToNextSnapshot(lines, sets.back().Counts()) &&
               readSnapshot();
      },
      notes);
  return sets;
}

}  // namespace

void CheckVaspGridCounts(TextFileReader& lines) {
  while (lines.ReadNextLine()) {
    if (IsBlank(lines.Line())) continue;
    if (const std::optional<Counts> counts = ParseGridLine(lines.Line())) EmptyGrid(lines, *counts);
    return;
  }
}

std::vector<IsoDataSet> LoadVaspGrid(const GridSource& source, const molData& record, const Progress& progress) {
  // A grid file may have gone since the folder was read; LOBSTER's wave functions are said missing alike.
  TextFileReader lines;
  if (!lines.Open(source.file))
    throw Error{Sprintf("Can not find 15 file %s!\nExiting Now!\n", ToUtf8(source.file.string()))};
  if (source.type == GridType::Lobster) return LoadLobsterGrid(source, record, progress);
  // Its messages name the file and line, as a reader's do.
  const PropertyContext notes{lines, PropertyType::Unknown, 0, record, progress};
  if (source.type == GridType::Chg) return ReadSnapshots(lines, record.NumberOfSteps(), notes);
  return ReadBlockFile(lines, source.type, notes);
}

}  // namespace osprey
