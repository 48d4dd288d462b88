#include "plot/plot_curve.h"

#include <algorithm>
#include <cmath>

namespace osprey {

void PlotCurve::AddPoint(double pointX, double pointY, double pointWeight) {
  x.push_back(pointX);
  y.push_back(pointY);
  weight.push_back(pointWeight);
}

void PlotCurve::SetShift(double alongX, double alongY) {
  xShift = alongX;
  yShift = alongY;
}

void PlotCurve::ComputeIntegral() {
  integral.clear();
  if (x.size() != y.size() || x.size() < 2) return;
  const std::vector<double>& positions = integralAlongX ? x : y;
  const std::vector<double>& values = integralAlongX ? y : x;
  integral.push_back(0);
  for (std::size_t i = 1; i < positions.size(); ++i) {
    integral.push_back(integral.back() + values[i] * (positions[i] - positions[i - 1]));
  }
}

CurveReading PlotCurve::ValueAtX(bool byY, double position) const {
  const std::vector<double>& positions = byY ? y : x;
  const std::vector<double>& values = byY ? x : y;
  const auto sample = [&](std::size_t i) { return CurveReading{values[i], i < integral.size() ? integral[i] : 0}; };

  const std::size_t count = std::min(x.size(), y.size());
  if (count == 0) return {};
  if (positions[0] >= position) return sample(0);
  for (std::size_t i = 1; i < count; ++i) {
    if (!(positions[i - 1] < position && position <= positions[i])) continue;
    const double t = (position - positions[i - 1]) / (positions[i] - positions[i - 1]);
    const CurveReading before = sample(i - 1);
    const CurveReading after = sample(i);
    return {std::lerp(before.value, after.value, t), std::lerp(before.integral, after.integral, t)};
  }
  return {};
}

std::optional<int> PlotCurve::FindSegmentNear(double atX, double atY) const {
  for (std::size_t i = 0; i + 1 < std::min(x.size(), y.size()); ++i) {
    if (x[i] + xShift <= atX && atX < x[i + 1] + xShift && std::abs(y[i] + yShift - atY) < 0.1 * std::abs(atY))
      return static_cast<int>(i);
  }
  return std::nullopt;
}

Colour PaletteColour(double fraction) {
  const int entry = fraction > 0 ? static_cast<int>(std::min(fraction, 1.0) * 255) : 0;
  const int fading = 255 - std::abs(entry - 127) * 255 / 128;
  return entry < 127 ? Colour::FromBytes(255, 0, fading) : Colour::FromBytes(fading, 0, 255);
}

}  // namespace osprey
