#include "property/smoothing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace osprey {
namespace {

constexpr double kReachInSigmas = 5;
constexpr double kSpectrumMargin = 100;  // cm^-1
constexpr double kSpectrumStep = 0.2;
constexpr double kMostSpectrumPoints = 200000;
constexpr double kLineReachInWidths = 2.5;

double Bell(double x) { return std::exp(-x * x); }

}  // namespace

std::vector<double> SmoothGaussian(std::span<const double> positions, std::span<const double> values, double sigma) {
  const std::size_t count = std::min(positions.size(), values.size());
  if (count < 2 || !(sigma > 0)) return {values.begin(), values.end()};
  const double first = positions[0];
  const double last = positions[count - 1];
  const auto cellWidth = [&](std::size_t i) {
    return std::abs(positions[std::min(i + 1, count - 1)] - positions[i > 0 ? i - 1 : 0]) / 2;
  };
  const auto kernel = [&](double distance) {
    return std::abs(distance) < kReachInSigmas * sigma ? Bell(distance / (std::sqrt(2) * sigma)) : 0;
  };

  std::vector<double> smoothed(count);
  std::vector<double> shares;
  for (std::size_t source = 0; source < count; ++source) {
    if (values[source] == 0) continue;
    const double centre = positions[source];
    const auto inReach = [&](std::size_t i) { return std::abs(positions[i] - centre) < kReachInSigmas * sigma; };
    std::size_t begin = source;
    while (begin > 0 && inReach(begin - 1)) --begin;

    shares.clear();
    double area = 0;
    for (std::size_t i = begin; i < count && inReach(i); ++i) {
      const double at = positions[i];
      shares.push_back(kernel(at - centre) + kernel(at + centre - 2 * first) + kernel(at + centre - 2 * last));
      area += shares.back() * cellWidth(i);
    }
    if (!(area > 0)) continue;
    const double scale = values[source] * cellWidth(source) / area;
    for (std::size_t i = 0; i < shares.size(); ++i) smoothed[begin + i] += shares[i] * scale;
  }
  return smoothed;
}

std::vector<double> SmoothByIndex(std::span<const double> values, double sigma) {
  std::vector<double> indices(values.size());
  std::iota(indices.begin(), indices.end(), 0.0);
  return SmoothGaussian(indices, values, sigma);
}

PropertySeries BroadenLines(const PropertySeries& lines, const Interval& range, double width) {
  const double reach = kLineReachInWidths * width;
  const double margin = std::max(kSpectrumMargin, reach);
  const double start = range.min - margin;
  const double length = range.Length() + 2 * margin;
  const double step = std::max(kSpectrumStep, length / kMostSpectrumPoints);

  PropertySeries spectrum;
  for (int i = 0; i * step < length; ++i) spectrum.x.push_back(start + i * step);
  spectrum.y.resize(spectrum.x.size());
  for (std::size_t line = 0; line < std::min(lines.x.size(), lines.y.size()); ++line) {
    const double centre = lines.x[line];
    std::size_t i = std::ranges::lower_bound(spectrum.x, centre - reach) - spectrum.x.begin();
    for (; i < spectrum.x.size() && spectrum.x[i] <= centre + reach; ++i) {
      spectrum.y[i] += lines.y[line] * Bell((spectrum.x[i] - centre) / width);
    }
  }
  if (const double highest = spectrum.y.empty() ? 0 : std::ranges::max(spectrum.y); highest > 0) {
    for (double& value : spectrum.y) value /= highest;
  }
  return spectrum;
}

}  // namespace osprey
