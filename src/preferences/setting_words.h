// The words of a line in a preference file. Only the blank separates them; a tab belongs to its word.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/typed_numbers.h"

namespace osprey {

class SettingWords {
 public:
  explicit SettingWords(std::string_view text) : rest_{text} {}

  bool AtEnd() const { return rest_.find_first_not_of(' ') == rest_.npos; }
  std::string_view Rest() const { return rest_; }

  // Empty at the end of the line. The separator that ends the word is consumed.
  std::string_view Next(char separator = ' ') {
    rest_.remove_prefix(std::min(rest_.find_first_not_of(separator), rest_.size()));
    const std::string_view word = rest_.substr(0, rest_.find(separator));
    rest_.remove_prefix(std::min(word.size() + 1, rest_.size()));
    return word;
  }
  std::string_view NextKey() { return Next('='); }
  // Nothing for a word that is missing or does not read whole as a number, as ReadTypedNumber has it.
  std::optional<int> NextInt() { return ReadTypedInteger(Next()); }
  std::optional<double> NextDouble() { return ReadTypedNumber(Next()); }
  bool ReadOnOffToken() { return Next() == "1"; }

 private:
  std::string_view rest_;
};

}  // namespace osprey
