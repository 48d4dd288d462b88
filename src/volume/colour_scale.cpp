#include "volume/colour_scale.h"

#include <algorithm>

namespace osprey {
namespace {

template <class Entry>
ColourTable MakeTable(Entry entry) {
  ColourTable table{};
  for (int k = 0; k < std::ssize(table); ++k) table[k] = entry(k);
  return table;
}

Rgba Grey(int level) {
  const auto byte = static_cast<std::uint8_t>(level);
  return {byte, byte, byte, 255};
}

// Also for a range of no width, where the position is infinite or no number.
int ClampedIndex(double position) { return position >= 255 ? 255 : position > 0 ? static_cast<int>(position) : 0; }

}  // namespace

Rgba HueRamp(double value) {
  const double hue = (240 - 240 * std::clamp(value, 0.0, 1.0)) / 60;
  const int sextant = static_cast<int>(hue);
  const auto rising = static_cast<std::uint8_t>((hue - sextant) * 255);
  const auto falling = static_cast<std::uint8_t>((1 - (hue - sextant)) * 255);
  switch (sextant) {
    case 0: return {255, rising, 0, 255};
    case 1: return {falling, 255, 0, 255};
    case 2: return {0, 255, rising, 255};
    case 3: return {0, falling, 255, 255};
    default: return {0, 0, 255, 255};
  }
}

const ColourTable& HueTable() {
  static const ColourTable table = MakeTable([](int k) { return HueRamp(k / 255.0); });
  return table;
}

const ColourTable& GreyTable() {
  static const ColourTable table = MakeTable(Grey);
  return table;
}

const ColourTable& InvertedGreyTable() {
  static const ColourTable table = MakeTable([](int k) { return Grey(255 - k); });
  return table;
}

const ColourTable& SelectedTable(const ColourScale& scale) {
  if (!scale.blackWhiteScale) return HueTable();
  return scale.invertBlackWhite ? InvertedGreyTable() : GreyTable();
}

int ColourIndex(double value, const Interval& range, bool isSigned) {
  if (!isSigned) return ClampedIndex(256 * (value - range.min) / (range.max - range.min));
  const double low = std::max(range.min, 0.0);
  if (value > 0 && value < low) return 0;
  return ClampedIndex(128 + 128 * (value - low) / (range.max - low));
}

}  // namespace osprey
