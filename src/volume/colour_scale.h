// Values to colours: the three colour tables, and the entry of a table that a value gets.
#pragma once

#include <array>
#include <cstdint>

#include "model/surface_page.h"

namespace osprey {

// Red, green, blue, alpha, as OpenGL takes them.
using Rgba = std::array<std::uint8_t, 4>;
using ColourTable = std::array<Rgba, 256>;

// Blue at 0, through cyan, green and yellow, to red at 1.
Rgba HueRamp(double value);

const ColourTable& HueTable();
const ColourTable& GreyTable();
const ColourTable& InvertedGreyTable();
const ColourTable& SelectedTable(const ColourScale& scale);

struct ValueRange {
  double low = 0;
  double high = 0;

  double At(double fraction) const { return low + fraction * (high - low); }
  bool operator==(const ValueRange&) const = default;
};

// A plain scale runs from low to high. A signed one runs from -high to high, with zero in its middle.
int ColourIndex(double value, const ValueRange& range, bool isSigned);

}  // namespace osprey
