#include "plot/clipping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace osprey {
namespace {

// One side of the area, as the half plane that holds the area.
struct Border {
  double PlotPoint::*coordinate;
  double limit;
  double inwards;

  bool Holds(const PlotPoint& point) const { return (point.*coordinate - limit) * inwards >= 0; }

  PlotPoint Crossing(const PlotPoint& a, const PlotPoint& b) const {
    const double t = (limit - a.*coordinate) / (b.*coordinate - a.*coordinate);
    PlotPoint crossing{std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t)};
    crossing.*coordinate = limit;
    return crossing;
  }
};

std::array<Border, 4> Borders(const PlotRectangle& area) {
  return {{{&PlotPoint::x, area.x.min, 1},
           {&PlotPoint::x, area.x.max, -1},
           {&PlotPoint::y, area.y.min, 1},
           {&PlotPoint::y, area.y.max, -1}}};
}

bool IsFinite(const PlotPoint& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

}  // namespace

std::optional<std::pair<PlotPoint, PlotPoint>> ClipCurveSegment(PlotPoint from, PlotPoint to,
                                                                const PlotRectangle& area) {
  if (!IsFinite(from) || !IsFinite(to)) return std::nullopt;
  for (const Border& border : Borders(area)) {
    const bool holdsFrom = border.Holds(from);
    const bool holdsTo = border.Holds(to);
    if (!holdsFrom && !holdsTo) return std::nullopt;
    if (!holdsFrom) from = border.Crossing(to, from);
    if (!holdsTo) to = border.Crossing(from, to);
  }
  return std::pair{from, to};
}

std::vector<std::vector<PlotPoint>> ClipPolyline(std::span<const PlotPoint> points, const PlotRectangle& area) {
  std::vector<std::vector<PlotPoint>> runs;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto segment = ClipCurveSegment(points[i - 1], points[i], area);
    if (!segment) continue;
    if (runs.empty() || runs.back().back() != segment->first) runs.push_back({segment->first});
    runs.back().push_back(segment->second);
  }
  return runs;
}

std::vector<PlotPoint> ClipPolygon(std::span<const PlotPoint> corners, const PlotRectangle& area) {
  std::vector<PlotPoint> outline;
  std::ranges::copy_if(corners, std::back_inserter(outline), IsFinite);
  for (const Border& border : Borders(area)) {
    if (std::ranges::all_of(outline, [&](const PlotPoint& corner) { return border.Holds(corner); })) continue;
    std::vector<PlotPoint> kept;
    PlotPoint previous = outline.back();
    for (const PlotPoint& corner : outline) {
      if (border.Holds(corner) != border.Holds(previous)) kept.push_back(border.Crossing(previous, corner));
      if (border.Holds(corner)) kept.push_back(corner);
      previous = corner;
    }
    outline = std::move(kept);
  }
  return outline;
}

}  // namespace osprey
