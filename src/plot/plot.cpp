#include "plot/plot.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/text.h"

namespace osprey {

void Plot::SetCanvasSize(int width, int height) {
  if (std::min(width, height) < kSmallestCanvas) {
    throw Error{"The size of the drawing canvas is really small.\nExiting here and now."};
  }
  if (std::max(width, height) > kLargestCanvas) {
    throw Error{Sprintf("The drawing canvas can be %d pixels wide and high at most.", kLargestCanvas)};
  }
  canvasWidth = width;
  canvasHeight = height;
}

std::optional<Interval> Plot::DataExtent(PlotAxisId axis) const {
  std::optional<Interval> extent;
  const auto add = [&](const std::vector<double>& values, double shift) {
    for (const double value : values) Widen(extent, value + shift);
  };
  for (const PlotCurve& curve : curves) {
    if (curve.xAxis == axis) add(curve.x, curve.xShift);
    if (curve.yAxis == axis) add(curve.y, curve.yShift);
    if (curve.showIntegral && axis == (curve.integralAlongX ? PlotAxisId::Y2 : PlotAxisId::X2)) add(curve.integral, 0);
  }
  return extent;
}

std::optional<Interval> Plot::WeightExtent() const {
  // The scale starts at zero, so that a colour means the same weight whatever the weights of this plot are, and a
  // plot whose weights are all alike still spans a range.
  std::optional<Interval> extent;
  for (const PlotCurve& curve : curves) {
    if (curve.style != CurveStyle::WeightColours || curve.weight.empty()) continue;
    Widen(extent, 0);
    for (const double weight : curve.weight) Widen(extent, weight);
  }
  return extent;
}

std::optional<int> Plot::FindNearestPoint(double x, double y) const {
  std::optional<int> nearest;
  double smallestDistance = 0;
  for (std::size_t index = 0; index < curves.size(); ++index) {
    const PlotCurve& curve = curves[index];
    const auto segment = curve.FindSegmentNear(x, y);
    if (!segment) continue;
    const double distance = std::abs(curve.y[*segment] + curve.yShift - y);
    if (nearest && distance >= smallestDistance) continue;
    nearest = static_cast<int>(index);
    smallestDistance = distance;
  }
  return nearest;
}

}  // namespace osprey
