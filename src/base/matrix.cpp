#include "base/matrix.h"

#include <Eigen/Eigenvalues>

namespace osprey {
namespace {

double CofactorSign(int row, int column) { return (row + column) % 2 == 0 ? 1 : -1; }

// The index in the whole matrix of row or column `index` of a minor.
int Skipping(int removed, int index) { return index < removed ? index : index + 1; }

}  // namespace

Matrix3 Matrix3::Rotation(const Vector3& axis, double radians) {
  const Vector3 n = axis.Normalized();
  if (n == Vector3{}) return Identity();
  const Matrix3 outer{n * n.x, n * n.y, n * n.z};
  const Matrix3 cross{{0, -n.z, n.y}, {n.z, 0, -n.x}, {-n.y, n.x, 0}};
  return Identity() * std::cos(radians) + cross * std::sin(radians) + outer * (1 - std::cos(radians));
}

Matrix4 Matrix4::Identity() { return Affine(Matrix3::Identity()); }

Matrix4 Matrix4::Affine(const Matrix3& linear, const Vector3& translation) {
  Matrix4 result;
  for (int r = 0; r < 3; ++r) result[r] = {linear[r].x, linear[r].y, linear[r].z, translation[r]};
  result[3][3] = 1;
  return result;
}

Matrix4 Matrix4::Transposed() const {
  Matrix4 result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result[r][c] = rows[c][r];
  return result;
}

Matrix3 Matrix4::Linear() const {
  Matrix3 result;
  for (int r = 0; r < 3; ++r) result[r] = {rows[r][0], rows[r][1], rows[r][2]};
  return result;
}

Vector3 Matrix4::TransformPoint(const Vector3& point) const {
  const auto component = [&](int r) {
    return rows[r][0] * point.x + rows[r][1] * point.y + rows[r][2] * point.z + rows[r][3];
  };
  return Vector3{component(0), component(1), component(2)} / component(3);
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) result[r][c] += a[r][k] * b[k][c];
  return result;
}

double Minor3x3(const Matrix3& matrix, int row, int column) {
  const auto at = [&](int r, int c) { return matrix[Skipping(row, r)][Skipping(column, c)]; };
  return at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0);
}

double Minor4x4(const Matrix4& matrix, int row, int column) {
  Matrix3 rest;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rest[r][c] = matrix[Skipping(row, r)][Skipping(column, c)];
  return rest.Determinant();
}

double Determinant4x4Double(const Matrix4& matrix) {
  double sum = 0;
  for (int r = 0; r < 4; ++r) sum += CofactorSign(r, 3) * matrix[r][3] * Minor4x4(matrix, r, 3);
  return sum;
}

std::optional<Matrix3> Invert3x3(const Matrix3& matrix) {
  // Parallel rows leave a determinant of rounding errors rather than 0.
  const double determinant = matrix.Determinant();
  const double largestPossible = matrix[0].Length() * matrix[1].Length() * matrix[2].Length();
  if (!(std::abs(determinant) > 1e-14 * largestPossible)) return std::nullopt;
  const Matrix3 transposed{matrix[1].Cross(matrix[2]) / determinant, matrix[2].Cross(matrix[0]) / determinant,
                           matrix[0].Cross(matrix[1]) / determinant};
  return transposed.Transposed();
}

std::optional<Matrix4> Invert4x4(const Matrix4& matrix) {
  const double determinant = Determinant4x4Double(matrix);
  if (determinant == 0 || !std::isfinite(determinant)) return std::nullopt;
  Matrix4 result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) result[c][r] = CofactorSign(r, c) * Minor4x4(matrix, r, c) / determinant;
  return result;
}

EigenSystem SolveSymmetric(const Matrix3& matrix) {
  Eigen::Matrix3d input;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) input(r, c) = matrix[r][c];
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver{input};
  EigenSystem result;
  for (int i = 0; i < 3; ++i) {
    result.values[i] = solver.eigenvalues()(i);
    for (int c = 0; c < 3; ++c) result.vectors[i][c] = solver.eigenvectors()(c, i);
  }
  if (result.vectors.Determinant() < 0) result.vectors[2] = -result.vectors[2];
  return result;
}

}  // namespace osprey
