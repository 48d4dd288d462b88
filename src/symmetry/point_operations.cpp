#include "symmetry/point_operations.h"

#include <algorithm>

#include "base/constants.h"

namespace osprey {
namespace {

// How far an image made with an unfitted matrix may miss its partner, in angstrom.
constexpr double kRoughMatch = 0.4;
// How much two distances that symmetry exchanges may differ.
constexpr double kRoughDistance = 0.25;

Matrix3 Outer(const Vector3& a, const Vector3& b) { return {b * a.x, b * a.y, b * a.z}; }

Matrix3 Cofactors(const Matrix3& m) { return {m[1].Cross(m[2]), m[2].Cross(m[0]), m[0].Cross(m[1])}; }

// Unit vectors as rows: along a, towards b, and across both.
Matrix3 Frame(const Vector3& a, const Vector3& b) {
  const Vector3 across = a.Cross(b).Normalized();
  return {a.Normalized(), across.Cross(a.Normalized()), across};
}

// The orthogonal factor of the polar decomposition, by Newton's iteration.
std::optional<Matrix3> NearestOrthogonal(Matrix3 matrix) {
  for (int round = 0; round < 12; ++round) {
    const double determinant = matrix.Determinant();
    if (determinant == 0 || !std::isfinite(determinant)) return std::nullopt;
    matrix = matrix * (1 / std::cbrt(std::abs(determinant)));
    matrix = (matrix + Cofactors(matrix) * (1 / matrix.Determinant())) * 0.5;
  }
  return matrix;
}

}  // namespace

Matrix3 Reflection(const Vector3& normal) {
  return Matrix3::Identity() - Outer(normal.Normalized(), normal.Normalized()) * 2;
}

std::vector<PointAtom> RotateOntoZ(std::span<const PointAtom> atoms, const Vector3& from, const Vector3& to) {
  const Vector3 direction = to - from;
  const Vector3 across = direction.Cross({0, 0, 1});
  // A direction along z stays, or is turned over about any line across it.
  const Matrix3 turn =
      Matrix3::Rotation(across == Vector3{} ? Vector3{1, 0, 0} : across, std::atan2(across.Length(), direction.z));
  std::vector<PointAtom> turned;
  for (const PointAtom& atom : atoms) turned.push_back({atom.element, turn * atom.position});
  return turned;
}

PointOperations::PointOperations(std::span<const PointAtom> atoms)
    : atoms_{atoms.begin(), atoms.end()}, grid_{kRoughMatch} {
  for (const PointAtom& atom : atoms_) centre_ += atom.position / static_cast<double>(atoms_.size());
  for (PointAtom& atom : atoms_) grid_.Add(atom.position -= centre_);
  const auto radius = [](const PointAtom& atom) { return atom.position.SquaredLength(); };
  farthest_ = std::ranges::max_element(atoms_, {}, radius) - atoms_.begin();
}

const PointAtom& PointOperations::FarthestFromLine() const {
  return *std::ranges::max_element(atoms_, {},
                                   [&](const PointAtom& atom) { return atom.position.Cross(Reach()).SquaredLength(); });
}

bool PointOperations::IsLinear() const {
  return FarthestFromLine().position.Cross(Reach().Normalized()).Length() < kPointTolerance;
}

std::optional<NeighbourGrid::Neighbour> PointOperations::Partner(const PointAtom& atom, const Vector3& image) const {
  return grid_.FindNearest(image, [&](int i) { return atoms_[i].element == atom.element; });
}

bool PointOperations::Maps(const std::function<Vector3(const Vector3&)>& image, double tolerance) const {
  return std::ranges::all_of(atoms_, [&](const PointAtom& atom) {
    const auto partner = Partner(atom, image(atom.position));
    return partner && std::max({std::abs(partner->offset.x), std::abs(partner->offset.y),
                                std::abs(partner->offset.z)}) < tolerance;
  });
}

bool PointOperations::Holds(const Matrix3& operation, int powers, double tolerance) const {
  Matrix3 power = Matrix3::Identity();
  for (int i = 0; i < powers; ++i) {
    power = operation * power;
    if (!Maps([&](const Vector3& position) { return power * position; }, tolerance)) return false;
  }
  return true;
}

// Such rings have their centre on the line.
bool PointOperations::TestHexagonalRings(const Vector3& point) const {
  return std::abs(centre_.x - point.x) < kPointTolerance && std::abs(centre_.y - point.y) < kPointTolerance &&
         Holds(Matrix3::Rotation({0, 0, 1}, kPi / 3), 5);
}

std::vector<Vector3> PointOperations::PossibleImages(const PointAtom& atom) const {
  std::vector<Vector3> images;
  for (const PointAtom& other : atoms_) {
    if (other.element == atom.element && std::abs(other.position.Length() - atom.position.Length()) < kRoughDistance) {
      images.push_back(other.position);
    }
  }
  return images;
}

std::optional<Matrix3> PointOperations::Fitted(const Matrix3& guess) const {
  Matrix3 covariance;
  double size = 0;
  for (const PointAtom& atom : atoms_) {
    const auto partner = Partner(atom, guess * atom.position);
    if (!partner) return std::nullopt;
    covariance = covariance + Outer(atoms_[partner->index].position, atom.position);
    size += atom.position.SquaredLength();
  }
  // The cofactors have the same singular vectors, and supply the third direction for a flat molecule.
  return NearestOrthogonal(covariance + Cofactors(covariance) * (guess.Determinant() / size));
}

// An operation is fixed by its hand and by the images of two atoms that are not in line with the centre.
std::vector<Matrix3> PointOperations::Candidates() const {
  const PointAtom& a = atoms_[farthest_];
  const PointAtom& b = FarthestFromLine();
  const Matrix3 from = Frame(a.position, b.position);
  const std::vector<Vector3> imagesOfB = PossibleImages(b);
  std::vector<Matrix3> candidates;
  for (const Vector3& imageOfA : PossibleImages(a)) {
    for (const Vector3& imageOfB : imagesOfB) {
      if (std::abs(imageOfA.DistanceTo(imageOfB) - a.position.DistanceTo(b.position)) > kRoughDistance) continue;
      const Matrix3 to = Frame(imageOfA, imageOfB).Transposed();
      if (to.Determinant() < 0.5) continue;  // in line
      for (const double hand : {1, -1}) {
        if (const auto fitted = Fitted(to * Matrix3::Diagonal({1, 1, hand}) * from)) candidates.push_back(*fitted);
      }
    }
  }
  return candidates;
}

}  // namespace osprey
