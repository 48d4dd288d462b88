#include "fuzz/garble.h"

#include <algorithm>
#include <string_view>

namespace osprey {
namespace {

// clang-format off
constexpr std::string_view kOddWords[] = {
    "", "0", "1", "2", "3", "-1", "-2", "7", "64", "119", "231", "1000", "46341", "99999", "1000000", "2147483647",
    "-2147483647", "-2147483648", "4294967296", "0.0", "0.5", "0.01", "0.1", "90", "180", "179.999", "1e-5", "1e-300",
    "1e5", "1e10", "-1e19", "1e39", "1e155", "1e308", "-1e308", "NaN", "Infinity", "********", "X", "H", "Cs", "\xff"};
// clang-format on

struct Stretch {
  std::size_t start;
  std::size_t length;
};

// What lies around `at` between two of the `bounds`.
Stretch Around(std::string_view text, std::size_t at, std::string_view bounds) {
  const std::size_t start = at == 0 ? 0 : text.find_last_of(bounds, at - 1) + 1;
  return {start, std::min(text.find_first_of(bounds, at), text.size()) - start};
}

// Keeps the columns where the new word is short enough, for the formats that count them.
void ReplaceWord(std::string& text, std::size_t at, std::string word) {
  const auto [start, length] = Around(text, at, " \t\n=\"',<>()");
  if (word.size() < length && start > 0 && text[start - 1] == ' ') word.insert(0, length - word.size(), ' ');
  text.replace(start, length, word);
}

}  // namespace

std::string Garble(std::string text, std::minstd_rand& random) {
  if (text.empty()) return text;
  const auto below = [&](std::size_t limit) { return random() % limit; };
  const std::size_t at = below(text.size());
  const auto nextOr = [&](std::size_t found) { return found == text.npos ? at : found; };
  const Stretch line = Around(text, at, "\n");
  const std::string lineText = text.substr(line.start, line.length) + "\n";
  const std::string oddWord{kOddWords[below(std::size(kOddWords))]};
  switch (below(12)) {
    case 0: return text.erase(at);
    case 1: return text.erase(line.start, line.length + 1);
    case 2: return text.erase(at, line.start + line.length - at);
    case 3: return text.erase(line.start, below(1000));
    case 4: return text.insert(line.start, lineText);
    case 5: return text.insert(Around(text, below(text.size()), "\n").start, lineText);
    case 6: return text.insert(Around(text, below(text.size()), "\n").start, text.substr(line.start, below(2000)));
    case 7: ReplaceWord(text, nextOr(text.find_first_not_of(" \n", at)), oddWord); return text;
    default: ReplaceWord(text, nextOr(text.find_first_of("0123456789", at)), oddWord); return text;
  }
}

}  // namespace osprey
