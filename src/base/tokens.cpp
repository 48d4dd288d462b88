#include "base/tokens.h"

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"

namespace osprey {
namespace {

inline bool Separates(char c, std::string_view separators) {
  return IsSpace(c) || (!separators.empty() && separators.find(c) != separators.npos);
}

inline const char* SkipSeparators(const char* p, const char* last, std::string_view separators) {
  while (p != last && Separates(*p, separators)) ++p;
  return p;
}

// Whether the rest of a word is further columns that have run into the one before, and not the "-31G" of "6-31G".
bool IsFusedColumn(const char* p, const char* last, std::string_view separators) {
  double ignored = 0;
  if (*p != '-' && *p != '+') return false;
  const char* end = ScanDouble(p, last, ignored);
  return end != p && (end == last || *end == '-' || *end == '+' || Separates(*end, separators));
}

// The number that comes next goes into `value`; false, with `rest` as it was, when none does. A flag and a value
// written in place, rather than an optional, keep the loop over a long line of numbers free of stalls.
template <class Number, auto Scan>
inline bool TakeNumber(std::string_view& rest, std::string_view separators, Number& value) {
  const char* last = rest.data() + rest.size();
  const char* first = SkipSeparators(rest.data(), last, separators);
  const char* end = Scan(first, last, value);
  if (end == first) return false;
  if (end != last && !Separates(*end, separators) && !IsFusedColumn(end, last, separators)) return false;
  rest = {end, static_cast<std::size_t>(last - end)};
  return true;
}

[[noreturn]] void FailToFind(std::string_view expected, std::string_view line) {
  throw Error{Sprintf("Expected %s in the line \"%s\"", expected, ToUtf8(Trim(line).substr(0, 160)))};
}

}  // namespace

bool Tokens::AtEnd() const {
  const char* last = rest_.data() + rest_.size();
  return SkipSeparators(rest_.data(), last, separators_) == last;
}

std::string_view Tokens::Rest() const { return Trim(rest_); }

std::string_view Tokens::Next() {
  const char* last = rest_.data() + rest_.size();
  const char* first = SkipSeparators(rest_.data(), last, separators_);
  const char* end = first;
  while (end != last && !Separates(*end, separators_)) ++end;
  rest_ = {end, static_cast<std::size_t>(last - end)};
  return {first, static_cast<std::size_t>(end - first)};
}

std::string_view Tokens::Peek() const { return Tokens{*this}.Next(); }

Tokens& Tokens::Skip(int words) {
  while (words > 0 && !Next().empty()) --words;
  return *this;
}

int Tokens::NextInt() {
  int value = 0;
  if (!TakeNumber<int, ScanInt>(rest_, separators_, value)) FailToFind("a whole number", line_);
  return value;
}

double Tokens::NextDouble() {
  double value = 0;
  if (!TakeNumber<double, ScanDouble>(rest_, separators_, value)) FailToFind("a number", line_);
  return value;
}

Vector3 Tokens::NextVector() {
  if (const auto value = TryVector()) return *value;
  FailToFind("three numbers", line_);
}

std::optional<int> Tokens::TryInt() {
  int value = 0;
  return TakeNumber<int, ScanInt>(rest_, separators_, value) ? std::optional{value} : std::nullopt;
}

std::optional<double> Tokens::TryDouble() {
  double value = 0;
  return TakeNumber<double, ScanDouble>(rest_, separators_, value) ? std::optional{value} : std::nullopt;
}

std::optional<Vector3> Tokens::TryVector() {
  std::string_view rest = rest_;
  Vector3 vector;
  for (int axis = 0; axis < 3; ++axis) {
    if (!TakeNumber<double, ScanDouble>(rest, separators_, vector[axis])) return std::nullopt;
  }
  rest_ = rest;
  return vector;
}

std::vector<double> Tokens::DoublesUntilWord() {
  std::vector<double> values;
  double value = 0;
  while (TakeNumber<double, ScanDouble>(rest_, separators_, value)) values.push_back(value);
  return values;
}

}  // namespace osprey
