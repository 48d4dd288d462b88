// SIESTA's "flexible data format": labels with values, and blocks, in any order and spread over included files.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/vector3.h"
#include "readers/periodic/input_syntax.h"

namespace osprey {

// In lower case and without ".", "_" and "-", none of which count in a label.
std::string FdfKey(std::string_view label);

// Of a label that is given twice, the first counts.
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

 private:
  void Read(TextFileReader& lines);
  void ReadIncluded(const TextFileReader& from, std::string_view name);

  Includes includes_;
  std::map<std::string, std::string> values_;
  std::map<std::string, Block> blocks_;
  std::map<std::string, std::vector<Place>> places_;   // of a value, or of each block line
  std::optional<std::pair<std::string, Block>> open_;  // the block being read
  std::string openedName_;                             // its label as the file writes it
  Place openedAt_;                                     // the line that began it
};

// The numbers of a label's value or of a line of its block, read as base/line_numbers.h reads those of a line: a
// refusal names the file and the line in the same words.
//   FdfRow row{fdf, "LatticeVectors", 2};
//   const Vector3 c = row.Vector("A lattice vector");
//   row.End();
class FdfRow {
 public:
  // Line `row` of the label's block, which must exist.
  FdfRow(const FdfFile& fdf, std::string_view label, std::size_t row, std::string_view alsoSeparating = {});
  // `text`, the label's value or a part of a line of its block, which must outlive this object.
  FdfRow(const FdfFile& fdf, std::string_view label, std::size_t row, std::string_view text,
         std::string_view alsoSeparating);

  double Double(std::string_view what);
  int Int(std::string_view what);
  Vector3 Vector(std::string_view what);
  // Fails unless the row ends here.
  void End() const;

  std::string_view Word() { return tokens_.Next(); }
  bool AtEnd() const { return tokens_.AtEnd(); }
  [[noreturn]] void Fail(std::string_view problem) const { fdf_.Fail(label_, row_, problem); }

 private:
  const FdfFile& fdf_;
  std::string label_;
  std::size_t row_;
  Tokens tokens_;
  std::size_t numbersRead_ = 0;
};

}  // namespace osprey
