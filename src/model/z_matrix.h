// A Z-matrix: each line places one atom from up to three earlier ones. geometry/z_matrix.h converts both ways.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/atom.h"

namespace osprey {

// A distance in angstrom or an angle in degrees.
struct ZMatrixValue {
  double value = 0;
  std::optional<int> reference;  // the number of the earlier line that it is measured from
  std::string variable;          // its name in the file, if it had one
  bool isStatic = false;         // held fixed in an optimisation
  bool operator==(const ZMatrixValue&) const = default;
};

// The first line's three values are x, y and z. The second line's two angles give the direction of its bond.
struct ZMatrixLine {
  int elementIndex = 0;
  AtomId atom = AtomId::None;  // the atom that the line describes
  std::string atomLabel;
  ZMatrixValue distance;
  ZMatrixValue angle;
  ZMatrixValue dihedral;
  bool operator==(const ZMatrixLine&) const = default;
};

// A line's number is its place in the list, from 1.
using ZMatrix = std::vector<ZMatrixLine>;

}  // namespace osprey
