// A closed range of real numbers, such as the part of an axis that is shown.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace osprey {

struct Interval {
  double min = 0;
  double max = 0;

  // From two ends in any order.
  static Interval Between(double a, double b) { return {std::min(a, b), std::max(a, b)}; }
  double Length() const { return max - min; }
  double At(double fraction) const { return min + fraction * Length(); }
  bool Contains(double value) const { return value >= min && value <= max; }
  Interval operator*(double factor) const { return {min * factor, max * factor}; }
  Interval operator/(double divisor) const { return {min / divisor, max / divisor}; }
  Interval operator+(double shift) const { return {min + shift, max + shift}; }
  bool operator==(const Interval&) const = default;
};

// Makes `extent` hold the value, unless that is not finite.
inline void Widen(std::optional<Interval>& extent, double value) {
  if (!std::isfinite(value)) return;
  extent = extent ? Interval{std::min(extent->min, value), std::max(extent->max, value)} : Interval{value, value};
}

}  // namespace osprey
