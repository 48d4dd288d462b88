#include "readers/special_k_points.h"

#include <cmath>

namespace osprey {
namespace {

struct SpecialPoint {
  char letter;
  Vector3 k;
};

constexpr double kThird = 1.0 / 3;

constexpr SpecialPoint kSpecialPoints[] = {{'G', {0, 0, 0}},       {'g', {1, 0, 0}},
                                           {'g', {0, 1, 0}},       {'g', {0, 0, 1}},
                                           {'X', {0.5, 0, 0}},     {'Y', {0, 0.5, 0}},
                                           {'Z', {0, 0, 0.5}},     {'S', {0.5, 0.5, 0}},
                                           {'V', {0, 0.5, 0.5}},   {'M', {0.5, 0.5, 0.5}},
                                           {'W', {0.5, 0, 0.5}},   {'W', {0.5, 0, 1}},
                                           {'W', {0.5, 1, 0}},     {'W', {1, 0, 0.5}},
                                           {'W', {1, 0.5, 0}},     {'W', {0, 0.5, 1}},
                                           {'W', {0, 1, 0.5}},     {'K', {kThird, kThird, 0}},
                                           {'K', {0.25, 0, 0}},    {'K', {0, 0.25, 0}},
                                           {'K', {0, 0, 0.25}},    {'H', {kThird, kThird, 0.5}},
                                           {'N', {0.25, 0.25, 0}}, {'N', {0.25, 0, 0.25}},
                                           {'N', {0, 0.25, 0.25}}, {'P', {0.25, 0.25, 0.25}},
                                           {'Q', {0.75, 0, 0}},    {'Q', {0, 0.75, 0}},
                                           {'Q', {0, 0, 0.75}}};

}  // namespace

bool IsSameKPoint(const Vector3& a, const Vector3& b, double tolerance) {
  return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance && std::abs(a.z - b.z) < tolerance;
}

char SpecialKPointLabel(const Vector3& k, double tolerance) {
  const Vector3 unsignedK{std::abs(k.x), std::abs(k.y), std::abs(k.z)};
  for (const SpecialPoint& point : kSpecialPoints) {
    if (IsSameKPoint(point.k, unsignedK, tolerance)) return point.letter;
  }
  return ' ';
}

}  // namespace osprey
