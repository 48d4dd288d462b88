#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "base/error.h"
#include "base/text.h"
#include "base/tokens.h"

namespace osprey {
namespace {

bool IsSign(char c) { return c == '+' || c == '-'; }

const char* SkipDigits(const char* p, const char* last) {
  while (p != last && IsDigit(*p)) ++p;
  return p;
}

// std::from_chars takes no plus sign.
const char* SkipPlus(const char* p, const char* last) { return last - p > 1 && p[0] == '+' && p[1] != '-' ? p + 1 : p; }

// Where the exponent that begins at `p` ends, for the two forms that only Fortran writes; `p` when there is none.
const char* SkipFortranExponent(std::string_view mantissa, double value, const char* p, const char* last) {
  if (mantissa.find_first_of("eE") != mantissa.npos) return p;
  if (!IsSign(*p)) {
    const char* digits = last - p > 1 && IsSign(p[1]) ? p + 2 : p + 1;
    const char* end = SkipDigits(digits, last);
    return end == digits ? p : end;
  }
  // Without its letter an exponent has three digits and follows a normalised mantissa. Anything else is the next
  // column.
  const char* end = SkipDigits(p + 1, last);
  const bool isExponent =
      end - p == 4 && (end == last || *end != '.') && std::abs(value) < 10 && Contains(mantissa, ".");
  return isExponent ? end : p;
}

// std::from_chars, for finite numbers only; what is too small for a double is 0.
const char* ScanPlainDouble(const char* first, const char* last, double& value) {
  const auto [end, problem] = std::from_chars(first, last, value);
  if (problem == std::errc{}) return std::isfinite(value) ? end : first;
  if (problem != std::errc::result_out_of_range || !ContainsIgnoringCase({first, end}, "e-")) return first;
  value = 0;
  return end;
}

const char* AddDigits(const char* p, const char* last, std::uint64_t& number) {
  for (; p != last && IsDigit(*p); ++p) number = number * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

// Where an exponent of "E" or "e" ends, and its value; `p` when none begins there.
const char* ScanExponent(const char* p, const char* last, int& exponent) {
  constexpr int kMostDigits = 4;
  const char* digits = p + 1;
  if (digits != last && IsSign(*digits)) ++digits;
  const char* end = digits;
  exponent = 0;
  for (; end != last && IsDigit(*end) && end - digits < kMostDigits; ++end) exponent = exponent * 10 + (*end - '0');
  if (end == digits || (end != last && IsDigit(*end))) return p;
  if (digits[-1] == '-') exponent = -exponent;
  return end;
}

// The plain decimal form of most numbers in most files, such as "-0.01234" or "1.5E-03", without std::from_chars.
// When the digits are few and the power of ten small, both are exact doubles and one multiplication or division rounds
// the result as std::from_chars does. Null for any other form, and for what may go on as a Fortran exponent.
const char* ScanShortDecimal(const char* first, const char* last, double& value) {
  constexpr int kMostDigits = 19;                    // what a 64-bit integer holds
  constexpr std::uint64_t kExactLimit = 1ull << 53;  // integers up to here are exact doubles
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kLargestPower = std::size(kPowersOfTen) - 1;

  const bool negative = first != last && *first == '-';
  const char* integer = first + negative;
  std::uint64_t mantissa = 0;
  const char* p = AddDigits(integer, last, mantissa);
  std::ptrdiff_t digitCount = p - integer;
  int scale = 0;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    p = AddDigits(fraction, last, mantissa);
    digitCount += p - fraction;
    scale = static_cast<int>(fraction - p);
  }
  if (digitCount == 0 || digitCount > kMostDigits) return nullptr;
  if (p != last && (*p == 'E' || *p == 'e')) {
    int exponent = 0;
    const char* end = ScanExponent(p, last, exponent);
    if (end == p) return nullptr;
    scale += exponent;
    p = end;
  } else if (p != last && (IsSign(*p) || *p == 'D' || *p == 'd')) {
    return nullptr;
  }
  if (mantissa > kExactLimit || (mantissa != 0 && std::abs(scale) > kLargestPower)) return nullptr;

  double magnitude = static_cast<double>(mantissa);
  if (mantissa != 0) magnitude = scale < 0 ? magnitude / kPowersOfTen[-scale] : magnitude * kPowersOfTen[scale];
  value = negative ? -magnitude : magnitude;
  return p;
}

template <class Number, class Scan>
std::optional<Number> ParseWhole(std::string_view text, Scan scan) {
  text = Trim(text);
  Number value{};
  const char* last = text.data() + text.size();
  if (text.empty() || scan(text.data(), last, value) != last) return std::nullopt;
  return value;
}

}  // namespace

const char* ScanInt(const char* first, const char* last, int& value) {
  const auto [end, problem] = std::from_chars(SkipPlus(first, last), last, value);
  return problem == std::errc{} ? end : first;
}

const char* ScanDouble(const char* first, const char* last, double& value) {
  const char* start = SkipPlus(first, last);
  if (const char* end = ScanShortDecimal(start, last, value)) return end;
  const char* end = ScanPlainDouble(start, last, value);
  if (end == start) return first;
  if (end == last || !(IsSign(*end) || *end == 'D' || *end == 'd')) return end;

  const char* exponentEnd = SkipFortranExponent({start, end}, value, end, last);
  if (exponentEnd == end) return end;
  std::string plain{start, end};
  plain.append(1, 'e').append(IsSign(*end) ? end : end + 1, exponentEnd);
  return ScanPlainDouble(plain.data(), plain.data() + plain.size(), value) == plain.data() ? first : exponentEnd;
}

std::optional<int> ParseInt(std::string_view text) { return ParseWhole<int>(text, ScanInt); }

std::optional<double> ParseDouble(std::string_view text) { return ParseWhole<double>(text, ScanDouble); }

std::string NumberRefusal(std::string_view what, std::string_view text, bool whole) {
  const std::string quoted = ToUtf8(Trim(text).substr(0, 80));
  const char* kind = whole ? "a whole number" : "a number";
  what = Trim(what);
  return what.empty() ? Sprintf("\"%s\" is not %s", quoted, kind) : Sprintf("%s \"%s\" is not %s", what, quoted, kind);
}

int RequireInt(std::string_view text, std::string_view what) {
  if (const auto value = ParseInt(text)) return *value;
  throw Error{NumberRefusal(what, text, true)};
}

double RequireDouble(std::string_view text, std::string_view what) {
  if (const auto value = ParseDouble(text)) return *value;
  throw Error{NumberRefusal(what, text)};
}

std::vector<double> RequireDoubles(std::string_view text, std::string_view what) {
  std::vector<double> values;
  for (Tokens words{text}; !words.AtEnd();) {
    const std::optional<double> value = words.TryDouble();
    if (!value) throw Error{NumberRefusal(what, words.Peek())};
    values.push_back(*value);
  }
  return values;
}

}  // namespace osprey
