#include "base/typed_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"

namespace osprey {
namespace {

// Reads "number (/ number)*" and the "+" or "-" terms that follow, each with blanks around it.
class TypedExpression {
 public:
  explicit TypedExpression(std::string_view text) : p_{text.data()}, last_{text.data() + text.size()} {}

  std::optional<double> Read() {
    std::optional<double> value = Term();
    while (value && SkipBlanks() != last_) {
      const char operation = *p_++;
      if (operation != '+' && operation != '-') return std::nullopt;
      const std::optional<double> term = Term();
      if (!term) return std::nullopt;
      *value = operation == '+' ? *value + *term : *value - *term;
    }
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
  }

 private:
  const char* SkipBlanks() {
    while (p_ != last_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    return p_;
  }

  std::optional<double> Number() {
    SkipBlanks();
    double value = 0;
    const char* end = ScanDouble(p_, last_, value);
    if (end == p_) return std::nullopt;
    p_ = end;
    return value;
  }

  std::optional<double> Term() {
    std::optional<double> value = Number();
    while (value && SkipBlanks() != last_ && *p_ == '/') {
      ++p_;
      const std::optional<double> divisor = Number();
      if (!divisor || *divisor == 0) return std::nullopt;
      *value /= *divisor;
    }
    return value;
  }

  const char* p_;
  const char* last_;
};

}  // namespace

std::optional<double> ReadTypedNumber(std::string_view text) {
  const std::string plain = ReplaceAll(Trim(text), ",", ".");
  if (plain.empty()) return std::nullopt;
  return TypedExpression{plain}.Read();
}

std::optional<int> ReadTypedInteger(std::string_view text) {
  text = Trim(text);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const bool hexadecimal = StartsWithIgnoringCase(text, "0x");
  if (hexadecimal) text.remove_prefix(2);
  if (text.empty() || text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  std::int64_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, problem] = std::from_chars(text.data(), last, value, hexadecimal ? 16 : 10);
  if (problem != std::errc{} || end != last) return std::nullopt;
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

namespace {

// Digits, with a sign or not, as a whole number is typed.
bool LooksWhole(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string NotANumberMessage(std::string_view what, std::string_view text, bool whole) {
  what = Trim(what);
  if (what.ends_with(':')) what.remove_suffix(1);
  // A count that is too large is a whole number all the same.
  const std::string refusal =
      whole && LooksWhole(Trim(text))
          ? Sprintf("\"%s\" lies beyond the whole numbers from %d to %d.", ToUtf8(Trim(text).substr(0, 80)),
                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
          : NumberRefusal({}, text, whole) + ".";
  return what.empty() ? refusal : Sprintf("%s: %s", what, refusal);
}

double RequireTypedNumber(std::string_view text, std::string_view what) {
  if (const std::optional<double> value = ReadTypedNumber(text)) return *value;
  throw Error{NotANumberMessage(what, text)};
}

int RequireTypedInteger(std::string_view text, std::string_view what) {
  if (const std::optional<int> value = ReadTypedInteger(text)) return *value;
  throw Error{NotANumberMessage(what, text, true)};
}

}  // namespace osprey
