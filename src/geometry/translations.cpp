#include "geometry/translations.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"

namespace osprey::inline GeometryTools {
namespace {

constexpr double kFarthestCell = 1e6;

}  // namespace

double MostAtomsInCell(const CellRange& range, double tolerance) {
  double cells = 1;
  for (int axis = 0; axis < 3; ++axis) cells *= std::max(1.0, range.Width()[axis] + 2 * tolerance);
  return kMostAtomsShown / cells;
}

void CheckRange(const CellRange& range, double tolerance, double atomCount) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(range.min[axis] <= range.max[axis])) throw Error{"The range must not end before it begins."};
  }
  if (!(std::max(range.min.Length(), range.max.Length()) + tolerance < kFarthestCell)) {
    throw Error{"The range is too large to be shown."};
  }
  if (!(atomCount <= MostAtomsInCell(range, tolerance))) throw TooLargeToShow{"The range is too large to be shown."};
}

std::vector<Translation> TranslationsIntoRange(const Vector3& fractional, const CellRange& range, double tolerance) {
  if (!(fractional.Length() < kFarthestCell)) throw Error{"An atom lies too far outside the cell."};
  Translation first{}, last{};
  for (int axis = 0; axis < 3; ++axis) {
    first[axis] = static_cast<int>(std::ceil(range.min[axis] - tolerance - fractional[axis]));
    last[axis] = static_cast<int>(std::floor(range.max[axis] + tolerance - fractional[axis]));
  }
  std::vector<Translation> translations;
  for (int a = first[0]; a <= last[0]; ++a) {
    for (int b = first[1]; b <= last[1]; ++b) {
      for (int c = first[2]; c <= last[2]; ++c) translations.push_back({a, b, c});
    }
  }
  return translations;
}

}  // namespace osprey::inline GeometryTools
