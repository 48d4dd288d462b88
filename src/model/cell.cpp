#include "model/cell.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

constexpr double kShortestLength = 1e-3;
constexpr double kLongestLength = 1e7;
// The volume over the product of the lengths, below which a cell counts as flat.
constexpr double kFlattest = 1e-6;

// Exact for the angles of the crystal systems, so that a right angle leaves a true zero in the matrix.
double Cosine(double degrees) {
  if (degrees == 90) return 0;
  if (degrees == 60) return 0.5;
  if (degrees == 120) return -0.5;
  return std::cos(ToRadians(degrees));
}

double AngleBetween(const Vector3& u, const Vector3& v) { return ToDegrees(std::atan2(u.Cross(v).Length(), u.Dot(v))); }

bool IsUsableLength(double length) { return length >= kShortestLength && length <= kLongestLength; }
bool IsUsableAngle(double degrees) { return degrees > 0 && degrees < 180; }

[[noreturn]] void FailInvalid(const CellConstants& k) {
  throw Error{Sprintf("Invalid cell: a = %g, b = %g, c = %g, alpha = %g, beta = %g, gamma = %g.", k.a, k.b, k.c,
                      k.alpha, k.beta, k.gamma)};
}

}  // namespace

bool CellRange::Holds(const Vector3& fractional, double tolerance) const {
  for (int axis = 0; axis < 3; ++axis) {
    if (fractional[axis] < min[axis] - tolerance || fractional[axis] > max[axis] + tolerance) return false;
  }
  return true;
}

Matrix3 BuildCellMatrix(const CellConstants& k) {
  const double cosAlpha = Cosine(k.alpha), cosBeta = Cosine(k.beta), cosGamma = Cosine(k.gamma);
  const double sinGamma = std::sqrt(1 - cosGamma * cosGamma);
  const double unitVolume =
      std::sqrt(1 - cosAlpha * cosAlpha - cosBeta * cosBeta - cosGamma * cosGamma + 2 * cosAlpha * cosBeta * cosGamma);
  if (!std::ranges::all_of(std::array{k.a, k.b, k.c}, IsUsableLength) ||
      !std::ranges::all_of(std::array{k.alpha, k.beta, k.gamma}, IsUsableAngle) || !(unitVolume > kFlattest)) {
    FailInvalid(k);
  }
  return {{k.a, 0, 0},
          {k.b * cosGamma, k.b * sinGamma, 0},
          {k.c * cosBeta, k.c * (cosAlpha - cosBeta * cosGamma) / sinGamma, k.c * unitVolume / sinGamma}};
}

CellConstants ConstantsOfVectors(const Matrix3& v) {
  return {v[0].Length(),           v[1].Length(), v[2].Length(), AngleBetween(v[1], v[2]), AngleBetween(v[0], v[2]),
          AngleBetween(v[0], v[1])};
}

void CellRecord::SetVectors(const Matrix3& vectors) {
  const CellConstants k = ConstantsOfVectors(vectors);
  const std::optional<Matrix3> inverse = Invert3x3(vectors);
  if (!inverse || !std::ranges::all_of(std::array{k.a, k.b, k.c}, IsUsableLength) ||
      !(std::abs(vectors.Determinant()) > kFlattest * k.a * k.b * k.c)) {
    FailInvalid(k);
  }
  vectors_ = vectors;
  inverse_ = *inverse;
  constants_ = k;
}

void CellRecord::SetConstants(const CellConstants& constants) {
  SetVectors(BuildCellMatrix(constants));
  constants_ = constants;  // as given, without the rounding of the way back
}

double CellRecord::LongestLength() const { return std::max({constants_.a, constants_.b, constants_.c}); }

double CellVolume(const CellRecord& cell) { return std::abs(cell.Vectors().Determinant()); }

}  // namespace osprey
