// Arithmetic on lattices and fractional coordinates.
#pragma once

#include <string_view>

#include "model/cell.h"

namespace osprey::inline GeometryTools {

// Each coordinate into [0, 1).
Vector3 WrapIntoCell(const Vector3& fractional);

// The shortest of the Cartesian vectors that differ from `offset` by whole cells, in any cell however oblique.
Vector3 NearestImage(const CellRecord& cell, const Vector3& offset);

// Also raises `largestSeen` to the distance. Fractional differences are folded into [-0.5, 0.5].
bool IsCloserThan(const Vector3& p, const Vector3& q, bool fractional, double& largestSeen, double limit);

// Cleans a fractional coordinate before it is written: eighths, and thirds given with five decimals.
double SnapToCommonFraction(double x);

// The two descriptions of a rhombohedral lattice. The first needs only a and alpha, the second only a and c.
CellConstants RhombohedralToHexagonal(const CellConstants& rhombohedral);
CellConstants HexagonalToRhombohedral(const CellConstants& hexagonal);

// The primitive vectors of a WIEN2k lattice type ("P", "F", "B", "CXY", "CYZ", "CXZ", "R", "H"), from the
// conventional constants; the identity for any other text.
Matrix3 BuildLatticeTypeMatrix(std::string_view latticeType, const CellConstants& constants);

}  // namespace osprey::inline GeometryTools
