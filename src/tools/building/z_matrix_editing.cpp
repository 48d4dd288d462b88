#include "tools/building/z_matrix_editing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "base/constants.h"
#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "geometry/bonds.h"
#include "geometry/measure.h"
#include "geometry/z_matrix.h"

namespace osprey {
namespace {

// A Z-matrix line of a straight angle ignores its dihedral; see geometry/z_matrix.h.
constexpr double kStraight = 0.01;

ZMatrix& Lines(molData& record, int page) { return record.zMatrices.at(page); }
const ZMatrix& Lines(const molData& record, int page) { return record.zMatrices.at(page); }

void NumberAtoms(molData& record) {
  for (int i = 0; i < record.atoms.size(); ++i) record.atoms[i].SetNumber(i + 1);
}

// Moves the last atom of the list to `index`.
void MoveLastAtomTo(molData& record, int index) {
  const int last = record.atoms.size() - 1;
  if (index >= last) return;
  std::vector<int> order(record.atoms.size());
  std::iota(order.begin(), order.end(), 0);
  order.erase(order.end() - 1);
  order.insert(order.begin() + index, last);
  record.ReorderAtoms(order);
}

// The list index after which the page's next atom goes.
int InsertionIndex(const molData& record, int page) {
  for (int p = page; p >= 0; --p) {
    const ZMatrix& lines = Lines(record, p);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      if (const auto index = record.atoms.IndexOf(line->atom)) return *index + 1;
    }
  }
  return std::min(BaseNumber(record, page), record.atoms.size());
}

std::optional<Vector3> Referenced(const ZMatrixValue& value, std::span<const Vector3> earlier) {
  if (!value.reference || *value.reference < 1 || *value.reference > std::ssize(earlier)) return std::nullopt;
  return earlier[*value.reference - 1];
}

// The atom-by-atom builder's second and third atoms: x from the first atom towards the second, y the global y made
// normal to x, or z when x lies along y.
Vector3 PlaceInFirstFrame(const ZMatrixLine& line, int index, std::span<const Vector3> earlier,
                          std::optional<Vector3> second) {
  const Vector3 first = earlier.empty() ? Vector3{} : earlier[0];
  Vector3 x{1, 0, 0};
  if (second && (*second - first).Length() > 1e-9) x = (*second - first) * (1 / (*second - first).Length());
  if (index == 1) return first + x * line.distance.value;

  Vector3 y = Vector3{0, 1, 0} - x * x.y;
  if (y.Length() < 1e-6) y = Vector3{0, 0, 1} - x * x.z;
  y = y * (1 / y.Length());
  const auto a = Referenced(line.distance, earlier), b = Referenced(line.angle, earlier);
  if (!a || !b || (*b - *a).Length() < 1e-9) return ZMatrixRowToCartesian(line, earlier);
  const bool straight = std::abs(line.angle.value - 180) < kStraight;
  const double angle = straight ? kPi : ToRadians(line.angle.value);
  const Vector3 towards = (*b - *a) * (1 / (*b - *a).Length());
  return *a + towards * (line.distance.value * std::cos(angle)) + y * (line.distance.value * std::sin(angle));
}

void StoreAtom(molData& record, const ZMatrixLine& line, const Vector3& position) {
  if (AtomRecord* atom = record.atoms.Find(line.atom)) {
    // The line decides where the atom is shown: a displacement left by a drag is taken into the position.
    atom->SetPosition(record.Frame(), position);
    atom->ResetExtra(&AtomExtras::displacement);
    atom->element = line.elementIndex;
  }
}

void MeasureLine(ZMatrixLine& line, int index, const Vector3& position, std::span<const Vector3> earlier) {
  if (index == 0) {
    line.distance.value = position.x, line.angle.value = position.y, line.dihedral.value = position.z;
    return;
  }
  const auto a = Referenced(line.distance, earlier), b = Referenced(line.angle, earlier);
  if (!a) return;
  const Vector3 bond = position - *a;
  line.distance.value = bond.Length();
  if (index == 1) {
    // The bond's azimuth from x and its angle from z. An azimuth of 180 is written as -180, which a straight angle
    // would otherwise turn onto z.
    double azimuth = ToDegrees(std::atan2(bond.y, bond.x));
    if (std::abs(azimuth - 180) < kStraight) azimuth -= 360;
    line.angle.value = azimuth;
    line.dihedral.value =
        line.distance.value > 0 ? ToDegrees(std::acos(std::clamp(bond.z / bond.Length(), -1.0, 1.0))) : 0;
    return;
  }
  if (!b) return;
  line.angle.value = AngleDegrees(position, *a, *b);
  const auto c = index == 2 ? std::optional{*b + Vector3{0, 0, 1}} : Referenced(line.dihedral, earlier);
  if (c) line.dihedral.value = StoredDihedral(DihedralDegrees(position, *a, *b, *c));
}

bool Involves(const ZMatrixLine& line, int number) {
  return line.distance.reference == number || line.angle.reference == number || line.dihedral.reference == number;
}

}  // namespace

void EnsureZMatrix(molData& record) {
  if (record.zMatrices.empty()) record.zMatrices.emplace_back();
  if (record.currentZMatrix < 0 || record.currentZMatrix >= std::ssize(record.zMatrices)) record.currentZMatrix = 0;
}

int BaseNumber(const molData& record, int page) {
  int base = 0;
  for (int p = 0; p < page && p < std::ssize(record.zMatrices); ++p) base += std::ssize(record.zMatrices[p]);
  return base;
}

std::vector<Vector3> LinePositions(const molData& record, const ZMatrix& lines, int count) {
  std::vector<Vector3> positions;
  positions.reserve(count);
  for (int i = 0; i < count && i < std::ssize(lines); ++i) {
    const AtomRecord* atom = record.atoms.Find(lines[i].atom);
    positions.push_back(atom ? ShownPosition(record, *atom) : Vector3{});
  }
  return positions;
}

std::optional<int> LineOfAtom(const ZMatrix& lines, AtomId atom) {
  const auto found = std::ranges::find(lines, atom, &ZMatrixLine::atom);
  if (atom == AtomId::None || found == lines.end()) return std::nullopt;
  return static_cast<int>(found - lines.begin());
}

Vector3 PlaceLine(const ZMatrix& lines, int index, std::span<const Vector3> earlier, LinePlacement placement) {
  const ZMatrixLine& line = lines.at(index);
  if (placement == LinePlacement::FirstAtomsOnX && (index == 1 || index == 2)) {
    const std::optional<Vector3> second = earlier.size() > 1 ? std::optional{earlier[1]} : std::nullopt;
    return PlaceInFirstFrame(line, index, earlier, second);
  }
  return ZMatrixRowToCartesian(line, earlier.first(index));
}

AtomId AppendLine(molData& record, int page, ZMatrixLine line, const BondRequest& bonds, LinePlacement placement) {
  ZMatrix& lines = Lines(record, page);
  const int index = static_cast<int>(lines.size());
  const int insertAt = InsertionIndex(record, page);
  std::vector<Vector3> earlier = LinePositions(record, lines, index);
  lines.push_back(line);
  const Vector3 position = PlaceLine(lines, index, earlier, placement);
  AtomRecord& atom = record.AddAtom(line.elementIndex, position);
  const AtomId id = atom.id;
  Lines(record, page).back().atom = id;
  MoveLastAtomTo(record, insertAt);
  NumberAtoms(record);
  BuildBondsOfAtom(record, id,
                   {.force = bonds.force, .type = bonds.single ? std::optional{BondType::Single} : std::nullopt});
  return id;
}

void ChangeLine(molData& record, int page, int index, const ZMatrixLine& values, LinePlacement placement) {
  ZMatrix& lines = Lines(record, page);
  ZMatrixLine& changed = lines.at(index);
  const AtomId atom = changed.atom;
  changed = values;
  changed.atom = atom;
  std::vector<Vector3> positions = LinePositions(record, lines, index);
  positions.reserve(lines.size());
  for (int i = index; i < std::ssize(lines); ++i) {
    positions.push_back(PlaceLine(lines, i, positions, placement));
    StoreAtom(record, lines[i], positions.back());
  }
  BuildBonds(record, {.force = BondForce::Always});
}

void DeleteLine(molData& record, int page, int index) {
  ZMatrix& lines = Lines(record, page);
  if (index < 0 || index >= std::ssize(lines)) return;
  const int number = index + 1;
  for (int i = 0; i < std::ssize(lines); ++i) {
    if (i != index && Involves(lines[i], number)) throw Error{kDependencyText};
  }
  const AtomId atom = lines[index].atom;
  lines.erase(lines.begin() + index);
  for (ZMatrixLine& line : lines) {
    for (ZMatrixValue* value : {&line.distance, &line.angle, &line.dihedral}) {
      if (value->reference && *value->reference > number) --*value->reference;
    }
  }
  // The line goes first: a Z-matrix that still names a removed atom would be dropped whole.
  if (atom != AtomId::None) record.RemoveAtom(atom);
  NumberAtoms(record);
}

std::vector<int> RemeasureAfterDrag(molData& record, int page, AtomId moved) {
  ZMatrix& lines = Lines(record, page);
  const std::optional<int> own = LineOfAtom(lines, moved);
  if (!own) return {};
  std::vector<Vector3> positions;
  positions.reserve(lines.size());
  for (const ZMatrixLine& line : lines) positions.push_back(ShownPosition(record, line.atom));
  std::vector<int> changed;
  for (int i = *own; i < std::ssize(lines); ++i) {
    if (i != *own && !Involves(lines[i], *own + 1)) continue;
    MeasureLine(lines[i], i, positions[i], std::span{positions}.first(i));
    changed.push_back(i);
  }
  return changed;
}

double StoredDihedral(double degrees) {
  const double stored = std::fmod(degrees, 360.0);
  return stored < 0 ? (stored + 360 >= 360 ? 0 : stored + 360) : stored;
}

std::string LineLabel(const ZMatrix& lines, int number) {
  if (number < 1 || number > std::ssize(lines)) return {};
  return Sprintf("%s%d", ElementSymbol(lines[number - 1].elementIndex), number);
}

const ZMatrixLine* FindZMatrixLine(const ZMatrix& lines, int element, int number) {
  for (int i = 0; i < std::ssize(lines); ++i) {
    if (lines[i].elementIndex == element && i + 1 == number) return &lines[i];
  }
  return nullptr;
}

}  // namespace osprey
