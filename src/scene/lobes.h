// Simple orbitals: s, p, hybrid and d shapes made of spheres.
#pragma once

#include <vector>

#include "model/atom.h"

namespace osprey {

struct Lobe {
  Vector3 offset;  // from the atom
  Vector3 radii;   // along x, y and z; they differ only for the ring of d(z2)
  bool positive = true;
};

// By the shape's type:
//   10       s
//   11 - 13  p along x, y, z
//   14 - 16  hybrids along x, y, z, whose second lobe has the second coefficient
//   21 - 26  the same six along the angle t in the xy, xz and yz planes
//   28       p along the azimuth t and the elevation u
//   31 - 35  d(z2), d(x2-y2), d(xy), d(xz), d(yz)
// The first coefficient's lobe is on the positive side. Other types have no lobes.
std::vector<Lobe> LobesOf(const OrbitalShape& shape);
// Whether the type is one of those above: a shape of such a type whose coefficients are 0 has no lobes to show, but is
// no shape that cannot be drawn.
bool IsLobeType(int type);

}  // namespace osprey
