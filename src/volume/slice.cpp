#include "volume/slice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/constants.h"
#include "volume/contour.h"

namespace osprey {
namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr Vector3 kCellCentre{0.5, 0.5, 0.5};

int SampleCount(const IsoDataSet& grid, bool highQuality) {
  constexpr std::size_t kSmallest = 8;
  constexpr std::size_t kLargest = 1024;
  const auto size = static_cast<int>(std::bit_ceil(std::clamp(grid.PointCount(), kSmallest, kLargest)));
  return highQuality ? size : size / 2;
}

// Keeps the part where sign * (coordinate - limit) is not negative.
std::vector<Vector3> ClipPolygonByPlane(const std::vector<Vector3>& polygon, int axis, double limit, double sign) {
  std::vector<Vector3> kept;
  for (std::size_t n = 0; n < polygon.size(); ++n) {
    const Vector3& from = polygon[n];
    const Vector3& to = polygon[(n + 1) % polygon.size()];
    const double here = sign * (from[axis] - limit);
    const double there = sign * (to[axis] - limit);
    if (here >= 0) kept.push_back(from);
    if (here * there < 0) kept.push_back(from.Lerp(to, here / (here - there)));
  }
  return kept;
}

std::vector<Vector3> PolygonInRange(const SlicePlane& plane, const CellRange& range) {
  const double reach = range.min.DistanceTo(plane.origin) + range.min.DistanceTo(range.max);
  const Vector3 u = plane.u * reach;
  const Vector3 v = plane.v * reach;
  std::vector<Vector3> polygon{plane.origin - u - v, plane.origin - u + v, plane.origin + u + v, plane.origin + u - v};
  for (int axis = 0; axis < 3; ++axis) {
    polygon = ClipPolygonByPlane(polygon, axis, range.min[axis], 1);
    polygon = ClipPolygonByPlane(polygon, axis, range.max[axis], -1);
  }
  return polygon;
}

Interval ExtentAlong(const std::vector<Vector3>& points, const Vector3& origin, const Vector3& direction) {
  Interval extent{kInfinity, -kInfinity};
  for (const Vector3& point : points) {
    const double along = (point - origin).Dot(direction);
    extent = {std::min(extent.min, along), std::max(extent.max, along)};
  }
  return extent;
}

// Sets the polygon and the places of the samples; false when the plane has no area within the range.
bool LayOut(SliceImage& slice) {
  const SliceRequest& request = slice.request;
  const SlicePlane plane = SetPlaneFromAngles(request.settings, request.range);
  const std::vector<Vector3> corners = PolygonInRange(plane, request.range);
  const Interval u = ExtentAlong(corners, plane.origin, plane.u);
  const Interval v = ExtentAlong(corners, plane.origin, plane.v);
  if (!(u.max > u.min && v.max > v.min)) return false;

  slice.sampleCount = SampleCount(*request.dataSet, request.settings.highQuality);
  slice.columnStep = plane.u * ((u.max - u.min) / slice.sampleCount);
  slice.rowStep = plane.v * ((v.max - v.min) / slice.sampleCount);
  slice.firstSample = plane.origin + plane.u * u.min + plane.v * v.min + (slice.columnStep + slice.rowStep) / 2;
  for (const Vector3& corner : corners) {
    slice.polygon.push_back({request.box.origin + corner * request.box.edges,
                             ((corner - plane.origin).Dot(plane.u) - u.min) / (u.max - u.min),
                             ((corner - plane.origin).Dot(plane.v) - v.min) / (v.max - v.min)});
  }
  return true;
}

// A grid that spans the cell, or whose box edges are lattice vectors, repeats in every direction. An open grid has no
// value between its last plane and the next copy, and one on a box of its own none outside that box.
bool Repeats(const SliceRequest& request) {
  return request.dataSet->layout != GridLayout::Open || request.box == request.cell;
}

double SampleGrid(const IsoDataSet& grid, const Vector3& fractional, bool interpolate, bool repeats) {
  std::array<int, 3> low{};
  std::array<int, 3> high{};
  std::array<double, 3> weight{};
  for (int axis = 0; axis < 3; ++axis) {
    const int divisions = std::max(grid.Divisions(axis), 1);
    const double copy = std::floor(fractional[axis]);
    if (!repeats && copy != 0) return kNoValue;
    const double place = (fractional[axis] - copy) * divisions;
    if (grid.layout == GridLayout::Open && place > divisions - 1 + 1e-6) return kNoValue;
    low[axis] = std::min(static_cast<int>(place), divisions - 1);
    high[axis] = low[axis] + 1 < grid.Counts()[axis] ? low[axis] + 1 : 0;
    weight[axis] = place - low[axis];
  }
  if (!interpolate) {
    const auto nearest = [&](int axis) { return weight[axis] < 0.5 ? low[axis] : high[axis]; };
    return grid.At(nearest(0), nearest(1), nearest(2));
  }
  const auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
  const auto alongA = [&](int j, int k) { return mix(grid.At(low[0], j, k), grid.At(high[0], j, k), weight[0]); };
  const auto alongB = [&](int k) { return mix(alongA(low[1], k), alongA(high[1], k), weight[1]); };
  return mix(alongB(low[2]), alongB(high[2]), weight[2]);
}

// Row by row. Sets the slice's extremes.
std::vector<double> TakeSamples(SliceImage& slice) {
  const SliceRequest& request = slice.request;
  const bool interpolate = request.settings.highQuality || request.settings.contourPlot;
  const bool repeats = Repeats(request);
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(slice.sampleCount) * slice.sampleCount);
  Interval extremes{kInfinity, -kInfinity};
  for (int row = 0; row < slice.sampleCount; ++row) {
    for (int column = 0; column < slice.sampleCount; ++column) {
      const Vector3 place = slice.firstSample + slice.columnStep * column + slice.rowStep * row;
      const double value = samples.emplace_back(SampleGrid(*request.dataSet, place, interpolate, repeats));
      if ((value < extremes.min || value > extremes.max) && request.range.Holds(place, 0)) {
        extremes = {std::min(extremes.min, value), std::max(extremes.max, value)};
      }
    }
  }
  if (extremes.min <= extremes.max) slice.sampleRange = extremes;
  return samples;
}

void PaintColours(SliceImage& slice, const std::vector<double>& samples) {
  const ColourScale& scale = slice.request.colourScale;
  const ColourTable& table = SelectedTable(scale);
  const Interval range = scale.maxRange ? slice.sampleRange : slice.request.displayRange;
  const bool isSigned = slice.request.dataSet->isSigned && !scale.maxRange && range.max > 0;
  slice.legendRange = isSigned ? Interval{-range.max, range.max} : range;
  slice.pixels.resize(samples.size());
  for (std::size_t n = 0; n < samples.size(); ++n) {
    if (std::isnan(samples[n])) continue;
    const int index = ColourIndex(samples[n], range, isSigned);
    if (!scale.hideOutside || (index > 0 && index < 255)) slice.pixels[n] = table[index];
  }
}

void TraceContours(SliceImage& slice) {
  const SliceRequest& request = slice.request;
  slice.legendRange = slice.sampleRange;
  const int cells = request.settings.highQuality ? 400 : 200;
  const double far = slice.sampleCount - 0.5;
  const ContourGrid grid{-0.5, far, -0.5, far, cells, cells, 4 * cells, 4 * cells};
  const auto place = [&](double x, double y) { return slice.firstSample + slice.columnStep * x + slice.rowStep * y; };
  const bool repeats = Repeats(request);
  const auto field = [&](double x, double y) { return SampleGrid(*request.dataSet, place(x, y), true, repeats); };
  const auto cartesian = [&](const Vector3& fractional) { return request.box.origin + fractional * request.box.edges; };

  const std::vector<double> levels = ContourLevels(slice.sampleRange, request.settings.contourCount);
  for (const ContourSegment& segment : ComputeContours(grid, levels, field)) {
    const Vector3 from = place(grid.X(segment.from.x), grid.Y(segment.from.y));
    const Vector3 to = place(grid.X(segment.to.x), grid.Y(segment.to.y));
    if (!request.range.Holds(from.Lerp(to, 0.5), 0)) continue;
    slice.contours.push_back({{cartesian(from), cartesian(to)}, ContourColour(segment.level)});
  }
}

}  // namespace

SlicePlane SetPlaneFromAngles(const SliceSettings& settings, const CellRange& range) {
  const double sa = std::sin(ToRadians(settings.azimuthAngle)), ca = std::cos(ToRadians(settings.azimuthAngle));
  const double sb = std::sin(ToRadians(settings.polarAngle)), cb = std::cos(ToRadians(settings.polarAngle));
  const Vector3 normal{sa, -ca * sb, ca * cb};

  std::vector<Vector3> corners;
  for (const double x : {range.min.x, range.max.x}) {
    for (const double y : {range.min.y, range.max.y}) {
      for (const double z : {range.min.z, range.max.z}) corners.push_back({x, y, z});
    }
  }
  // A plane exactly on a face of the range would be clipped away by rounding.
  constexpr double kInset = 1e-5;
  const double distance = ExtentAlong(corners, kCellCentre, normal).At(std::clamp(settings.offset, kInset, 1 - kInset));
  return {kCellCentre + normal * distance, {ca, sa * sb, -sa * cb}, {0, cb, sb}, normal};
}

SliceImage BuildSlice(const SliceRequest& request) {
  SliceImage slice;
  slice.request = request;
  slice.legendRange = request.displayRange;
  if (request.dataSet->values.empty() || !LayOut(slice)) return slice;
  const std::vector<double> samples = TakeSamples(slice);
  if (request.settings.contourPlot) {
    TraceContours(slice);
  } else {
    PaintColours(slice, samples);
  }
  return slice;
}

std::vector<double> ContourLevels(const Interval& range, int count) {
  std::vector<double> levels;
  if (range.max <= range.min) return levels;
  for (int k = 1; k <= count; ++k) levels.push_back(range.At(static_cast<double>(k) / count));
  return levels;
}

Rgba ContourColour(int level) {
  const std::array tables{&HueTable(), &GreyTable(), &InvertedGreyTable()};
  return (*tables[level / 4 % tables.size()])[static_cast<std::size_t>(level % 4) * 64];
}

}  // namespace osprey
