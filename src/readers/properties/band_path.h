// From a list of k-points with their energies to the segments of a band structure.
#pragma once

#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/matrix.h"
#include "base/vector3.h"
#include "model/property_item.h"

namespace osprey {

// The name of a path that is not divided.
inline constexpr const char* kWholePathName = "BAND 1";

struct BandPoint {
  Vector3 k;                     // a file that gives only the length along its path has that in x
  std::vector<double> energies;  // all bands of spin 1, then of spin 2
};

// Throws unless all points have the same number of energies. The points lie as far apart as their k do in the
// reciprocal cell (rows), by default in the coordinates as they stand.
PropertyData& AddSegment(PropertyRecord& record, std::string name, std::span<const BandPoint> points, int spinCount = 1,
                         const Matrix3& reciprocalCell = Matrix3::Identity());

struct NamedKPoint {
  std::string label;
  Vector3 k;
};

// The name of a point, whole ("X1", "Σ1"), or an empty text. Without named points it is the letter of
// SpecialKPointLabel.
std::string SpecialPointLabel(std::span<const NamedKPoint> named, const Vector3& k, double tolerance);

// Ends a segment at every lettered point, and after `mostPoints`. Ends without a letter are called "1" and "2".
void AddLetteredSegments(PropertyRecord& record, std::span<const BandPoint> points, int spinCount,
                         std::span<const NamedKPoint> named = {},
                         std::size_t mostPoints = std::numeric_limits<std::size_t>::max(),
                         const Matrix3& reciprocalCell = Matrix3::Identity());

}  // namespace osprey
