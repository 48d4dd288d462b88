#include "readers/zone_names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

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

// Groups of the full symmetry of each crystal system's lattices.
constexpr int kCubicHolohedry = 221;         // Pm-3m
constexpr int kHexagonalHolohedry = 191;     // P6/mmm
constexpr int kRhombohedralHolohedry = 166;  // R-3m, on hexagonal axes
constexpr int kTetragonalHolohedry = 123;    // P4/mmm
constexpr int kOrthorhombicHolohedry = 47;   // Pmmm
constexpr int kMonoclinicHolohedry = 10;     // P2/m, unique axis b
constexpr int kTriclinicHolohedry = 2;       // P-1

// The first group of each crystal system.
constexpr int kFirstCubic = 195, kFirstHexagonal = 168, kFirstTrigonal = 143, kFirstTetragonal = 75,
              kFirstOrthorhombic = 16, kFirstMonoclinic = 3;

// spglib's standard cells of centred orthorhombic groups are centred on C or A. Which of the two kinds of triclinic
// zone a lattice has is found later, from its reduced reciprocal cell.
std::optional<Lattice> LatticeOf(const SpaceGroupSetting& setting) {
  const std::vector<Vector3> centring = CentringTranslations(setting);
  const bool isPrimitive = centring.empty();
  const bool isFaceCentred = centring.size() == 3;
  const bool isBodyCentred = centring.size() == 1 && centring[0] == Vector3{0.5, 0.5, 0.5};
  const int number = setting.number;
  if (number >= kFirstCubic) {
    if (isPrimitive) return Lattice{BravaisLattice::CubicP, kCubicHolohedry};
    if (isFaceCentred) return Lattice{BravaisLattice::CubicF, kCubicHolohedry};
    if (isBodyCentred) return Lattice{BravaisLattice::CubicI, kCubicHolohedry};
  } else if (number >= kFirstHexagonal || (number >= kFirstTrigonal && isPrimitive)) {
    return Lattice{BravaisLattice::HexagonalP, kHexagonalHolohedry};
  } else if (number >= kFirstTrigonal) {
    return Lattice{BravaisLattice::Rhombohedral, kRhombohedralHolohedry};
  } else if (number >= kFirstTetragonal) {
    if (isPrimitive) return Lattice{BravaisLattice::TetragonalP, kTetragonalHolohedry};
    if (isBodyCentred) return Lattice{BravaisLattice::TetragonalI, kTetragonalHolohedry};
  } else if (number >= kFirstOrthorhombic) {
    if (isPrimitive) return Lattice{BravaisLattice::OrthorhombicP, kOrthorhombicHolohedry};
    if (isFaceCentred) return Lattice{BravaisLattice::OrthorhombicF, kOrthorhombicHolohedry};
    if (isBodyCentred) return Lattice{BravaisLattice::OrthorhombicI, kOrthorhombicHolohedry};
    return Lattice{BravaisLattice::OrthorhombicC, kOrthorhombicHolohedry};
  } else if (number >= kFirstMonoclinic) {
    return Lattice{isPrimitive ? BravaisLattice::MonoclinicP : BravaisLattice::MonoclinicC, kMonoclinicHolohedry};
  } else {
    return Lattice{BravaisLattice::TriclinicObtuse, kTriclinicHolohedry};
  }
  return std::nullopt;
}

double Cosine(const Vector3& u, const Vector3& v) { return u.Dot(v) / (u.Length() * v.Length()); }

// With the twofold axis first, the next two as the paper wants them, and of the right hand.
Basis RightHanded(const Vector3& axis, const Vector3& b, const Vector3& c) {
  return {axis.Dot(b.Cross(c)) < 0 ? axis * -1 : axis, b, c};
}

// The shortest two vectors of the plane's lattice, at an angle of 90 degrees or less.
Basis MonoclinicPCell(const Basis& cell) {
  Vector3 u = cell[0], v = cell[2];
  constexpr int kMostSteps = 100;
  for (int step = 0; step < kMostSteps; ++step) {
    if (u.Length() > v.Length()) std::swap(u, v);
    const double multiple = std::round(u.Dot(v) / u.Dot(u));
    if (multiple == 0) break;
    v = v - u * multiple;
  }
  return RightHanded(cell[1], u, u.Dot(v) < 0 ? v * -1 : v);
}

// b must keep the centring on the face of a and b: an odd multiple of the standard a plus an even one of c. Of the
// cells with b <= c and an acute angle between them, that of the shortest c, then the shortest b.
Basis MonoclinicCCell(const Basis& cell) {
  constexpr int kReach = 3;
  std::optional<std::pair<Vector3, Vector3>> best;
  const auto isShorter = [&](const Vector3& b, const Vector3& c) {
    constexpr double kNear = 1e-6;  // angstrom
    if (!best) return true;
    const double longer = c.Length() - best->second.Length();
    return longer < -kNear || (longer < kNear && b.Length() < best->first.Length() - kNear);
  };
  for (int m = -kReach; m <= kReach; ++m) {
    for (int n = -kReach; n <= kReach; ++n) {
      for (int p = -kReach; p <= kReach; ++p) {
        for (int q = -kReach; q <= kReach; ++q) {
          if (std::abs((2 * m + 1) * q - 2 * n * p) != 1) continue;
          const Vector3 b = cell[0] * (2 * m + 1) + cell[2] * (2 * n);
          Vector3 c = cell[0] * p + cell[2] * q;
          if (b.Dot(c) < 0) c = c * -1;
          if (b.Dot(c) > 0 && b.Length() <= c.Length() && isShorter(b, c)) best = {b, c};
        }
      }
    }
  }
  return best ? RightHanded(cell[1], best->first, best->second) : RightHanded(cell[1], cell[0], cell[2]);
}

// Reduces the reciprocal cell, puts the pair of vectors with the extreme angle first and goes back to the direct cell.
// The names of a triclinic zone follow the order of the axes, which the paper fixes only in part, so the cell also
// comes in the other orders of the same reduced vectors, of the same hand: where one of them is the given cell, its
// names are those that the given axes meant.
std::pair<BravaisLattice, std::vector<Basis>> TriclinicCells(const Basis& cell) {
  const std::optional<Matrix3> inverse = Invert3x3(Matrix3{cell[0], cell[1], cell[2]});
  const std::optional<Matrix3> reduced = inverse ? NiggliReduced(inverse->Transposed()) : std::nullopt;
  if (!reduced) return {BravaisLattice::TriclinicObtuse, {cell}};
  Basis reciprocal{(*reduced)[0], (*reduced)[1], (*reduced)[2]};
  const auto cosineOfPair = [&](int third) { return Cosine(reciprocal[(third + 1) % 3], reciprocal[(third + 2) % 3]); };
  constexpr double kRightAngle = 1e-6;  // as a cosine
  const bool obtuse = cosineOfPair(0) < kRightAngle && cosineOfPair(1) < kRightAngle && cosineOfPair(2) < kRightAngle;
  int third = 0;
  for (int candidate = 1; candidate < 3; ++candidate) {
    // The smallest angle has the largest cosine.
    if (obtuse ? cosineOfPair(candidate) > cosineOfPair(third) : cosineOfPair(candidate) < cosineOfPair(third))
      third = candidate;
  }
  std::rotate(reciprocal.begin(), reciprocal.begin() + (third + 1) % 3, reciprocal.end());
  std::vector<Basis> cells;
  std::array<int, 3> order{0, 1, 2};
  do {
    // An odd order is turned back to the given hand by the inversion, which keeps the angles.
    const double sign = (order[0] + 1) % 3 == order[1] ? 1 : -1;
    const Matrix3 ordered{reciprocal[order[0]] * sign, reciprocal[order[1]] * sign, reciprocal[order[2]] * sign};
    if (const std::optional<Matrix3> dual = Invert3x3(ordered.Transposed()))
      cells.push_back({(*dual)[0], (*dual)[1], (*dual)[2]});
  } while (std::next_permutation(order.begin(), order.end()));
  return {obtuse ? BravaisLattice::TriclinicObtuse : BravaisLattice::TriclinicAcute, cells};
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
    case BravaisLattice::MonoclinicP: return MonoclinicPCell(cell);
    case BravaisLattice::MonoclinicC: return MonoclinicCCell(cell);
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

std::vector<Vector3> Orbit(const Vector3& k, const std::vector<Matrix3>& rotations) {
  std::vector<Vector3> orbit;
  for (const Matrix3& rotation : rotations) {
    const Vector3 image = rotation * k;
    const auto isImage = [&](const Vector3& other) { return IsSameKPoint(image, other, kTolerance); };
    if (std::ranges::none_of(orbit, isImage)) orbit.push_back(image);
  }
  return orbit;
}

bool IsWhole(const Vector3& k) {
  return IsSameKPoint(k, {std::round(k.x), std::round(k.y), std::round(k.z)}, kTolerance);
}

}  // namespace

ZoneNames ZoneNames::Of(const CellContent& content) {
  const std::optional<SpaceGroupSuggestion> standard = FindStandardCell(content, kDefaultSymmetryAccuracy);
  const std::optional<Lattice> lattice = standard ? LatticeOf(standard->Setting()) : std::nullopt;
  const std::optional<Matrix3> fromCartesian = Invert3x3(content.cell.Vectors().Transposed());
  if (!lattice || !fromCartesian) return {};

  const Matrix3 standardCell = standard->toStructure.Linear();  // columns
  const Basis given{standardCell.Column(0), standardCell.Column(1), standardCell.Column(2)};
  BravaisLattice kind = lattice->kind;
  std::vector<Basis> cells;
  if (kind == BravaisLattice::TriclinicObtuse) {
    std::tie(kind, cells) = TriclinicCells(given);
  } else {
    cells = {ConventionalCell(kind, standard->Setting(), given)};
  }
  ZoneNames best;
  double bestOffIdentity = std::numeric_limits<double>::infinity();
  for (const Basis& cell : cells) {
    const double alpha = std::acos(Cosine(cell[1], cell[2]));
    const ZoneTable table = ZoneTableOf(kind, cell[0].Length(), cell[1].Length(), cell[2].Length(), alpha);
    Basis primitive;
    for (int i = 0; i < 3; ++i) primitive[i] = table.primitive[i] * Matrix3{cell[0], cell[1], cell[2]};
    const Matrix3 primitiveCell = WithColumns(primitive);
    const std::vector<Matrix3> rotations =
        RotationsInReciprocalCell(lattice->holohedralGroup, standardCell, primitiveCell);
    if (rotations.empty()) continue;
    // The components of k along the primitive vectors are its coordinates in their reciprocal cell. Of the lattice's
    // equivalent primitive cells, that which is the given one, where there is one: names such as A and A1, which
    // differ only by a rotation, then fall where the table puts them.
    const Matrix3 toPrimitive = (*fromCartesian * primitiveCell).Transposed();
    const auto offIdentity = [&](const Matrix3& rotation) { return DistanceFromIdentity(rotation * toPrimitive); };
    const Matrix3& nearest = *std::ranges::min_element(rotations, {}, offIdentity);
    // The first cell, unless another is the given one.
    constexpr double kSameCell = 1e-6;
    if (bestOffIdentity < std::numeric_limits<double>::infinity() && offIdentity(nearest) > kSameCell) continue;
    if (offIdentity(nearest) >= bestOffIdentity) continue;
    bestOffIdentity = offIdentity(nearest);
    best = {};
    best.toPrimitive_ = nearest * toPrimitive;
    for (const ZonePoint& point : table.points) best.orbits_.push_back(Orbit(point.k, rotations));
    best.points_ = table.points;
  }
  return best;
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
