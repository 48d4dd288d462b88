// SIESTA's "flexible data format": labels with values, and blocks, in any order and spread over included files.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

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
  std::map<std::string, std::vector<Place>> places_;        // of a value, or of each block line
  std::optional<std::pair<std::string, Block>> open_;       // the block being read
};

}  // namespace osprey
