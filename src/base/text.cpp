#include "base/text.h"

#include <algorithm>
#include <utility>

#include "base/characters.h"

namespace osprey {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool SameLetter(char a, char b) { return Upper(a) == Upper(b); }

// The length of the UTF-8 sequence at the start of `bytes`; 0 when it is not a valid one.
std::size_t SequenceLength(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || bytes.size() < length) return 0;
  unsigned code = lead & (0x7FU >> length);
  for (const char c : bytes.substr(1, length - 1)) {
    if (!ContinuesCharacter(c)) return 0;
    code = code << 6 | (c & 0x3F);
  }
  const bool overlong = code < (length == 4 ? 0x10000U : length == 3 ? 0x800U : 0x80U);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t length = SequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

}  // namespace

std::string VSprintf(std::string_view format, fmt::printf_args arguments) {
  return fmt::vsprintf(fmt::string_view{format.data(), format.size()}, arguments);
}

std::string FormatNumber(int decimals, double value) {
  constexpr int kMostDecimals = 10, kDefaultDecimals = 3;
  return Sprintf("%.*f",
                 decimals < 0 || decimals > kMostDecimals + 1 ? kDefaultDecimals : std::min(decimals, kMostDecimals),
                 value);
}

std::string_view Trim(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && IsSpace(*first)) ++first;
  while (first != last && IsSpace(last[-1])) --last;
  return {first, static_cast<std::size_t>(last - first)};
}

std::string ToUpper(std::string_view text) {
  std::string result{text};
  for (char& c : result) c = Upper(c);
  return result;
}

std::string ToLower(std::string_view text) {
  std::string result{text};
  for (char& c : result) c = Lower(c);
  return result;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  return part.empty() || std::search(text.begin(), text.end(), part.begin(), part.end(), SameLetter) != text.end();
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Before(std::string_view text, std::string_view marker) { return text.substr(0, text.find(marker)); }

std::string_view After(std::string_view text, std::string_view marker) {
  const std::size_t at = text.find(marker);
  return text.substr(at == text.npos ? text.size() : at + marker.size());
}

std::string_view StripComment(std::string_view text, std::string_view commentCharacters) {
  return text.substr(0, text.find_first_of(commentCharacters));
}

std::string_view Field(std::string_view line, std::size_t first, std::size_t width) {
  return line.substr(std::min(first, line.size()), width);
}

std::vector<std::string_view> SplitWords(std::string_view text, std::string_view alsoSeparating) {
  std::vector<std::string_view> words;
  std::size_t first = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsSpace(text[i]) && alsoSeparating.find(text[i]) == text.npos) continue;
    if (i > first) words.push_back(text.substr(first, i - first));
    first = i + 1;
  }
  return words;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t at; (at = text.find(separator)) != text.npos; text.remove_prefix(at + 1))
    pieces.push_back(text.substr(0, at));
  pieces.push_back(text);
  return pieces;
}

std::string Join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string result;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) result += separator;
    result += pieces[i];
  }
  return result;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  for (std::size_t at; !from.empty() && (at = text.find(from)) != text.npos; text.remove_prefix(at + from.size()))
    result.append(text.substr(0, at)).append(to);
  return result.append(text);
}

std::string ToUtf8(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string{bytes};
  std::string result;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x80) result += static_cast<char>(0xC0 | code >> 6);
    result += code >= 0x80 ? static_cast<char>(0x80 | (code & 0x3F)) : c;
  }
  return result;
}

int CharacterCount(std::string_view text) {
  return static_cast<int>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string WrapAtBlanks(std::string_view text, int columns) {
  std::string wrapped;
  bool first = true;
  for (std::string_view line : Split(text, '\n')) {
    if (!std::exchange(first, false)) wrapped += '\n';
    while (CharacterCount(line) > columns) {
      std::size_t cut = 0;
      for (std::size_t blank = line.find(' '); blank != line.npos && CharacterCount(line.substr(0, blank)) <= columns;
           blank = line.find(' ', blank + 1))
        cut = blank;
      if (cut == 0) break;
      wrapped.append(line.substr(0, cut)) += '\n';
      line.remove_prefix(cut + 1);
    }
    wrapped += line;
  }
  return wrapped;
}

}  // namespace osprey
