// The whole-cell translations that bring a position into a display range.
#pragma once

#include <array>
#include <vector>

#include "model/cell.h"

namespace osprey::inline GeometryTools {

using Translation = std::array<int, 3>;

inline Vector3 ToVector(const Translation& t) {
  return {static_cast<double>(t[0]), static_cast<double>(t[1]), static_cast<double>(t[2])};
}

// Throws for a range that is reversed, or so large that `atomCount` atoms a cell would not fit into memory.
void CheckRange(const CellRange& range, double tolerance, double atomCount);

// Ascending, the first axis slowest; the zero translation is among them when the position itself is in the range.
std::vector<Translation> TranslationsIntoRange(const Vector3& fractional, const CellRange& range, double tolerance);

}  // namespace osprey::inline GeometryTools
