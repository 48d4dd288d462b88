// Cuts lines and areas down to the plot area, for devices that cannot clip and places that would overflow them.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "plot/plot_surface.h"

namespace osprey {

struct PlotRectangle {
  bool Contains(const PlotPoint& point) const { return x.Contains(point.x) && y.Contains(point.y); }

  Interval x;
  Interval y;
};

// The part of a segment inside the area, in the same direction. Nothing when an end is not finite.
std::optional<std::pair<PlotPoint, PlotPoint>> ClipCurveSegment(PlotPoint from, PlotPoint to,
                                                                const PlotRectangle& area);

// The connected runs of a line that lie inside the area.
std::vector<std::vector<PlotPoint>> ClipPolyline(std::span<const PlotPoint> points, const PlotRectangle& area);

// The outline follows the border wherever the polygon lies outside. Corners that are not finite are left out.
std::vector<PlotPoint> ClipPolygon(std::span<const PlotPoint> corners, const PlotRectangle& area);

}  // namespace osprey
