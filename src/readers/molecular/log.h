// What the readers of quantum-chemistry logs share: the walk over the lines, and the tables that they all print.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_numbers.h"
#include "readers/reader_context.h"

namespace osprey {

// Hands `handle` each trimmed line that is not blank and no row of numbers; it may read on. When the file ends
// inside what it reads, the steps so far are kept and the user is told.
void WalkLog(ReaderContext& context, const std::function<void(std::string_view line)>& handle);

// Where the file ends without its last line break, the line at which the walk stopped, trimmed; else nothing. Its
// text is whole, and a reader tests it for the closing line; its numbers may have been cut, and are not read.
std::string_view LastLineWithoutBreak(const TextFileReader& lines);

// For a log that did not reach its program's closing line: says that the file ends early, unless the walk has said
// so already, where the end cut a table.
void NoteCutBeforeClosingLine(ReaderContext& context);

// For a table without which the structure is still right: one that cannot be read is left out with a warning.
void ReadOptionalTable(ReaderContext& context, std::string_view what, const std::function<void()>& read);

// The next line, trimmed, and the next that is not blank. Both throw unless it was written to its end.
std::string_view NextRow(TextFileReader& lines);
std::string_view NextTextRow(TextFileReader& lines);
// Reads on, over at most `most` lines, to the first row that `fits`.
std::string_view SeekRow(TextFileReader& lines, int most, const std::function<bool(std::string_view)>& fits);

// A boxed heading stands between two equal rules of dashes or stars: one lost leaves the rules one under the other.
class BoxedHeadings {
 public:
  explicit BoxedHeadings(char rule) : rule_{rule} {}
  // True when `line`, the file's line `number`, is a rule right under an equal one. Give it every line.
  bool Lost(std::string_view line, std::int64_t number);

 private:
  char rule_;
  std::string last_;            // the last rule, and its line
  std::int64_t lastLine_ = 0;
};
bool BeginsWithDigit(std::string_view row);

// The numbers with a decimal point at the end of a row, where labels come first and columns may run together.
struct RowEnd {
  std::string_view head;
  std::vector<double> numbers;
};
RowEnd SplitRowEnd(std::string_view row);
// Exactly `count` of them; throws when there are fewer or more.
RowEnd RequireRowEnd(const TextFileReader& lines, std::string_view row, std::size_t count);
// The first of them, in a table of charges after the atom's number and symbol; throws when there is none, or when
// the row is not that of atom `atomNumber` (from 1).
double ChargeOfRow(const TextFileReader& lines, std::string_view row, int atomNumber);
// Whether the row is one of such a table, as a row given twice after its last one is.
bool IsChargeRow(std::string_view row);

// Into the latest step, which names the kind of value. Does nothing before the first step.
void StoreEnergy(molData& record, double energy, const char* name = "SCF Energy");
// The same for the second energy of a step, such as a correlated total beside the SCF.
void StoreSecondEnergy(molData& record, double energy, const char* name);
void StoreCharges(ReaderContext& context, const std::vector<double>& charges, AtomValue kind, const char* name);
// Of the latest step.
int SiteCount(const molData& record);

// For a log that prints one geometry again and again: adds a step only when an atom has moved.
void AddStepIfMoved(ReaderContext& context, std::span<const AtomSite> sites);

// A block of modes in columns, with three rows an atom, from the row "1 C X ..." on.
void ReadComponentRows(TextFileReader& lines, std::span<VibrationMode> modes, int atomCount);
// Appends modes with these frequencies, numbered on, and returns them.
std::span<VibrationMode> AddModes(VibrationSet& set, const std::vector<double>& frequencies);

// Far above the basis of any job (a job of 1,000 or 10,000 functions is ordinary): a table that counts more is left
// out, and said.
inline constexpr int kMostOrbitals = 100'000;
// A block of orbitals in columns, one row a basis function: "12 C 2 X ..." or "12 2 c x ...", from the next row on.
void ReadOrbitalRows(TextFileReader& lines, std::span<MolecularOrbital> orbitals, int functionCount);

// The info text: atoms and steps (this throws when there are none); vibrations; charges, energies and the dipole.
// Every geometry of a log holds the atoms of its first, in their order: a row lost or given twice is refused. The
// first is kept in `first`.
void RequireFirstAtoms(const TextFileReader& lines, const std::vector<AtomSite>& sites, std::vector<int>& first);

void AddStepCountLines(ReaderContext& context);
// Where each step's energy comes on a line of its own, one lost leaves its step without one: says which steps have
// none, when others have one.
void SayStepsWithoutEnergy(ReaderContext& context);
void AddVibrationLine(ReaderContext& context);
void AddValueLines(ReaderContext& context);

}  // namespace osprey
