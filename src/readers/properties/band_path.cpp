#include "readers/properties/band_path.h"

#include <cmath>

#include "base/error.h"
#include "readers/special_k_points.h"

namespace osprey {
namespace {

constexpr double kStartTolerance = 0.0001;
constexpr double kEndTolerance = 0.00001;

}  // namespace

PropertyData& AddSegment(PropertyRecord& record, std::string name, std::span<const BandPoint> points, int spinCount,
                         const Matrix3& reciprocalCell) {
  const int bandCount = points.empty() ? 0 : static_cast<int>(points[0].energies.size()) / spinCount;
  PropertyData& segment = record.AddDataSet(std::move(name), bandCount, spinCount);
  double position = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].energies.size() != segment.series.size())
      throw Error{"The k-points differ in their number of bands."};
    if (i > 0) position += ((points[i].k - points[i - 1].k) * reciprocalCell).Length();
    for (int spin = 0; spin < spinCount; ++spin) {
      for (int band = 0; band < bandCount; ++band) {
        PropertySeries& series = segment.At(band, spin);
        series.x.push_back(position);
        series.y.push_back(points[i].energies[spin * bandCount + band]);
      }
    }
  }
  return segment;
}

std::string SpecialPointLabel(std::span<const NamedKPoint> named, const Vector3& k, double tolerance) {
  if (named.empty()) {
    const char letter = SpecialKPointLabel(k, tolerance);
    return letter == ' ' ? std::string{} : std::string(1, letter);
  }
  for (const Vector3& sought : {k, Vector3{std::abs(k.x), std::abs(k.y), std::abs(k.z)}}) {
    for (const NamedKPoint& point : named) {
      if (IsSameKPoint(point.k, sought, tolerance)) return point.label;
    }
  }
  return {};
}

void AddLetteredSegments(PropertyRecord& record, std::span<const BandPoint> points, int spinCount,
                         std::span<const NamedKPoint> named, std::size_t mostPoints, const Matrix3& reciprocalCell) {
  std::string previousEnd;
  while (!points.empty()) {
    std::string start = SpecialPointLabel(named, points[0].k, kStartTolerance);
    const bool omitsStart = start.empty() && !previousEnd.empty();
    if (omitsStart) start = previousEnd;

    std::string end;
    std::size_t count = 1;
    while (end.empty() && count < std::min(points.size(), mostPoints)) {
      end = SpecialPointLabel(named, points[count++].k, kEndTolerance);
    }
    if (end.empty()) end = SpecialPointLabel(named, points[count - 1].k, kStartTolerance);

    const std::string name = (start.empty() ? "1" : start) + " " + (end.empty() ? "2" : end);
    AddSegment(record, name, points.first(count), spinCount, reciprocalCell).omitsStartPoint = omitsStart;
    points = points.subspan(count);
    previousEnd = end;
  }
}

}  // namespace osprey
