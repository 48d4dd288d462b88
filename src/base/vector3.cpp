#include "base/vector3.h"

#include "base/constants.h"

namespace osprey {

double FoldCosine(double cosine) {
  if (std::isinf(cosine)) return std::copysign(1.0, cosine);
  // Whole units come off first, then the rest is mirrored at the nearer end: 1 + e gives 1 - e, 3.25 gives 0.75.
  if (cosine > 1) return 1 - (cosine - std::ceil(cosine - 1));
  if (cosine < -1) return -1 - (cosine + std::ceil(-1 - cosine));
  return cosine;
}

double Vector3::Angle(const Vector3& vertex, const Vector3& other) const {
  const Vector3 u = *this - vertex;
  const Vector3 w = other - vertex;
  return std::acos(FoldCosine(u.Dot(w) / (u.Length() * w.Length())));
}

double Vector3::Dihedral(const Vector3& p2, const Vector3& p3, const Vector3& p4) const {
  const Vector3 axis = p3 - p2;
  const Vector3 n1 = (p2 - *this).Cross(axis).Normalized();
  const Vector3 n2 = axis.Cross(p4 - p3).Normalized();
  if (n1 == Vector3{} || n2 == Vector3{}) return kPi / 2;
  const Vector3 turn = n1.Cross(n2);
  const double angle = std::atan2(turn.Length(), n1.Dot(n2));
  return turn.Dot(axis) < 0 ? -angle : angle;
}

}  // namespace osprey
