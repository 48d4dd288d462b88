// The syntax of CIF: data blocks of tagged values and loops, without their meaning.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace osprey {

// "?" (unknown) and "." (inapplicable) stand in the place of a value.
inline bool IsCifNull(std::string_view value) { return value.empty() || value == "?" || value == "."; }

struct CifBlock {
  std::string name;
  std::string source;  // the file's name
  int line = 0;        // of its heading "data_..."; 0 where it is not known
  // By tag, in lower case and with "_" for ".", so that "_cell.length_a" is "_cell_length_a". A value outside a loop is
  // a column of one. Quotes are removed.
  std::map<std::string, std::vector<std::string>, std::less<>> columns;
  std::map<std::string, std::vector<int>, std::less<>> lines;  // where each value of a column begins

  // Of the first of these tags that has a value; empty when none has.
  std::span<const std::string> Column(std::initializer_list<std::string_view> tags) const;
  std::string_view Value(std::initializer_list<std::string_view> tags) const;
  // "a.cif, line 12": where a value of one of the columns stands; the block's name for a text that is none of them.
  std::string Where(const std::string& value) const;
  // Throws an Error that names the value's line, or the block where the line is not known.
  [[noreturn]] void Fail(const std::string& value, std::string_view problem) const;
};

// Throws an Error with `source` and the line number when the syntax is broken, or when a tag has no value.
std::vector<CifBlock> ParseCif(std::string text, const std::string& source);

}  // namespace osprey
