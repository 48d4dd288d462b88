// SIESTA's "flexible data format": labels with values, and blocks, in any order and spread over included files.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_numbers.h"
#include "base/vector3.h"
#include "readers/periodic/input_syntax.h"

namespace osprey {

// In lower case and without ".", "_" and "-", none of which count in a label.
std::string FdfKey(std::string_view label);

// Of a label that is given twice, the first counts. Of SIESTA's output, the dump of its input is read.
class FdfFile {
 public:
  using Block = std::vector<std::string>;  // its lines, without comments and empty lines

  explicit FdfFile(TextFileReader& lines);

  std::string_view Value(std::string_view label) const;  // empty when it is not given
  bool Has(std::string_view label) const;                // given, with a value or without one
  const Block* FindBlock(std::string_view label) const;
  // Throws an Error with the file and the line of the label's value, or of line `row` of its block.
  [[noreturn]] void Fail(std::string_view label, std::string_view problem) const;
  [[noreturn]] void Fail(std::string_view label, std::size_t row, std::string_view problem) const;
  // What was left out, each with the line that names it: an included file that is missing.
  const std::vector<std::pair<Place, std::string>>& Notes() const { return notes_; }
  // SIESTA's output, whose dump of the input was read to its end: the lines that follow are the run's own.
  bool IsDumpRead() const { return echo_ == Echo::Ended; }
  // SIESTA's output that names the input it read ("reinit: Reading from file h_chain.fdf") and dumps none, as SIESTA 5
  // does: nothing of it was read, and the run's own lines hold the structure.
  bool IsOutputWithoutDump() const { return echo_ == Echo::Awaited; }
  // The numbers of line `row` of the label's block, which must exist, or of `text`, the label's value or a part of a
  // line of its block, which must outlive them: a refusal names the file and the line of that row.
  //   LineNumbers row = fdf.Row("LatticeVectors", 2);
  //   const Vector3 c = row.Vector("A lattice vector");
  //   row.End();
  LineNumbers Row(std::string_view label, std::size_t row, std::string_view alsoSeparating = {}) const;
  LineNumbers Numbers(std::string_view label, std::size_t row, std::string_view text,
                      std::string_view alsoSeparating = {}) const;

 private:
  Place PlaceOf(std::string_view label, std::size_t row) const;  // line 0 when it is not known
  void Read(TextFileReader& lines);
  void ReadIncluded(const TextFileReader& from, std::string_view name);
  [[noreturn]] void FailBlock(const TextFileReader& lines, const std::string& problem) const;

  Includes includes_;
  std::vector<std::pair<Place, std::string>> notes_;
  std::map<std::string, std::string> values_;
  std::map<std::string, Block> blocks_;
  std::map<std::string, std::vector<Place>> places_;   // of a value, or of each block line
  std::optional<std::pair<std::string, Block>> open_;  // the block being read
  std::string openedName_;                             // its label as the file writes it
  bool isPassingOver_ = false;                         // the rows after a "%" line that begins no block
  Place openedAt_;                                     // the line that began it
  // An output holds its input between two lines that say so: the rest is not read. After its line "reinit: Reading
  // from ..." the dump is awaited, and the lines before it are the run's.
  enum class Echo { None, Awaited, Inside, Ended };
  Echo echo_ = Echo::None;
  Place dumpAt_;  // the line that begins the dump
  // SIESTA logs each label that a run looked up, "PAO.Filter  F  # default value", to fdf-NNNNN.log: a record of the
  // run that begins a block each time it was looked up and seldom ends it, not an input.
  bool isLookupLog_ = false;
};

}  // namespace osprey
