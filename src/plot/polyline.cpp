#include "plot/polyline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace osprey {
namespace {

constexpr std::size_t kPiece = 256;  // points

// The square of the distance of a point from the segment a-b, not from the line through it: a point beyond an end
// counts from that end.
double SquaredDistanceFromSegment(const PlotPoint& point, const PlotPoint& a, const PlotPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  double t = lengthSquared > 0 ? ((point.x - a.x) * dx + (point.y - a.y) * dy) / lengthSquared : 0;
  t = std::fmin(std::fmax(t, 0.0), 1.0);
  const double ex = point.x - (a.x + t * dx);
  const double ey = point.y - (a.y + t * dy);
  return ex * ex + ey * ey;
}

// Douglas and Peucker's division: a run is replaced by its chord when no point of it lies farther away than the
// tolerance, and is split at its farthest point otherwise.
void KeepFarPoints(std::span<const PlotPoint> points, double tolerance, std::size_t from, std::size_t to,
                   std::vector<bool>& kept) {
  std::vector<std::pair<std::size_t, std::size_t>> runs{{from, to}};
  while (!runs.empty()) {
    const auto [first, last] = runs.back();
    runs.pop_back();
    double farthest = 0;
    std::size_t split = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double distance = SquaredDistanceFromSegment(points[i], points[first], points[last]);
      if (distance > farthest) {
        farthest = distance;
        split = i;
      }
    }
    if (split == first || farthest <= tolerance * tolerance) continue;
    kept[split] = true;
    runs.emplace_back(first, split);
    runs.emplace_back(split, last);
  }
}

}  // namespace

std::vector<PlotPoint> ThinPolyline(std::span<const PlotPoint> points, double tolerance) {
  if (points.size() < 3) return {points.begin(), points.end()};
  std::vector<bool> kept(points.size(), false);
  kept.front() = kept.back() = true;
  // Pieces of bounded length keep the time linear even for lines that split badly, such as noise.
  for (std::size_t first = 0; first + 1 < points.size(); first += kPiece) {
    const std::size_t last = std::min(first + kPiece, points.size() - 1);
    kept[last] = true;
    KeepFarPoints(points, tolerance, first, last, kept);
  }
  std::vector<PlotPoint> thinned;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (kept[i]) thinned.push_back(points[i]);
  }
  return thinned;
}

}  // namespace osprey
