#include "base/trackball.h"

#include <algorithm>
#include <cmath>

namespace osprey {
namespace {

constexpr double kTrackballRadius = 0.8;

// A sphere near the centre, which passes smoothly into a hyperbolic sheet.
Vector3 OnTrackball(double x, double y) {
  constexpr double kSquaredRadius = kTrackballRadius * kTrackballRadius;
  const double squared = x * x + y * y;
  const bool onSphere = squared < kSquaredRadius / 2;
  return {x, y, onSphere ? std::sqrt(kSquaredRadius - squared) : kSquaredRadius / 2 / std::sqrt(squared)};
}

Quaternion Normalized(const Quaternion& q) {
  const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!std::isnormal(length)) return {};
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

Quaternion TrackballRotation(double x1, double y1, double x2, double y2) {
  const Vector3 from = OnTrackball(x1, y1);
  const Vector3 to = OnTrackball(x2, y2);
  const double sine = std::min(from.DistanceTo(to) / (2 * kTrackballRadius), 1.0);
  const Vector3 axis = to.Cross(from).WithLength(sine);
  return {axis.x, axis.y, axis.z, std::sqrt(1 - sine * sine)};
}

Quaternion AddQuaternions(const Quaternion& increment, const Quaternion& rotation) {
  const Vector3 a{rotation.x, rotation.y, rotation.z};
  const Vector3 b{increment.x, increment.y, increment.z};
  const Vector3 axis = a * increment.w + b * rotation.w + a.Cross(b);
  return Normalized({axis.x, axis.y, axis.z, rotation.w * increment.w - a.Dot(b)});
}

Matrix3 QuaternionToMatrix(const Quaternion& rotation) {
  const auto [x, y, z, w] = Normalized(rotation);
  return {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (z * x + y * w)},
          {2 * (x * y + z * w), 1 - 2 * (z * z + x * x), 2 * (y * z - x * w)},
          {2 * (z * x - y * w), 2 * (y * z + x * w), 1 - 2 * (y * y + x * x)}};
}

Matrix3 ViewRotation(const Quaternion& rotation) { return QuaternionToMatrix(rotation).Transposed(); }

}  // namespace osprey
