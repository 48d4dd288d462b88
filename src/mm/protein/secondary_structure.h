// Secondary structure of identified amino-acid chains, from backbone hydrogen-bond energies (with hydrogens placed
// on the nitrogens) and from the torsions of four consecutive residues. Marks a residue '4' where a helical turn
// starts, 'S' where it takes part in a beta bridge and '.' otherwise, in each chain record's state.
#pragma once

#include "mm/model/model.h"

namespace osprey::mm {

struct ResidueRef {
  int chain, residue;
};

inline constexpr double kHBondThreshold = -1.0;  // a pair is hydrogen-bonded below this energy

// The energy of the hydrogen bond from the donor's N-H to the acceptor's carbonyl oxygen; 0 when it cannot be
// evaluated (donor proline or first residue, atoms missing, N-O beyond 0.75 nm).
double HBondEnergy(const model& m, ResidueRef acceptor, ResidueRef donor);
// Whether the torsion of the carbonyl carbons of four residues lies within 45 degrees of `reference` (radians).
bool CAlphaTorsion(model& m, int chain, const int residues[4], float reference);
// Needs sorted groups and the chain records of identification; does nothing to a model without them.
void DefineSecondaryStructure(model& m);

}  // namespace osprey::mm
