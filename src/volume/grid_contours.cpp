#include "volume/grid_contours.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/error.h"
#include "base/vector3.h"

namespace osprey {
namespace {

// By the signs (below, on, above the level) of a corner, the centre and the next corner.
constexpr int kCases[3][3][3] = {
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}}, {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}}, {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

// The z of each point is its height above the level.
std::optional<SegmentRecord> CutTriangle(const Vector3& p, const Vector3& o, const Vector3& q) {
  const auto side = [](const Vector3& v) { return v.z > 0 ? 2 : v.z < 0 ? 0 : 1; };
  const auto cut = [](const Vector3& a, const Vector3& b) { return (a * b.z - b * a.z) / (b.z - a.z); };
  const auto segment = [](const Vector3& a, const Vector3& b) { return SegmentRecord{a.x, a.y, b.x, b.y}; };
  switch (kCases[side(p)][side(o)][side(q)]) {
    case 1: return segment(p, o);
    case 2: return segment(o, q);
    case 3: return segment(q, p);
    case 4: return segment(p, cut(o, q));
    case 5: return segment(o, cut(q, p));
    case 6: return segment(q, cut(p, o));
    case 7: return segment(cut(p, o), cut(o, q));
    case 8: return segment(cut(o, q), cut(q, p));
    case 9: return segment(cut(q, p), cut(p, o));
    default: return std::nullopt;
  }
}

}  // namespace

std::vector<SegmentRecord> TraceGridContours(const std::vector<std::vector<double>>& values, std::span<const double> x,
                                             std::span<const double> y, std::span<const double> levels) {
  const auto matches = [&](const std::vector<double>& row) { return row.size() == y.size(); };
  if (values.size() != x.size() || !std::ranges::all_of(values, matches)) {
    throw Error{"The table of values does not match its coordinates."};
  }
  std::vector<SegmentRecord> segments;
  for (auto j = std::ssize(y) - 2; j >= 0; --j) {
    for (std::ptrdiff_t i = 0; i + 1 < std::ssize(x); ++i) {
      for (const double level : levels) {
        const auto point = [&](std::size_t a, std::size_t b) { return Vector3{x[a], y[b], values[a][b] - level}; };
        const std::array corners{point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)};
        const Vector3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
        for (int m = 0; m < 4; ++m) {
          if (const auto segment = CutTriangle(corners[m], centre, corners[(m + 1) % 4])) segments.push_back(*segment);
        }
      }
    }
  }
  return segments;
}

}  // namespace osprey
