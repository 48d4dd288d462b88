// The special points of the Brillouin zone of each Bravais lattice, with their names and coordinates as Setyawan and
// Curtarolo give them (Comput. Mater. Sci. 49, 299 (2010)).
#pragma once

#include <string>
#include <vector>

#include "base/matrix.h"

namespace osprey {

enum class BravaisLattice {
  CubicP,
  CubicF,
  CubicI,
  TetragonalP,
  TetragonalI,
  OrthorhombicP,
  OrthorhombicF,
  OrthorhombicI,
  OrthorhombicC,  // centred on the face of a and b
  HexagonalP,
  Rhombohedral,
  MonoclinicP,
  MonoclinicC,      // centred on the face of a and b
  TriclinicObtuse,  // the angles of the reduced reciprocal cell are 90 degrees or more
  TriclinicAcute,   // they are less than 90 degrees
};

struct ZonePoint {
  std::string name;  // "G" stands for Gamma
  Vector3 k;         // in fractional coordinates of the reciprocal of the primitive cell
};

struct ZoneTable {
  Matrix3 primitive;  // the rows are the primitive cell's vectors in fractional coordinates of the conventional one
  std::vector<ZonePoint> points;
};

// The conventional cell is that of the paper: orthorhombic edges grow from a to c, except that a centred face holds
// a < b; a rhombohedral lattice is given by its primitive cell, of edge a and angle `alpha` (radians), which is then
// the conventional one too; a monoclinic cell has its twofold axis along a, b <= c and an angle `alpha` between them
// below 90 degrees; a triclinic cell is primitive, and its reciprocal cell is reduced, with the angle between the
// first two vectors the smallest (obtuse) or the largest (acute). Some points move with the ratios of the edges, and
// some lattices have two or three kinds of zone.
ZoneTable ZoneTableOf(BravaisLattice lattice, double a, double b, double c, double alpha = 0);

}  // namespace osprey
