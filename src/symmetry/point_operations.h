// Tests and finds the operations that leave a molecule's centre where it is.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/neighbour_grid.h"
#include "symmetry/point_group.h"

namespace osprey {

// In angstrom, for each coordinate.
inline constexpr double kPointTolerance = 0.01;

Matrix3 Reflection(const Vector3& normal);

// The atoms, turned about the origin so that the direction from `from` to `to` becomes +z.
std::vector<PointAtom> RotateOntoZ(std::span<const PointAtom> atoms, const Vector3& from, const Vector3& to);

// Holds the atoms relative to their centre. There must be at least one.
class PointOperations {
 public:
  explicit PointOperations(std::span<const PointAtom> atoms);

  const Vector3& centre() const { return centre_; }
  // From the centre to the atom farthest from it.
  const Vector3& Reach() const { return atoms_[farthest_].position; }

  bool IsLinear() const;

  // Every atom's image, relative to the centre, has an atom of its element.
  bool Maps(const std::function<Vector3(const Vector3&)>& image, double tolerance = kPointTolerance) const;
  // The same for the first `powers` powers of an operation.
  bool Holds(const Matrix3& operation, int powers = 1, double tolerance = kPointTolerance) const;

  // The atoms form sixfold rings about the line along z through this point.
  bool TestHexagonalRings(const Vector3& point) const;

  // Orthogonal matrices that roughly map a molecule which is not linear onto itself, each fitted to all atoms.
  // Every symmetry operation is among them.
  std::vector<Matrix3> Candidates() const;

 private:
  std::optional<NeighbourGrid::Neighbour> Partner(const PointAtom& atom, const Vector3& image) const;
  std::vector<Vector3> PossibleImages(const PointAtom& atom) const;
  const PointAtom& FarthestFromLine() const;
  std::optional<Matrix3> Fitted(const Matrix3& guess) const;

  std::vector<PointAtom> atoms_;
  Vector3 centre_;
  std::size_t farthest_ = 0;
  NeighbourGrid grid_;
};

}  // namespace osprey
