// The 3-vector in which positions, displacements and directions are held, and the angles between points.
#pragma once

#include <cmath>

namespace osprey {

struct Vector3 {
  double x = 0;
  double y = 0;
  double z = 0;

  constexpr double& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  bool operator==(const Vector3&) const = default;

  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  constexpr Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  constexpr Vector3 operator*(double factor) const { return {x * factor, y * factor, z * factor}; }
  constexpr Vector3 operator/(double divisor) const { return {x / divisor, y / divisor, z / divisor}; }
  constexpr Vector3& operator+=(const Vector3& b) { return *this = *this + b; }
  constexpr Vector3& operator-=(const Vector3& b) { return *this = *this - b; }
  constexpr Vector3& operator*=(double factor) { return *this = *this * factor; }
  constexpr Vector3& operator/=(double divisor) { return *this = *this / divisor; }

  constexpr double Dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
  constexpr Vector3 Cross(const Vector3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  constexpr Vector3 MultiplyComponents(const Vector3& b) const { return {x * b.x, y * b.y, z * b.z}; }
  constexpr Vector3 Lerp(const Vector3& b, double t) const { return *this + (b - *this) * t; }

  constexpr double SquaredLength() const { return Dot(*this); }
  double Length() const { return std::sqrt(SquaredLength()); }
  double DistanceTo(const Vector3& b) const { return (*this - b).Length(); }
  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

  // The zero vector stays as it is.
  Vector3 WithLength(double length) const {
    const double own = Length();
    return own == 0 ? *this : *this * (length / own);
  }
  Vector3 Normalized() const { return WithLength(1); }

  // Radians in [0, pi], at `vertex` between this point and `other`.
  double Angle(const Vector3& vertex, const Vector3& other) const;
  // Radians in [-pi, pi] for the chain this, p2, p3, p4; pi/2 when three of them lie in line.
  double Dihedral(const Vector3& p2, const Vector3& p3, const Vector3& p4) const;
};

constexpr Vector3 operator*(double factor, const Vector3& v) { return v * factor; }

inline Vector3 Round(const Vector3& v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
inline Vector3 Floor(const Vector3& v) { return {std::floor(v.x), std::floor(v.y), std::floor(v.z)}; }

// Mirrors a cosine that rounding has carried beyond +-1 back into the range of the arc cosine, after taking whole
// units off a larger excursion. A NaN stays NaN.
double FoldCosine(double cosine);

}  // namespace osprey
