#include "symmetry/point_group.h"

#include <algorithm>

#include "base/constants.h"
#include "base/text.h"
#include "symmetry/point_operations.h"

namespace osprey {
namespace {

using Type = PointGroupElement::Type;

constexpr double kLowOrderTolerance = 0.1;  // angstrom, for twofold and threefold axes
constexpr double kAngleTolerance = 0.01;    // radians
// A fitted candidate is taken for a turn by 2 pi / n when its trace lies this close to 1 + 2 cos(2 pi / n); the
// traces of neighbouring orders differ by at least 0.38.
constexpr double kTraceTolerance = 0.1;
constexpr int kHighestOrder = 6;
constexpr Matrix3 kInversion = Matrix3::Diagonal({-1, -1, -1});

constexpr std::pair<std::string_view, std::string_view> kHermannMauguinNames[] = {
    {"C1", "1"},      {"Ci", "-1"},    {"Cs", "m"},   {"C2", "2"},    {"C3", "3"},    {"C4", "4"},    {"C5", "5"},
    {"C6", "6"},      {"S4", "-4"},    {"S6", "-3"},  {"C2h", "2/m"}, {"C3h", "-6"},  {"C4h", "4/m"}, {"C2v", "mm2"},
    {"C3v", "3m1"},   {"C6v", "6mm"},  {"D2", "222"}, {"D3", "321"},  {"D6", "622"},  {"D2h", "mmm"}, {"D4h", "4/mmm"},
    {"D6h", "6/mmm"}, {"D3d", "-3m1"}, {"T", "23"},   {"Th", "m-3"},  {"Td", "-43m"}, {"O", "432"},   {"Oh", "m-3m"}};

std::string PointText(const Vector3& p) {
  const auto tidy = [](double x) { return std::abs(x) < 0.0005 ? 0 : x; };  // no "-0.000"
  return Sprintf("%.3f %.3f %.3f", tidy(p.x), tidy(p.y), tidy(p.z));
}

std::string LineText(const Vector3& first, const Vector3& second) {
  return PointText(first) + " = " + PointText(second);
}

// Of a proper rotation; nothing for the identity.
std::optional<Vector3> AxisOf(const Matrix3& rotation) {
  constexpr double kIdentityTrace = 2.99;  // a turn by less than 6 degrees
  if (rotation.Trace() > kIdentityTrace) return std::nullopt;
  // R + R^T - (trace - 1) I is a multiple of u u^T.
  const Matrix3 dyad = rotation + rotation.Transposed() - Matrix3::Identity() * (rotation.Trace() - 1);
  return std::ranges::max(dyad.rows, {}, &Vector3::SquaredLength).Normalized();
}

class PointGroupFinder {
 public:
  explicit PointGroupFinder(std::span<const PointAtom> atoms) : operations_{atoms} {
    group_.centre = operations_.centre();
  }

  PointGroup FindPointGroup(const std::optional<CellConstants>& cell) {
    if (operations_.IsLinear()) return NameLinear();
    candidates_ = operations_.Candidates();
    FindRotationAxes(kLowOrderTolerance, cell);
    // A slightly distorted molecule keeps, at the wide tolerance, axes that make no group with the other elements: a
    // cage with too few threefold axes, or the threefold axis of a tilted methyl group beside a single mirror.
    if (CountAxes(3) > 1 ? !CubicName() : !MirrorsFitPrincipalAxis()) FindRotationAxes(kPointTolerance, cell);
    const std::optional<std::string> cubic = CubicName();
    if (!cubic && cell) FindScrewAxes(*cell);
    group_.schoenflies = cubic ? *cubic : group_.elements.empty() ? NameWithoutAxis() : NameByPrincipalAxis();
    for (const auto& [schoenflies, hermannMauguin] : kHermannMauguinNames) {
      if (schoenflies == group_.schoenflies) group_.hermannMauguin = hermannMauguin;
    }
    if (group_.schoenflies == "C2v" && group_.elements.size() == 1 && group_.elements[0].type == Type::Screw) {
      group_.hermannMauguin = "mc2_1";
    }
    return group_;
  }

 private:
  Vector3 Direction(const PointGroupElement& element) const { return (element.through - group_.centre).Normalized(); }

  PointGroup NameLinear() {
    const Vector3 atom = group_.centre + operations_.Reach();
    const std::string line = LineText(atom, group_.centre);
    const bool hasMirror = operations_.Holds(Reflection(operations_.Reach()));
    const std::string mirror = hasMirror ? Sprintf("m_v %s (%s)", PointText(group_.centre), line) : "m_h " + line;
    group_.elements = {{"Cu " + line, Type::Rotation, 0, atom}, {mirror, Type::Mirror, 0, atom}};
    group_.schoenflies = hasMirror ? "Duh" : "Cu";
    return group_;
  }

  bool IsAxisKnown(const Vector3& axis, int order) const {
    return std::ranges::any_of(group_.elements, [&](const PointGroupElement& element) {
      return element.order == order && Direction(element).Cross(axis).Length() < kAngleTolerance;
    });
  }

  // A sixfold axis at the cell's corner or centre is listed through its foot in the cell's base.
  void FindCrystalRings(const CellConstants& constants) {
    if (std::abs(group_.centre.z) < kPointTolerance) return;
    for (const double fraction : {0.0, 0.5}) {
      if (!operations_.TestHexagonalRings(CellRecord{constants}.ToCartesian({fraction, fraction, 0}))) continue;
      const Vector3 foot{group_.centre.x, group_.centre.y, 0};
      group_.elements.push_back({"C6 " + LineText(group_.centre, foot), Type::Rotation, 6, foot});
    }
  }

  void FindRotationAxes(double lowOrderTolerance, const std::optional<CellConstants>& cell) {
    group_.elements.clear();
    if (cell) FindCrystalRings(*cell);
    for (int order = kHighestOrder; order >= 2; --order) {
      const double angle = 2 * kPi / order;
      for (const Matrix3& candidate : candidates_) {
        if (candidate.Determinant() < 0 || std::abs(candidate.Trace() - 1 - 2 * std::cos(angle)) > kTraceTolerance)
          continue;
        const Vector3 axis = AxisOf(candidate).value();
        const double tolerance = order <= 3 ? lowOrderTolerance : kPointTolerance;
        if (IsAxisKnown(axis, order) || !operations_.Holds(Matrix3::Rotation(axis, angle), order - 1, tolerance))
          continue;
        const Vector3 through = group_.centre + axis * operations_.Reach().Length();
        group_.elements.push_back(
            {Sprintf("C%d %s", order, LineText(group_.centre, through)), Type::Rotation, order, through});
      }
    }
  }

  void FindScrewAxes(const CellConstants& cell) {
    for (const double fraction : {0.0, 0.5, 0.25}) {
      const Vector3 probe{cell.a * fraction, cell.b * fraction, 0};
      if (probe.DistanceTo(group_.centre) < kPointTolerance) continue;
      const Matrix3 halfTurn = Matrix3::Rotation(probe - group_.centre, kPi);
      const auto image = [&](const Vector3& position) {
        const Vector3 moved = halfTurn * position + Vector3{0, 0, cell.c / 2};
        return moved.z + group_.centre.z > cell.c ? moved - Vector3{0, 0, cell.c} : moved;
      };
      if (operations_.Maps(image)) group_.elements.push_back({"S2 -1", Type::Screw, 2, probe});
    }
  }

  // Appends the S4 and S6 axes, and returns the order of the first, or 0.
  int FindImproperAxes() {
    const std::size_t count = group_.elements.size();
    for (std::size_t i = 0; i < count; ++i) {
      const PointGroupElement axis = group_.elements[i];
      if (axis.type != Type::Rotation || axis.order > 4) continue;
      const int order = axis.order == 3 ? 6 : 4;
      if (operations_.Holds(Reflection(Direction(axis)) * Matrix3::Rotation(Direction(axis), 2 * kPi / order), 3)) {
        group_.elements.push_back({Sprintf("S%d %d", order, i), Type::Improper, order, axis.through});
      }
    }
    return group_.elements.size() > count ? group_.elements[count].order : 0;
  }

  int CountAxes(int order) const {
    return static_cast<int>(std::ranges::count(group_.elements, order, &PointGroupElement::order));
  }

  bool HasMirror() const {
    return std::ranges::any_of(candidates_, [&](const Matrix3& candidate) {
      const std::optional<Vector3> normal = candidate.Determinant() < 0 ? AxisOf(candidate * -1) : std::nullopt;
      return normal && operations_.Holds(Reflection(*normal));
    });
  }

  // A molecule with mirrors and a principal axis of order n has a mirror normal to that axis, or n that contain it.
  bool MirrorsFitPrincipalAxis() const {
    if (group_.elements.empty() || !HasMirror()) return true;
    const PointGroupElement& principal = group_.elements.front();
    const Vector3 axis = Direction(principal);
    if (operations_.Holds(Reflection(axis))) return true;
    std::vector<Vector3> normals;
    for (const Matrix3& candidate : candidates_) {
      const std::optional<Vector3> normal = candidate.Determinant() < 0 ? AxisOf(candidate * -1) : std::nullopt;
      if (!normal || std::abs(normal->Dot(axis)) > kAngleTolerance || !operations_.Holds(Reflection(*normal))) continue;
      const auto isKnown = [&](const Vector3& known) { return known.Cross(*normal).Length() < kAngleTolerance; };
      if (std::ranges::none_of(normals, isKnown)) normals.push_back(*normal);
    }
    return static_cast<int>(normals.size()) >= principal.order;
  }

  bool HasPerpendicularTwofoldAxes(const PointGroupElement& principal) const {
    return std::ranges::count_if(group_.elements, [&](const PointGroupElement& element) {
             return element.order == 2 && std::abs(Direction(element).Dot(Direction(principal))) < kAngleTolerance;
           }) >= principal.order;
  }

  std::optional<std::string> CubicName() const {
    const std::array counts{CountAxes(2), CountAxes(3), CountAxes(4), CountAxes(5)};
    const bool centric = operations_.Holds(kInversion);
    if (counts == std::array{15, 10, 0, 6}) return centric ? "Ih" : "I";
    if (counts == std::array{9, 4, 3, 0}) return centric ? "Oh" : "O";
    if (counts == std::array{3, 4, 0, 0}) return centric ? "Th" : HasMirror() ? "Td" : "T";
    return std::nullopt;
  }

  std::string NameWithoutAxis() const { return HasMirror() ? "Cs" : operations_.Holds(kInversion) ? "Ci" : "C1"; }

  std::string NameByPrincipalAxis() {
    const PointGroupElement principal = group_.elements.front();
    const bool dihedral = HasPerpendicularTwofoldAxes(principal);
    const int improperOrder = FindImproperAxes();
    const std::string name = Sprintf("%c%d", dihedral ? 'D' : 'C', principal.order);
    if (operations_.Holds(Reflection(Direction(principal)))) return name + 'h';
    if (HasMirror()) return name + (dihedral ? 'd' : 'v');
    return improperOrder > 0 && !dihedral ? Sprintf("S%d", improperOrder) : name;
  }

  PointOperations operations_;
  std::vector<Matrix3> candidates_;
  PointGroup group_;
};

}  // namespace

PointGroup FindPointGroup(std::span<const PointAtom> atoms, const std::optional<CellConstants>& cell) {
  if (atoms.size() < 2) return {.schoenflies = "C1"};
  return PointGroupFinder{atoms}.FindPointGroup(cell);
}

PointGroup FindPointGroup(const molData& record) {
  const int frame = record.Frame();
  std::vector<PointAtom> atoms;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.IsGhost() || !atom.HasPosition(frame) || atom.HasFrameFlags(AtomFlag::OutOfRange, frame)) continue;
    atoms.push_back({atom.element, atom.GetPosition(frame) + atom.Extras().displacement});
  }
  return FindPointGroup(atoms, record.cell ? std::optional{record.cell->Constants()} : std::nullopt);
}

std::optional<Segment> AxisLine(const PointGroup& group, const PointGroupElement& element) {
  constexpr double kOverhang = 2.2;
  if (element.type != Type::Rotation) return std::nullopt;
  const Vector3 half = (element.through - group.centre) * kOverhang;
  return Segment{group.centre - half, group.centre + half};
}

}  // namespace osprey
