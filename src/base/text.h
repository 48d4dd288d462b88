// Small operations on text. Text is UTF-8; case and white space mean their ASCII forms.
#pragma once

#include <fmt/printf.h>

#include <string>
#include <string_view>
#include <vector>

namespace osprey {

std::string VSprintf(std::string_view format, fmt::printf_args arguments);

// printf without a locale: always writes "." and takes strings for %s. Throws on a bad format.
template <class... Arguments>
std::string Sprintf(std::string_view format, const Arguments&... arguments) {
  return VSprintf(format, fmt::make_printf_args(arguments...));
}

// A value as the accuracy settings ask: 0 to 10 decimals; 11 counts as 10, and any other count as 3.
std::string FormatNumber(int decimals, double value);

constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trim(std::string_view text);
inline bool IsBlank(std::string_view text) { return Trim(text).empty(); }
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }
bool ContainsIgnoringCase(std::string_view text, std::string_view part);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// What precedes the first `marker` (all of the text when there is none), and what follows it (nothing then).
std::string_view Before(std::string_view text, std::string_view marker);
std::string_view After(std::string_view text, std::string_view marker);

// The text up to the first of the characters that begin a comment.
std::string_view StripComment(std::string_view text, std::string_view commentCharacters);

// A fixed-width field, counted from 0; shorter or empty where the line ends early.
std::string_view Field(std::string_view line, std::size_t first, std::size_t width);

// Words between white space and any of `alsoSeparating`; never an empty word.
std::vector<std::string_view> SplitWords(std::string_view text, std::string_view alsoSeparating = {});
// The pieces between separators, empty ones included.
std::vector<std::string_view> Split(std::string_view text, char separator);

std::string Join(const std::vector<std::string>& pieces, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Characters, not bytes, of a UTF-8 text.
int CharacterCount(std::string_view text);

// Each line longer than `columns` characters broken at its blanks into lines that are not. From a word longer than
// that on, the rest of the line is left as it is.
std::string WrapAtBlanks(std::string_view text, int columns);

// Bytes from a file as text to show: unchanged when they are valid UTF-8, else read as Latin-1.
std::string ToUtf8(std::string_view bytes);

}  // namespace osprey
