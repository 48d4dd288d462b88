// The whole-cell translations that bring a position into a display range.
#pragma once

#include <array>
#include <vector>

#include "base/error.h"
#include "model/cell.h"

namespace osprey::inline GeometryTools {

using Translation = std::array<int, 3>;

inline Vector3 ToVector(const Translation& t) {
  return {static_cast<double>(t[0]), static_cast<double>(t[1]), static_cast<double>(t[2])};
}

// A structure that is sound but would have more atoms than the program shows. The file that gives one is of the
// format that read it: another would not read it better.
class TooLargeToShow : public Error {
 public:
  using Error::Error;
};

// The most atoms that a structure shows, over its whole range.
inline constexpr double kMostAtomsShown = 4e6;

// How many atoms a cell may hold for the range to be shown.
double MostAtomsInCell(const CellRange& range, double tolerance);

// Throws for a range that is reversed, or so large that `atomCount` atoms a cell would not fit into memory
// (TooLargeToShow).
void CheckRange(const CellRange& range, double tolerance, double atomCount);

// Ascending, the first axis slowest; the zero translation is among them when the position itself is in the range.
std::vector<Translation> TranslationsIntoRange(const Vector3& fractional, const CellRange& range, double tolerance);

}  // namespace osprey::inline GeometryTools
