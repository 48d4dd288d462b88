#include "plot/axis_scale.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace osprey {
namespace {

constexpr int kMostDecimals = 9;
constexpr double kMostTicks = 10000;
// The range is widened by these parts of its ends, so that a tick on an end is not lost to rounding.
constexpr double kWidening = 0.0001;
constexpr double kY2Widening = 0.001;
// Tick labels outside these magnitudes are written with an exponent.
constexpr double kLargestFixed = 10000;
constexpr double kSmallestFixed = 0.0001;
constexpr int kPixelsPerCharacter = 6;

int Decade(double value) { return static_cast<int>(std::log10(value)); }

int Decimals(double step, double largest, bool exponential) {
  if (exponential) return std::abs(Decade(largest) - Decade(step));
  return step < 1 ? static_cast<int>(std::ceil(-std::log10(step) - 1e-9)) : 0;
}

// How many ticks fit. Only the x axes look at the width of their labels, at six pixels a character.
int RoomForTicks(const AxisRoom& room, const AxisScale& scale, double largest) {
  const int length = room.pixels + (2 * room.density - 6) * room.pixels / 5;
  if (CarriesX(room.axis)) {
    const int digits = scale.exponential ? 1 : std::abs(Decade(largest));
    const int characters = digits + 1 + (scale.decimals > 0 ? scale.decimals + 1 : 0) + (scale.exponential ? 4 : 0) + 3;
    return static_cast<int>(length / (kPixelsPerCharacter * characters + 0.5));
  }
  if (!room.vertical) return length / 36;
  return static_cast<int>(length / (length / 24 > 2 ? 24.0 : 18.0) + 0.5);
}

}  // namespace

std::vector<PlotLabel> AxisScale::Ticks() const {
  const double first = std::ceil(range.min / step - 1e-9);
  const double count = std::floor(range.max / step + 1e-9) - first + 1;
  if (!(step > 0 && count <= kMostTicks)) return {};
  std::vector<PlotLabel> ticks;
  for (int i = 0; i < count; ++i) {
    const double value = (first + i) * step + 0.0;  // the sum turns -0 into 0
    ticks.push_back({value, Sprintf(exponential ? "%.*e" : "%.*f", std::min(decimals, kMostDecimals), value)});
  }
  return ticks;
}

std::optional<AxisScale> ComputeTics(const Interval& range, const AxisRoom& room) {
  if (!std::isfinite(range.Length())) return std::nullopt;
  const auto [low, high] = Interval::Between(range.min, range.max);
  const double widening = room.axis == PlotAxisId::Y2 ? kY2Widening : kWidening;
  AxisScale scale{.range = {low - std::abs(low) * widening, high + std::abs(high) * widening}};
  const double length = scale.range.Length();
  if (!(length > 1e-300 && length < 1e300)) return std::nullopt;

  const auto [smallest, largest] = Interval::Between(std::abs(scale.range.min), std::abs(scale.range.max));
  scale.exponential = smallest >= kLargestFixed || largest < kSmallestFixed;
  for (int decade = Decade(length) - 2; decade < Decade(length) + 2; ++decade) {
    for (const int multiplier : {1, 2, 5}) {
      scale.step = multiplier * std::pow(10.0, decade);
      scale.decimals = Decimals(scale.step, largest, scale.exponential);
      if (length / scale.step <= RoomForTicks(room, scale, largest)) return scale;
    }
  }
  return scale;
}

}  // namespace osprey
