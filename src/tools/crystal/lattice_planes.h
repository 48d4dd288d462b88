// Lattice planes (h k l) drawn across the shown part of a crystal, and what a plane can do to it: cut a surface,
// or widen the range of cells along its indices.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

struct Miller {
  int h = 1, k = 1, l = 1;
  bool operator==(const Miller&) const = default;
};

std::string MillerText(const Miller& indices);  // "1 1 0"

// The faces of the plane h x + k y + l z = 1 over the cell's display range, in Cartesian angstrom, red, with their
// indices and the normal of the first face, which alone shows it. `size` from -1 to 1 shrinks or grows the plane
// along its edges; 0 spans the range. Three zero indices give no face.
std::vector<TriangleRecord> LatticePlaneFaces(const CellRecord& cell, const Miller& indices, double size);

// Hides the atoms of the step shown that lie more than 0.001 angstrom from the plane of the face on the side its
// normal points to, or on the other side. Returns how many it hid.
int HideBeyondPlane(molData& record, const TriangleRecord& face, bool againstNormal);

// The range doubled along the axes of the nonzero indices, on the side the normal points to (or the other).
// Nothing for a plane with three nonzero indices.
std::optional<CellRange> RangeForPlaneSupercell(const CellRange& range, const Miller& indices, const Vector3& normal,
                                                bool againstNormal);

}  // namespace osprey
