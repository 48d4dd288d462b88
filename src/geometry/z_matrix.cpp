#include "geometry/z_matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <unordered_map>

#include "base/constants.h"
#include "base/numbers.h"
#include "geometry/atom_search.h"
#include "geometry/bonds.h"
#include "geometry/measure.h"
#include "geometry/translations.h"

namespace osprey::inline GeometryTools {
namespace {

constexpr double kDegenerate = 1e-7;
// Three references within this many degrees of a straight line define no plane.
constexpr double kInLineDegrees = 2;

// Turns b onto +x and c into the half plane y = 0, z > 0. A turn that the vectors leave open is skipped.
Matrix3 LocalFrame(const Vector3& b, const Vector3& c) {
  Matrix3 turn = Matrix3::Identity();
  const auto turnAbout = [&](const Vector3& axis, double sine, double cosine) {
    if (std::hypot(sine, cosine) > kDegenerate) turn = Matrix3::Rotation(axis, std::atan2(sine, cosine)) * turn;
  };
  turnAbout({0, 1, 0}, b.z, b.x);
  turnAbout({0, 0, 1}, -(turn * b).y, (turn * b).x);
  turnAbout({1, 0, 0}, (turn * c).y, (turn * c).z);
  return turn;
}

bool InLine(const Vector3& a, const Vector3& b, const Vector3& c) {
  // Two of them at one place make no angle, and span no plane with the third either.
  if (a == b || c == b) return true;
  return ToDegrees(AngleBetweenVectors(a - b, c - b)) < kInLineDegrees;
}

struct References {
  int a = 0, b = 0, c = 0;
};

// `bonded` lists each atom's bonded atoms, ascending. All indices are of lines, from 0.
References ChooseReferences(int row, const References& previous, const std::vector<std::set<int>>& bonded,
                            const std::vector<std::optional<Vector3>>& positions) {
  if (row == 1) return {};
  if (row == 2) return bonded[2].contains(0) ? References{0, 1} : References{1, 0};

  const auto firstBonded = [&](int to, int except1, int except2, int otherwise) {
    const auto found = std::ranges::find_if(bonded[to], [&](int i) { return i < row && i != except1 && i != except2; });
    return found == bonded[to].end() ? otherwise : *found;
  };
  const auto latest = [&](const auto& accept, int otherwise) {
    for (int i = row - 1; i >= 0; --i) {
      if (accept(i)) return i;
    }
    return otherwise;
  };
  References r;
  r.a = firstBonded(row, row, row, row - 1);
  r.b = firstBonded(r.a, r.a, r.a, previous.a);
  r.c = firstBonded(r.b, r.a, r.b, previous.b);
  if (r.b == r.a || r.c == r.b) r.b = latest([&](int i) { return i != r.a && i != r.c; }, r.b);
  if (r.c == r.a || r.c == r.b) r.c = latest([&](int i) { return i != r.a && i != r.b; }, r.c);
  const auto spansPlane = [&](int i) {
    return i != r.a && i != r.b && positions[r.a] && positions[r.b] && positions[i] &&
           !InLine(*positions[r.a], *positions[r.b], *positions[i]);
  };
  if (!spansPlane(r.c)) r.c = latest(spansPlane, r.c);
  return r;
}

std::optional<Vector3> Referenced(const ZMatrixValue& value, std::span<const Vector3> earlier) {
  if (!value.reference || *value.reference < 1 || *value.reference > std::ssize(earlier)) return std::nullopt;
  return earlier[*value.reference - 1];
}

void MeasureLine(ZMatrixLine& line, const Vector3& position, std::span<const Vector3> earlier) {
  const auto a = Referenced(line.distance, earlier), b = Referenced(line.angle, earlier);
  const auto c = Referenced(line.dihedral, earlier);
  if (a) line.distance.value = position.DistanceTo(*a);
  if (a && b) line.angle.value = AngleDegrees(position, *a, *b);
  if (a && b && c) line.dihedral.value = DihedralDegrees(position, *a, *b, *c);
}

}  // namespace

Vector3 ZMatrixRowToCartesian(const ZMatrixLine& line, std::span<const Vector3> earlier) {
  const std::size_t row = earlier.size() + 1;
  // A straight angle leaves no plane for the dihedral. The test comes first, so the first line's position, which
  // its three values give, is treated the same way.
  const bool linear = std::abs(line.angle.value - 180) < 0.01;
  if (row == 1) return {line.distance.value, linear ? 180 : line.angle.value, linear ? 0 : line.dihedral.value};

  const double theta = linear ? kPi : ToRadians(line.angle.value), phi = linear ? 0 : ToRadians(line.dihedral.value);
  const double length = std::abs(line.distance.value);
  const auto a = Referenced(line.distance, earlier), b = Referenced(line.angle, earlier);
  if (row == 2) {
    if (!a) return {0, 0, length};
    return *a + Vector3{std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi)} *
                    line.distance.value;
  }
  if (row == 3 && a && !b) {
    const double along = length * std::cos(theta);
    return {length * std::sin(theta), 0, a->z + (line.distance.reference == 1 ? along : -along)};
  }
  const auto c = row == 3 && b ? *b + Vector3{0, 0, 1} : Referenced(line.dihedral, earlier);
  if (!a || !b || !c) return {};
  const Vector3 local{std::cos(theta), std::sin(theta) * std::sin(phi), std::sin(theta) * std::cos(phi)};
  return *a + LocalFrame(*b - *a, *c - *a).Transposed() * local * length;
}

std::vector<Vector3> ZMatrixToCartesian(const ZMatrix& lines) {
  std::vector<Vector3> positions;
  for (const ZMatrixLine& line : lines) positions.push_back(ZMatrixRowToCartesian(line, positions));
  return positions;
}

std::optional<Vector3> PlaceByTwoAngles(const Vector3& a, const Vector3& b, const Vector3& c, double distance,
                                        double angleB, double angleC, int side) {
  // The direction d = p u + q v + r w, with u and v towards b and c and w normal to both: d.u and d.v are the two
  // cosines, and r makes d a unit vector.
  const Vector3 u = (b - a).Normalized(), v = (c - a).Normalized();
  const double g = u.Dot(v), cosB = std::cos(ToRadians(angleB)), cosC = std::cos(ToRadians(angleC));
  constexpr double kInLine = 1e-8;
  if (1 - g * g < kInLine) return std::nullopt;
  const double p = (cosB - g * cosC) / (1 - g * g), q = (cosC - g * cosB) / (1 - g * g);
  const double rSquared = 1 - p * p - q * q - 2 * p * q * g;
  constexpr double kSlack = 1e-9;  // rounding of angles that put the point in the plane
  if (rSquared < -kSlack) return std::nullopt;
  const Vector3 w = u.Cross(v).Normalized();
  const double r = std::sqrt(std::max(rSquared, 0.0)) * (side < 0 ? -1 : 1);
  return a + (u * p + v * q + w * r) * distance;
}

void AddZMatrixAtoms(molData& record, ZMatrix lines) {
  const std::vector<Vector3> positions = ZMatrixToCartesian(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i].atom = record.AddAtom(lines[i].elementIndex, positions[i]).id;
  record.currentZMatrix = static_cast<int>(record.zMatrices.size());
  record.zMatrices.push_back(std::move(lines));
}

ZMatrix CartesianToZMatrix(const molData& record, ZMatrixAtoms which) {
  ZMatrix lines;
  std::vector<std::optional<Vector3>> positions;
  std::unordered_map<AtomId, int> rowOfAtom;
  const int frame = record.Frame();
  for (const AtomRecord& atom : record.atoms) {
    if (which == ZMatrixAtoms::Shown && !atom.IsShown(frame)) continue;
    rowOfAtom[atom.id] = static_cast<int>(lines.size());
    lines.push_back({.elementIndex = atom.element, .atom = atom.id});
    positions.push_back(atom.HasPosition(frame) ? std::optional{ShownPosition(record, atom)} : std::nullopt);
  }

  std::vector<BondRecord> bonds = record.CurrentStep().bonds;
  BuildBonds(record, bonds);
  std::vector<std::set<int>> bonded(lines.size());
  for (const BondRecord& bond : bonds) {
    if (!rowOfAtom.contains(bond.atom1) || !rowOfAtom.contains(bond.atom2)) continue;
    bonded[rowOfAtom[bond.atom1]].insert(rowOfAtom[bond.atom2]);
    bonded[rowOfAtom[bond.atom2]].insert(rowOfAtom[bond.atom1]);
  }

  // An atom without a position in the frame, or one whose references have none, gets a line without references and
  // values; its references still carry on to the next row's choice.
  std::vector<Vector3> earlier;
  for (const std::optional<Vector3>& position : positions) earlier.push_back(position.value_or(Vector3{}));
  References references;
  for (int row = 1; row < std::ssize(lines); ++row) {
    references = ChooseReferences(row, references, bonded, positions);
    const std::array<int, 3> needed = {references.a, references.b, references.c};
    const bool placed = positions[row] && std::all_of(needed.begin(), needed.begin() + std::min(row, 3),
                                                      [&](int i) { return positions[i].has_value(); });
    if (!placed) continue;
    lines[row].distance.reference = references.a + 1;
    if (row >= 2) lines[row].angle.reference = references.b + 1;
    if (row >= 3) lines[row].dihedral.reference = references.c + 1;
    MeasureLine(lines[row], earlier[row], std::span{earlier}.first(row));
  }
  return lines;
}

void ConvertToZMatrix(molData& record) {
  ZMatrix lines = CartesianToZMatrix(record);
  if (record.currentZMatrix < 0 || record.currentZMatrix >= std::ssize(record.zMatrices)) {
    record.currentZMatrix = static_cast<int>(record.zMatrices.size());
    record.zMatrices.emplace_back();
  }
  record.zMatrices[record.currentZMatrix] = std::move(lines);
}

ZMatrix MeasureZMatrix(const molData& record, ZMatrix lines) {
  std::vector<Vector3> positions;
  for (ZMatrixLine& line : lines) {
    const Vector3 position = ShownPosition(record, line.atom);
    MeasureLine(line, position, positions);
    positions.push_back(position);
  }
  return lines;
}

AtomLabel ParseAtomLabel(std::string_view label, std::optional<int> largestNumber) {
  // The symbol is what stands before the first digit or blank, whatever follows the number: "O1x" is oxygen 1.
  const auto digits = std::ranges::find_if(label, [](char c) { return c <= '9'; });
  AtomLabel parsed{.element = ElementIndexOfSymbol(label.substr(0, digits - label.begin()))};
  if (parsed.element.value_or(kGhostElement) == kGhostElement || digits == label.end()) return parsed;
  // The number follows the symbol, as in "C12'"; blanks between them ("C 2") belong to neither.
  const char* start = &*digits;
  const char* end = label.data() + label.size();
  while (start != end && (*start == ' ' || *start == '\t')) ++start;
  int number = 0;
  ScanInt(start, end, number);
  if (number >= 0 && number <= largestNumber.value_or(number)) parsed.number = number;
  return parsed;
}

AtomLabel ParseAtomLabelWithShift(const molData& record, std::string_view label, const std::array<int, 3>& cells) {
  const AtomLabel parsed = ParseAtomLabel(label);
  const AtomRecord* atom = parsed.number ? FindAtomByNumber(record, *parsed.number) : nullptr;
  if (!atom || !record.cell || cells == Translation{}) return parsed;
  const Vector3 target = record.cell->ToFractional(atom->GetPosition(record.Frame())) + ToVector(cells);
  const AtomRecord* image = FindAtomAtFractional(record, target, 0.001);
  return image ? AtomLabel{image->element, image->number} : parsed;
}

}  // namespace osprey::inline GeometryTools
