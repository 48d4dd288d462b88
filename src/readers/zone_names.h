// The names of the special points of a crystal's Brillouin zone, by the Bravais lattice of its space group.
//
//   const ZoneNames names = ZoneNames::Of(content);
//   names.Name({0.5, 0, 0.5});  // "X" in the primitive cell of an fcc crystal
#pragma once

#include <string>
#include <vector>

#include "readers/zone_points.h"
#include "symmetry/cell_content.h"

namespace osprey {

class ZoneNames {
 public:
  // Without a crystal: the letters of SpecialKPointLabel, which knows no lattice.
  ZoneNames() = default;
  // A cell whose group is not found keeps the letters that know no lattice.
  static ZoneNames Of(const CellContent& content);

  // `k` in fractional coordinates of the reciprocal of the given cell. An empty text for a point that is not special;
  // "g" for Gamma of another zone.
  std::string Name(const Vector3& k) const;

 private:
  std::string NameInPrimitiveCell(const Vector3& k) const;

  std::vector<ZonePoint> points_;
  Matrix3 toPrimitive_;                       // from the given reciprocal cell to that of the lattice's primitive cell
  std::vector<std::vector<Vector3>> orbits_;  // of each point, under the lattice's rotations
};

}  // namespace osprey
