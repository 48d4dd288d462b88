#include "geometry/lattice.h"

#include <cmath>

#include "base/constants.h"

namespace osprey::inline GeometryTools {
namespace {

// The shortest basis of the same lattice: no vector gets shorter by adding multiples of the other two.
Matrix3 ReducedBasis(Matrix3 basis) {
  for (bool shortened = true; shortened;) {
    shortened = false;
    for (int i = 0; i < 3; ++i) {
      const Vector3 u = basis[(i + 1) % 3], v = basis[(i + 2) % 3];
      for (const Vector3& along : {u, v, u + v, u - v}) {
        const Vector3 candidate = basis[i] - along * std::round(basis[i].Dot(along) / along.SquaredLength());
        if (candidate.SquaredLength() < basis[i].SquaredLength() * (1 - 1e-9)) {
          basis[i] = candidate;
          shortened = true;
        }
      }
    }
  }
  return basis;
}

}  // namespace

Vector3 WrapIntoCell(const Vector3& fractional) {
  Vector3 wrapped = fractional - Floor(fractional);
  for (int axis = 0; axis < 3; ++axis) {
    if (wrapped[axis] >= 1) wrapped[axis] = 0;  // -1e-20 rounds up to 1
  }
  return wrapped;
}

Vector3 NearestImage(const CellRecord& cell, const Vector3& offset) {
  const Matrix3 basis = ReducedBasis(cell.Vectors());
  const Vector3 folded = offset - Round(offset * Invert3x3(basis).value()) * basis;
  Vector3 nearest = folded;
  for (const double i : {-1, 0, 1}) {
    for (const double j : {-1, 0, 1}) {
      for (const double k : {-1, 0, 1}) {
        const Vector3 image = folded + Vector3{i, j, k} * basis;
        if (image.SquaredLength() < nearest.SquaredLength() - 1e-12) nearest = image;
      }
    }
  }
  return nearest;
}

bool IsCloserThan(const Vector3& p, const Vector3& q, bool fractional, double& largestSeen, double limit) {
  const double distance = (fractional ? p - q - Round(p - q) : p - q).Length();
  if (distance > largestSeen) largestSeen = distance;
  return distance < limit;
}

double SnapToCommonFraction(double x) {
  const auto isAt = [x](double target) { return std::abs(x - target) < 1e-7; };
  if (x < 0) return isAt(0) ? 0 : x;
  for (int eighths = 1; eighths <= 8; ++eighths) {
    if (isAt(eighths / 8.0)) return eighths / 8.0;
  }
  if (isAt(0.33333)) return 0.3333333333;
  if (isAt(0.66666)) return 0.6666666666;
  return x;
}

CellConstants RhombohedralToHexagonal(const CellConstants& rhombohedral) {
  const double cosine = std::cos(ToRadians(rhombohedral.alpha));
  const double a = std::sqrt(2 * (1 - cosine)) * rhombohedral.a;
  return {a, a, std::sqrt(3 * (1 + 2 * cosine)) * rhombohedral.a, 90, 90, 120};
}

CellConstants HexagonalToRhombohedral(const CellConstants& hexagonal) {
  const double aa = hexagonal.a * hexagonal.a, cc = hexagonal.c * hexagonal.c;
  const double a = std::sqrt(aa / 3 + cc / 9);
  const double alpha = ToDegrees(std::acos(FoldCosine((2 * cc - 3 * aa) / (2 * cc + 6 * aa))));
  return {a, a, a, alpha, alpha, alpha};
}

Matrix3 BuildLatticeTypeMatrix(std::string_view latticeType, const CellConstants& constants) {
  const double a = constants.a, b = constants.b, c = constants.c;
  const double alpha = ToRadians(constants.alpha), beta = ToRadians(constants.beta), gamma = ToRadians(constants.gamma);
  constexpr double root3 = std::numbers::sqrt3;

  if (latticeType == "P") {
    const double x = (std::cos(gamma) - std::cos(alpha) * std::cos(beta)) / (std::sin(alpha) * std::sin(beta));
    return {{a * std::sqrt(1 - x * x) * std::sin(beta), a * x * std::sin(beta), a * std::cos(beta)},
            {0, b * std::sin(alpha), b * std::cos(alpha)},
            {0, 0, c}};
  }
  if (latticeType == "F") return {{a / 2, b / 2, 0}, {a / 2, 0, c / 2}, {0, b / 2, c / 2}};
  if (latticeType == "B") return {{a / 2, -b / 2, c / 2}, {a / 2, b / 2, -c / 2}, {-a / 2, b / 2, c / 2}};
  if (latticeType == "CXY") return {{a / 2, -b / 2, 0}, {a / 2, b / 2, 0}, {0, 0, c}};
  if (latticeType == "CYZ") return {{a, 0, 0}, {0, -b / 2, c / 2}, {0, b / 2, c / 2}};
  if (latticeType == "CXZ") {
    const double x = a * std::sin(gamma) / 2, y = a * std::cos(gamma) / 2;
    return {{x, y, -c / 2}, {0, b, 0}, {x, y, c / 2}};
  }
  if (latticeType == "R") {
    return {{a / (2 * root3), -a / 2, c / 3}, {a / (2 * root3), a / 2, c / 3}, {-a / root3, 0, c / 3}};
  }
  if (latticeType == "H") return {{a * root3 / 2, -a / 2, 0}, {0, a, 0}, {0, 0, c}};
  return Matrix3::Identity();
}

}  // namespace osprey::inline GeometryTools
