// Values to colours: the three colour tables, and the entry of a table that a value gets.
#pragma once

#include <array>
#include <cstdint>

#include "base/interval.h"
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

// A plain scale runs from min to max. A signed one runs from -max to max, with zero in its middle.
int ColourIndex(double value, const Interval& range, bool isSigned);

}  // namespace osprey
