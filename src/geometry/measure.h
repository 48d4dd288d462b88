// Where atoms are shown, and the distances, angles and marks between them.
#pragma once

#include <array>

#include "base/segment.h"
#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

// The position in that frame, carried back across the cell's faces while "Dont Flip" is on, plus the displacement.
Vector3 PositionInFrame(const molData& record, const AtomRecord& atom, int frame);
// As above in the step shown, or the position in the vibration frame while one is shown. The record's own shift and
// rotation within its document are the scene's business.
Vector3 ShownPosition(const molData& record, const AtomRecord& atom);
// Throws for an atom that has gone.
Vector3 ShownPosition(const molData& record, AtomId atom);

// From atom 1 to atom 2 (or the image of it that the bond names), as shown.
Segment BondSegment(const molData& record, const BondRecord& bond);

double AngleDegrees(const Vector3& end1, const Vector3& vertex, const Vector3& end3);
// From -0.01 up to 360.
double DihedralDegrees(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);
// Between two lines, so from 0 to pi/2 radians. NaN when either vector is zero: it gives no line.
double AngleBetweenVectors(const Vector3& u, const Vector3& v);

struct PlaneProjection {
  Vector3 foot;
  double distance = 0;  // positive on the side that the normal points to
};
PlaneProjection ProjectPointOntoPlane(const Vector3& point, const Vector3& inPlane, const Vector3& unitNormal);

struct Direction {
  double length = 0;
  double polarAngle = 0;  // degrees from +z
  double azimuth = 0;     // degrees from +x, negative where y is
};
// The zero vector has length 0 and both angles 0: a polar angle that is no number would reach a file as "nan".
Direction VectorAngles(const Vector3& vector);

// What is drawn for an angle or a dihedral: two legs, and a chord between their ends that carries the value.
struct MarkLines {
  std::array<Segment, 2> legs;
  Segment chord;
  double degrees = 0;
};
MarkLines AddAngleMark(const Vector3& end1, const Vector3& vertex, const Vector3& end3);
MarkLines AddDihedralMark(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);
MarkLines AddAngleMark(const molData& record, const AngleMarkRecord& mark);
MarkLines AddDihedralMark(const molData& record, const DihedralMarkRecord& mark);

}  // namespace osprey::inline GeometryTools
