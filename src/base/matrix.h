// 3x3 and 4x4 matrices, stored by rows.
//
// A cell matrix has the lattice vectors as its rows, so Cartesian = fractional * matrix. Rotations act on columns:
// turned = matrix * vector.
#pragma once

#include <array>
#include <optional>

#include "base/vector3.h"

namespace osprey {

struct Matrix3 {
  std::array<Vector3, 3> rows{};

  constexpr Matrix3() = default;
  constexpr Matrix3(const Vector3& a, const Vector3& b, const Vector3& c) : rows{a, b, c} {}
  static constexpr Matrix3 Diagonal(const Vector3& d) { return {{d.x, 0, 0}, {0, d.y, 0}, {0, 0, d.z}}; }
  static constexpr Matrix3 Identity() { return Diagonal({1, 1, 1}); }
  // Anticlockwise when the axis points at the viewer.
  static Matrix3 Rotation(const Vector3& axis, double radians);

  constexpr Vector3& operator[](int row) { return rows[row]; }
  constexpr const Vector3& operator[](int row) const { return rows[row]; }
  constexpr Vector3 Column(int c) const { return {rows[0][c], rows[1][c], rows[2][c]}; }
  bool operator==(const Matrix3&) const = default;

  constexpr Matrix3 Transposed() const { return {Column(0), Column(1), Column(2)}; }
  constexpr double Determinant() const { return rows[0].Dot(rows[1].Cross(rows[2])); }
  constexpr double Trace() const { return rows[0].x + rows[1].y + rows[2].z; }
};

constexpr Vector3 operator*(const Matrix3& m, const Vector3& v) { return {m[0].Dot(v), m[1].Dot(v), m[2].Dot(v)}; }
constexpr Vector3 operator*(const Vector3& v, const Matrix3& m) { return m[0] * v.x + m[1] * v.y + m[2] * v.z; }
constexpr Matrix3 operator*(const Matrix3& a, const Matrix3& b) { return {a[0] * b, a[1] * b, a[2] * b}; }
constexpr Matrix3 operator*(const Matrix3& m, double f) { return {m[0] * f, m[1] * f, m[2] * f}; }
constexpr Matrix3 operator+(const Matrix3& a, const Matrix3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
constexpr Matrix3 operator-(const Matrix3& a, const Matrix3& b) { return a + b * -1; }

struct Matrix4 {
  std::array<std::array<double, 4>, 4> rows{};

  static Matrix4 Identity();
  // The map v -> linear * v + translation.
  static Matrix4 Affine(const Matrix3& linear, const Vector3& translation = {});

  constexpr std::array<double, 4>& operator[](int row) { return rows[row]; }
  constexpr const std::array<double, 4>& operator[](int row) const { return rows[row]; }
  bool operator==(const Matrix4&) const = default;

  Matrix4 Transposed() const;
  Matrix3 Linear() const;  // the upper left 3x3
  // matrix * (point, 1), divided by its fourth component.
  Vector3 TransformPoint(const Vector3& point) const;
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);

// The determinant of what remains without one row and one column.
double Minor3x3(const Matrix3& matrix, int row, int column);
double Minor4x4(const Matrix4& matrix, int row, int column);
double Determinant4x4Double(const Matrix4& matrix);

// Nothing for a singular matrix.
std::optional<Matrix3> Invert3x3(const Matrix3& matrix);
std::optional<Matrix4> Invert4x4(const Matrix4& matrix);

struct EigenSystem {
  Vector3 values;   // ascending
  Matrix3 vectors;  // one unit vector a row, right-handed
};
EigenSystem SolveSymmetric(const Matrix3& matrix);

}  // namespace osprey
