// Thinning of lines before they reach a raster, where drawing time grows with the number of points.
#pragma once

#include <span>
#include <vector>

#include "plot/plot_surface.h"

namespace osprey {

// The points that keep the line within `tolerance` (in pixels) of every point left out. Both ends are always kept, and
// so is a point that reaches beyond the ends of the line that would replace it.
std::vector<PlotPoint> ThinPolyline(std::span<const PlotPoint> points, double tolerance);

}  // namespace osprey
