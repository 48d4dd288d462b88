// Phonon frequencies from the forces that displacing single atoms of a supercell causes.
#pragma once

#include <vector>

#include "model/cell.h"

namespace osprey {

struct DisplacedCells {
  CellRecord cell;
  std::vector<Vector3> positions;
  std::vector<double> masses;  // amu
  double displacement = 0;     // a fraction of a, b or c
  // For each displaced atom (the first of the list) and each atom: the change of its force, in eV/angstrom, for the
  // moves along a, b and c as rows.
  std::vector<std::vector<Matrix3>> forceChanges;
};

class PhononModel {
 public:
  // A wave vector counts in units of 2 pi over `latticeLengths`, along x, y and z.
  PhononModel(const DisplacedCells& cells, const Vector3& latticeLengths);

  // Ascending, in THz; negative for an imaginary frequency.
  std::vector<double> Frequencies(const Vector3& q) const;

 private:
  // What one atom contributes to the block of a displaced atom and its own sublattice.
  struct Coupling {
    int from, to;
    Vector3 offset;     // in lattice lengths
    Matrix3 constants;  // divided by the root of both masses
  };
  int basisSize_;
  std::vector<Coupling> couplings_;
};

}  // namespace osprey
