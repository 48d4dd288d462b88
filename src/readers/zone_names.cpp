#include "readers/zone_names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "readers/special_k_points.h"
#include "symmetry/standard_cell.h"

namespace osprey {
namespace {

constexpr double kTolerance = 0.0001;

using Basis = std::array<Vector3, 3>;  // Cartesian vectors

struct Lattice {
  BravaisLattice kind;
  int holohedralGroup;  // one whose operations are those of the lattice, in the group's standard cell
};

// The groups are counted from the first of each crystal system; spglib's standard cells are centred on C or A.
std::optional<Lattice> LatticeOf(const SpaceGroupSetting& setting) {
  const std::vector<Vector3> centring = CentringTranslations(setting);
  const bool isPrimitive = centring.empty();
  const bool isFaceCentred = centring.size() == 3;
  const bool isBodyCentred = centring.size() == 1 && centring[0] == Vector3{0.5, 0.5, 0.5};
  const int number = setting.number;
  if (number >= 195) {
    if (isPrimitive) return Lattice{BravaisLattice::CubicP, 221};
    if (isFaceCentred) return Lattice{BravaisLattice::CubicF, 221};
    if (isBodyCentred) return Lattice{BravaisLattice::CubicI, 221};
  } else if (number >= 168) {
    return Lattice{BravaisLattice::HexagonalP, 191};
  } else if (number >= 143) {
    return isPrimitive ? Lattice{BravaisLattice::HexagonalP, 191} : Lattice{BravaisLattice::Rhombohedral, 166};
  } else if (number >= 75) {
    if (isPrimitive) return Lattice{BravaisLattice::TetragonalP, 123};
    if (isBodyCentred) return Lattice{BravaisLattice::TetragonalI, 123};
  } else if (number >= 16) {
    if (isPrimitive) return Lattice{BravaisLattice::OrthorhombicP, 47};
    if (isFaceCentred) return Lattice{BravaisLattice::OrthorhombicF, 47};
    if (isBodyCentred) return Lattice{BravaisLattice::OrthorhombicI, 47};
    return Lattice{BravaisLattice::OrthorhombicC, 47};
  }
  return std::nullopt;
}

void SortByLength(Vector3* first, Vector3* last) {
  std::sort(first, last, [](const Vector3& u, const Vector3& v) { return u.Length() < v.Length(); });
}

// The conventional cell of the special points' table, from the group's standard cell.
Basis ConventionalCell(BravaisLattice kind, const SpaceGroupSetting& setting, Basis cell) {
  switch (kind) {
    case BravaisLattice::OrthorhombicP:
    case BravaisLattice::OrthorhombicF:
    case BravaisLattice::OrthorhombicI: SortByLength(cell.begin(), cell.end()); return cell;
    case BravaisLattice::OrthorhombicC:
      if (CentringTranslations(setting).at(0).x != 0) {
        SortByLength(cell.begin(), cell.begin() + 2);
        return cell;
      }
      SortByLength(cell.begin() + 1, cell.end());
      return {cell[1], cell[2], cell[0]};
    case BravaisLattice::Rhombohedral:  // from hexagonal axes, obverse
      return {(cell[0] * 2 + cell[1] + cell[2]) * (1.0 / 3), (cell[1] + cell[2] - cell[0]) * (1.0 / 3),
              (cell[2] - cell[0] - cell[1] * 2) * (1.0 / 3)};
    default: return cell;
  }
}

Matrix3 WithColumns(const Basis& basis) { return Matrix3{basis[0], basis[1], basis[2]}.Transposed(); }

std::optional<Matrix3> Integral(const Matrix3& matrix) {
  Matrix3 rounded;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      rounded[row][column] = std::round(matrix[row][column]);
      if (std::abs(rounded[row][column] - matrix[row][column]) > kTolerance) return std::nullopt;
    }
  }
  return rounded;
}

// The rotations of the group's standard cell, turned to act on the coordinates of the primitive cell's reciprocal
// one, with their negatives. Empty where they are not integral there.
std::vector<Matrix3> RotationsInReciprocalCell(int group, const Matrix3& standardCell, const Matrix3& primitiveCell) {
  const std::optional<Matrix3> fromPrimitive = Invert3x3(primitiveCell);
  const std::optional<Matrix3> fromStandard = Invert3x3(standardCell);
  if (!fromPrimitive || !fromStandard) return {};
  std::vector<Matrix3> rotations;
  for (const SymOp& operation : ListedOperations(SpaceGroupSetting{.number = group})) {
    const Matrix3 turn = *fromPrimitive * standardCell * operation.Rotation() * *fromStandard * primitiveCell;
    const std::optional<Matrix3> onPrimitive = Integral(turn);
    if (!onPrimitive) return {};
    rotations.push_back(onPrimitive->Transposed());
    rotations.push_back(onPrimitive->Transposed() * -1);
  }
  return rotations;
}

double DistanceFromIdentity(const Matrix3& matrix) {
  double sum = 0;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) sum += std::abs(matrix[row][column] - (row == column ? 1 : 0));
  }
  return sum;
}

bool IsWhole(const Vector3& k) {
  return IsSameKPoint(k, {std::round(k.x), std::round(k.y), std::round(k.z)}, kTolerance);
}

}  // namespace

ZoneNames ZoneNames::Of(const CellContent& content) {
  ZoneNames names;
  const std::optional<SpaceGroupSuggestion> standard = FindStandardCell(content, kDefaultSymmetryAccuracy);
  if (!standard) return names;
  const std::optional<Lattice> lattice = LatticeOf(standard->Setting());
  if (!lattice) return names;

  const Matrix3 standardCell = standard->toStructure.Linear();  // columns
  const Basis cell = ConventionalCell(lattice->kind, standard->Setting(),
                                      {standardCell.Column(0), standardCell.Column(1), standardCell.Column(2)});
  const double alpha = std::acos(cell[1].Dot(cell[2]) / (cell[1].Length() * cell[2].Length()));
  const ZoneTable table = ZoneTableOf(lattice->kind, cell[0].Length(), cell[1].Length(), cell[2].Length(), alpha);
  Basis primitive;
  for (int i = 0; i < 3; ++i) primitive[i] = table.primitive[i] * Matrix3{cell[0], cell[1], cell[2]};
  const Matrix3 primitiveCell = WithColumns(primitive);

  const std::optional<Matrix3> fromCartesian = Invert3x3(content.cell.Vectors().Transposed());
  const std::vector<Matrix3> rotations =
      RotationsInReciprocalCell(lattice->holohedralGroup, standardCell, primitiveCell);
  if (!fromCartesian || rotations.empty()) return names;
  // The components of k along the primitive vectors are its coordinates in their reciprocal cell. Of the lattice's
  // equivalent primitive cells, that which is the given one, where there is one: names such as A and A1, which
  // differ only by a rotation, then fall where the table puts them.
  const Matrix3 toPrimitive = (*fromCartesian * primitiveCell).Transposed();
  const auto offIdentity = [&](const Matrix3& rotation) { return DistanceFromIdentity(rotation * toPrimitive); };
  names.toPrimitive_ = *std::ranges::min_element(rotations, {}, offIdentity) * toPrimitive;
  for (const ZonePoint& point : table.points) {
    std::vector<Vector3>& orbit = names.orbits_.emplace_back();
    for (const Matrix3& rotation : rotations) {
      const Vector3 image = rotation * point.k;
      const auto isImage = [&](const Vector3& other) { return IsSameKPoint(image, other, kTolerance); };
      if (std::ranges::none_of(orbit, isImage)) orbit.push_back(image);
    }
  }
  names.points_ = table.points;
  return names;
}

std::string ZoneNames::Name(const Vector3& k) const {
  if (points_.empty()) {
    const char letter = SpecialKPointLabel(k, kTolerance);
    return letter == ' ' ? "" : std::string{letter};
  }
  return NameInPrimitiveCell(toPrimitive_ * k);
}

// The table's own coordinates come first, then those of rotated points, then of points in other zones: K and U of the
// face-centred cubic lattice are alike but for a reciprocal lattice vector.
std::string ZoneNames::NameInPrimitiveCell(const Vector3& k) const {
  for (const ZonePoint& point : points_) {
    if (IsSameKPoint(k, point.k, kTolerance)) return point.name;
  }
  const auto isAt = [&](const Vector3& image) { return IsSameKPoint(k, image, kTolerance); };
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (std::ranges::any_of(orbits_[i], isAt)) return points_[i].name;
  }
  const auto isInAnotherZone = [&](const Vector3& image) { return IsWhole(k - image); };
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (std::ranges::any_of(orbits_[i], isInAnotherZone)) return points_[i].name == "G" ? "g" : points_[i].name;
  }
  return "";
}

}  // namespace osprey
