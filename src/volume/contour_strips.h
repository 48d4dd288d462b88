// Joins the segments of one contour level into polylines, and measures these.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "volume/contour.h"

namespace osprey {

using PointStrip = std::deque<FinePoint>;

// Every strip that comes back is closed or ends on the boundary; an Error says when one is neither.
std::vector<PointStrip> AssembleStrips(const ContourGrid& grid, std::span<const ContourSegment> segments, int level);

// Both move `other` onto an end of `base` and say whether they did. Joining needs a common end point, which is then
// kept once; welding needs two ends close together, and keeps both.
bool JoinStrips(PointStrip& base, PointStrip& other);
bool WeldStrips(const ContourGrid& grid, PointStrip& base, PointStrip& other);

bool EndsOnBoundary(const ContourGrid& grid, const PointStrip& strip);
// Positive when the points run anticlockwise; 0, with a message, for an open strip.
double StripArea(const ContourGrid& grid, const PointStrip& strip);
// The share of the points that have |x| or |y| above the limit.
double OutlierFraction(const ContourGrid& grid, const PointStrip& strip, double limit);
void ShowLevelStrips(const ContourGrid& grid, double levelValue, std::span<const PointStrip> strips);

}  // namespace osprey
