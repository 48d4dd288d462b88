#include "plot/postscript_text.h"

#include "base/characters.h"
#include "base/text.h"

namespace osprey {
namespace {

// The Symbol font's letters for U+0391 to U+03A9, and for U+03B1 to U+03C9.
constexpr std::string_view kGreekCapitals = "ABGDEZHQIKLMNXOPR?STUFCYW";
constexpr std::string_view kGreekSmall = "abgdezhqiklmnxoprVstufcyw";

PostScriptRun Translate(std::string_view character) {
  const char first = character[0];
  if (character.size() == 1 && first >= ' ' && first <= '~') {
    return {Contains("()\\", character) ? Sprintf("\\%03o", static_cast<int>(first)) : std::string{character}};
  }
  if (character == "\u00C5" || character == "\u212B") return {"\\305"};
  if (character.size() == 2) {
    const std::size_t code = (first & 0x1F) << 6 | (character[1] & 0x3F);
    if (code - 0x391 < kGreekCapitals.size()) return {{kGreekCapitals[code - 0x391]}, true};
    if (code - 0x3B1 < kGreekSmall.size()) return {{kGreekSmall[code - 0x3B1]}, true};
  }
  return {"?"};
}

}  // namespace

std::vector<PostScriptRun> SplitIntoPostScriptRuns(std::string_view text) {
  std::vector<PostScriptRun> runs;
  while (!text.empty()) {
    const std::string_view character = FirstCharacter(text);
    text.remove_prefix(character.size());
    const PostScriptRun piece = Translate(character);
    if (runs.empty() || runs.back().symbolFont != piece.symbolFont) runs.push_back({.symbolFont = piece.symbolFont});
    runs.back().escaped += piece.escaped;
    runs.back().source += character;
  }
  return runs;
}

}  // namespace osprey
