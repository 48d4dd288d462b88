#include "readers/zone_letters.h"

#include <cmath>
#include <optional>

#include "readers/special_k_points.h"
#include "symmetry/standard_cell.h"

namespace osprey {
namespace {

using Point = ZoneLetters::Point;

constexpr double kTolerance = 0.0001;
constexpr double kThird = 1.0 / 3;

// Gamma comes first. The F and I cells count the coordinates in their conventional reciprocal cell, whose edge is
// 2 pi / a.
constexpr Point kCubicP[] = {{'G', {0, 0, 0}}, {'X', {0, 0.5, 0}}, {'M', {0.5, 0.5, 0}}, {'R', {0.5, 0.5, 0.5}}};
constexpr Point kCubicF[] = {{'G', {0, 0, 0}},   {'X', {0, 1, 0}},       {'L', {0.5, 0.5, 0.5}},
                             {'W', {0.5, 1, 0}}, {'K', {0.75, 0.75, 0}}, {'U', {0.25, 1, 0.25}}};
constexpr Point kCubicI[] = {{'G', {0, 0, 0}}, {'H', {0, 1, 0}}, {'N', {0.5, 0.5, 0}}, {'P', {0.5, 0.5, 0.5}}};
constexpr Point kTetragonalP[] = {{'G', {0, 0, 0}},   {'X', {0, 0.5, 0}},   {'M', {0.5, 0.5, 0}},
                                  {'Z', {0, 0, 0.5}}, {'R', {0, 0.5, 0.5}}, {'A', {0.5, 0.5, 0.5}}};
constexpr Point kOrthorhombicP[] = {{'G', {0, 0, 0}},     {'X', {0.5, 0, 0}},    {'Y', {0, 0.5, 0}},
                                    {'Z', {0, 0, 0.5}},   {'S', {0.5, 0.5, 0}},  {'U', {0.5, 0, 0.5}},
                                    {'T', {0, 0.5, 0.5}}, {'R', {0.5, 0.5, 0.5}}};
constexpr Point kHexagonalP[] = {{'G', {0, 0, 0}},   {'M', {0.5, 0, 0}},   {'K', {kThird, kThird, 0}},
                                 {'A', {0, 0, 0.5}}, {'L', {0.5, 0, 0.5}}, {'H', {kThird, kThird, 0.5}}};

// The letters of the lattice, and a group whose operations are those of its full symmetry.
struct LatticeNames {
  std::span<const Point> points;
  int holohedralGroup;
};

// Nothing for a lattice without a table. The groups are counted from the first of each crystal system.
std::optional<LatticeNames> NamesOfLattice(int groupNumber, std::size_t centringCount, bool isBodyCentred) {
  const bool isPrimitive = centringCount == 0;
  if (groupNumber >= 195) {
    if (isPrimitive) return LatticeNames{kCubicP, 221};
    if (centringCount == 3) return LatticeNames{kCubicF, 225};
    if (isBodyCentred) return LatticeNames{kCubicI, 229};
  } else if (groupNumber >= 143) {
    if (isPrimitive) return LatticeNames{kHexagonalP, 191};  // a rhombohedral lattice is centred on hexagonal axes
  } else if (groupNumber >= 75) {
    if (isPrimitive) return LatticeNames{kTetragonalP, 123};
  } else if (groupNumber >= 16) {
    if (isPrimitive) return LatticeNames{kOrthorhombicP, 47};
  }
  return std::nullopt;
}

bool IsWhole(double value) { return std::abs(value - std::round(value)) < kTolerance; }

}  // namespace

ZoneLetters ZoneLetters::Of(const CellContent& content) {
  ZoneLetters letters;
  const std::optional<SpaceGroupSuggestion> standard = FindStandardCell(content, kDefaultSymmetryAccuracy);
  if (!standard) return letters;
  const std::vector<Vector3> centring = CentringTranslations(standard->Setting());
  const bool isBodyCentred = centring.size() == 1 && centring[0] == Vector3{0.5, 0.5, 0.5};
  const std::optional<LatticeNames> names = NamesOfLattice(standard->Setting().number, centring.size(), isBodyCentred);
  const std::optional<Matrix3> fromCartesian = Invert3x3(content.cell.Vectors().Transposed());
  if (!names || !fromCartesian) return letters;

  // The columns are the conventional cell's vectors in fractional coordinates of the given cell; the components of
  // k along them are its coordinates in the conventional reciprocal cell.
  const Matrix3 conventional = *fromCartesian * standard->toStructure.Linear();
  letters.points_ = names->points;
  letters.toConventional_ = conventional.Transposed();
  for (const SymOp& operation : ListedOperations(SpaceGroupSetting{.number = names->holohedralGroup})) {
    letters.rotations_.push_back(operation.Rotation().Transposed());
    letters.rotations_.push_back(operation.Rotation().Transposed() * -1);
  }
  letters.centring_ = centring;
  return letters;
}

char ZoneLetters::Letter(const Vector3& k) const {
  return points_.empty() ? SpecialKPointLabel(k, kTolerance) : LetterInConventionalCell(toConventional_ * k);
}

// A point that is one of the table by a rotation keeps its letter before one that is so only in another zone: K and
// U of the F lattice are alike but for a reciprocal lattice vector. Gamma of another zone is "g".
char ZoneLetters::LetterInConventionalCell(const Vector3& k) const {
  for (const Point& point : points_) {
    for (const Matrix3& rotation : rotations_) {
      if (IsSameKPoint(rotation * k, point.k, kTolerance)) return point.letter;
    }
  }
  for (const Point& point : points_) {
    for (const Matrix3& rotation : rotations_) {
      if (IsReciprocalLatticeVector(rotation * k - point.k)) return point.letter == 'G' ? 'g' : point.letter;
    }
  }
  return ' ';
}

// Integral, and for a centred cell also integral along each centring translation.
bool ZoneLetters::IsReciprocalLatticeVector(const Vector3& k) const {
  if (!IsWhole(k.x) || !IsWhole(k.y) || !IsWhole(k.z)) return false;
  for (const Vector3& translation : centring_) {
    if (!IsWhole(k.Dot(translation))) return false;
  }
  return true;
}

}  // namespace osprey
