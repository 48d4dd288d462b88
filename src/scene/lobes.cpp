#include "scene/lobes.h"

#include <array>
#include <cmath>

namespace osprey {
namespace {

constexpr Matrix3 kAxes = Matrix3::Identity();
constexpr Vector3 kX = kAxes[0], kY = kAxes[1], kZ = kAxes[2];
constexpr std::array<std::array<Vector3, 2>, 3> kPlanes{{{kX, kY}, {kX, kZ}, {kY, kZ}}};
constexpr Vector3 kRingRadii{1.4, 1.4, 0.5};

// The types of shape; of a set along the three axes or planes, the first.
constexpr int kS = 10;
constexpr int kPx = 11, kHybridX = 14;
constexpr int kPInXy = 21, kHybridInXy = 24;
constexpr int kPAnyDirection = 28;
constexpr int kDz2 = 31, kDx2y2 = 32, kDxy = 33;

// A sphere as large as the coefficient, that many times `direction` away.
Lobe Sphere(const Vector3& direction, double coefficient) {
  const double size = std::abs(coefficient);
  return {direction * size, {size, size, size}, coefficient > 0};
}

std::vector<Lobe> Pair(const Vector3& direction, double front, double back) {
  return {Sphere(direction, front), Sphere(-direction, back)};
}

std::vector<Lobe> Cloverleaf(const Vector3& same, const Vector3& opposite, double coefficient) {
  return {Sphere(same, coefficient), Sphere(-same, coefficient), Sphere(opposite, -coefficient),
          Sphere(-opposite, -coefficient)};
}

std::vector<Lobe> AllLobes(const OrbitalShape& shape) {
  const auto [type, c1, c2, t, u] = shape;
  const auto among = [&shape](int first, int count) { return shape.type >= first && shape.type < first + count; };
  if (type == kS) return {Sphere({}, c1)};
  // Three p shapes, then their three hybrids.
  if (among(kPx, 6)) return Pair(kAxes[(type - kPx) % 3], c1, type < kHybridX ? -c1 : c2);
  if (among(kPInXy, 6)) {
    const auto& [first, second] = kPlanes[(type - kPInXy) % 3];
    return Pair(first * std::cos(t) + second * std::sin(t), c1, type < kHybridInXy ? -c1 : c2);
  }
  if (type == kPAnyDirection) return Pair({std::cos(u) * std::cos(t), std::cos(u) * std::sin(t), std::sin(u)}, c1, -c1);
  if (type == kDz2) return {Sphere(kZ, c1), Sphere(-kZ, c1), {{}, kRingRadii * std::abs(c1), c1 < 0}};
  if (type == kDx2y2) return Cloverleaf(kX, kY, c1);
  if (among(kDxy, 3)) {
    const auto& [first, second] = kPlanes[type - kDxy];
    return Cloverleaf(first + second, first - second, c1);
  }
  return {};
}

}  // namespace

std::vector<Lobe> LobesOf(const OrbitalShape& shape) {
  std::vector<Lobe> lobes = AllLobes(shape);
  std::erase_if(lobes, [](const Lobe& lobe) { return lobe.radii.x == 0; });
  return lobes;
}

bool IsLobeType(int type) { return !AllLobes({.type = type, .c1 = 1, .c2 = 1}).empty(); }

}  // namespace osprey
