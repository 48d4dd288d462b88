// The first Brillouin zone of a crystal, as the edges of the Wigner-Seitz cell of its reciprocal lattice.
#pragma once

#include <vector>

#include "base/matrix.h"
#include "base/segment.h"
#include "model/cell.h"

namespace osprey {

// A convex polyhedron given by its corners and the pairs of corners that it joins.
struct ZonePolyhedron {
  std::vector<Vector3> corners;
  std::vector<std::pair<int, int>> edges;
};

// The Wigner-Seitz cell around the origin of the lattice whose basis vectors are the rows of `basis`.
// Throws for a basis without a volume.
ZonePolyhedron WignerSeitzCell(const Matrix3& basis);

// The lattice vectors (rows, Cartesian) of the primitive cell of the cell's centred lattice.
Matrix3 PrimitiveLatticeVectors(const CellRecord& cell);

// The zone of the primitive cell's reciprocal lattice (k with the factor 2 pi), centred on the cell's origin and
// scaled by V^(2/3) / (4 pi), V the given cell's volume: so its corners fall on the special points of the
// space-group tables, in angstrom, beside the crystal.
std::vector<Segment> BrillouinZoneEdges(const CellRecord& cell);

}  // namespace osprey
