#include "geometry/measure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/constants.h"
#include "base/error.h"
#include "base/text.h"

namespace osprey::inline GeometryTools {
namespace {

// The share of the way to the other atom over which a mark's leg is drawn.
constexpr double kLegLength = 0.7;
// A jump of more than this fraction of a cell from the first frame is taken for a passage through a face.
constexpr double kFlipJump = 0.7;

Vector3 Unflipped(const molData& record, const AtomRecord& atom, int frame) {
  const Vector3 position = atom.GetPosition(frame);
  if (!record.cell || !atom.HasPosition(0)) return position;
  const CellRecord cell = *record.CellOfFrame(frame);
  const Vector3 jump = cell.ToFractional(position) - record.CellOfFrame(0)->ToFractional(atom.GetPosition(0));
  Vector3 cells;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(jump[axis]) > kFlipJump) cells[axis] = std::round(jump[axis]);
  }
  return position - cell.ToCartesian(cells);
}

MarkLines LinesOfMark(const Vector3& from1, const Vector3& to1, const Vector3& from2, const Vector3& to2,
                      double degrees) {
  const Vector3 end1 = from1.Lerp(to1, kLegLength), end2 = from2.Lerp(to2, kLegLength);
  return {.legs = {Segment{from1, end1}, Segment{from2, end2}}, .chord = {end1, end2}, .degrees = degrees};
}

}  // namespace

Vector3 PositionInFrame(const molData& record, const AtomRecord& atom, int frame) {
  return (record.display.dontFlip ? Unflipped(record, atom, frame) : atom.GetPosition(frame)) +
         atom.Extras().displacement;
}

Vector3 ShownPosition(const molData& record, const AtomRecord& atom) {
  if (record.vibration.shown && atom.Extras().animationPositions.Covers(record.vibration.frame)) {
    return atom.Extras().animationPositions[record.vibration.frame] + atom.Extras().displacement;
  }
  return PositionInFrame(record, atom, record.Frame());
}

Vector3 ShownPosition(const molData& record, AtomId atom) {
  const AtomRecord* found = record.atoms.Find(atom);
  if (!found) throw Error{"The atom no longer exists."};
  return ShownPosition(record, *found);
}

Segment BondSegment(const molData& record, const BondRecord& bond) {
  Segment segment{ShownPosition(record, bond.atom1), ShownPosition(record, bond.atom2)};
  if (record.cell) {
    for (int axis = 0; axis < 3; ++axis) segment.to += record.cell->Vectors()[axis] * bond.cellShift[axis];
  }
  return segment;
}

double AngleDegrees(const Vector3& end1, const Vector3& vertex, const Vector3& end3) {
  return ToDegrees(end1.Angle(vertex, end3));
}

double DihedralDegrees(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4) {
  const double degrees = ToDegrees(p1.Dihedral(p2, p3, p4));
  return degrees < -0.01 ? degrees + 360 : degrees;
}

double AngleBetweenVectors(const Vector3& u, const Vector3& v) {
  if (u == Vector3{} || v == Vector3{}) return std::numeric_limits<double>::quiet_NaN();
  return std::atan2(u.Cross(v).Length(), std::abs(u.Dot(v)));
}

PlaneProjection ProjectPointOntoPlane(const Vector3& point, const Vector3& inPlane, const Vector3& unitNormal) {
  const double distance = (point - inPlane).Dot(unitNormal);
  return {point - unitNormal * distance, distance};
}

Direction VectorAngles(const Vector3& vector) {
  const double inPlane = std::hypot(vector.x, vector.y);
  const double azimuth = inPlane == 0 ? 0 : std::atan2(std::abs(vector.y), vector.x);
  return {vector.Length(), ToDegrees(std::atan2(inPlane, vector.z)), ToDegrees(vector.y < 0 ? -azimuth : azimuth)};
}

MarkLines AddAngleMark(const Vector3& end1, const Vector3& vertex, const Vector3& end3) {
  return LinesOfMark(vertex, end1, vertex, end3, AngleDegrees(end1, vertex, end3));
}

MarkLines AddDihedralMark(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4) {
  return LinesOfMark(p1, p2, p4, p3, DihedralDegrees(p1, p2, p3, p4));
}

MarkLines AddAngleMark(const molData& record, const AngleMarkRecord& mark) {
  const auto at = [&](int i) { return ShownPosition(record, mark.atoms[i]); };
  return AddAngleMark(at(0), at(1), at(2));
}

MarkLines AddDihedralMark(const molData& record, const DihedralMarkRecord& mark) {
  const auto at = [&](int i) { return ShownPosition(record, mark.atoms[i]); };
  return AddDihedralMark(at(0), at(1), at(2), at(3));
}

}  // namespace osprey::inline GeometryTools
