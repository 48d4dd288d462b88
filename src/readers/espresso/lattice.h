// The Bravais lattices of pw.x, numbered by ibrav, from its celldm: celldm(1) the lattice parameter a in bohr,
// celldm(2) and (3) the ratios b/a and c/a, celldm(4) to (6) the cosines that each lattice takes.
#pragma once

#include <array>
#include <optional>

#include "base/matrix.h"

namespace osprey {

using Celldm = std::array<double, 6>;

// The lattice vectors as rows, in bohr. Nothing for ibrav 0, whose vectors a card gives, and for a number that pw.x
// does not know.
std::optional<Matrix3> EspressoLattice(int ibrav, const Celldm& celldm);

// celldm from the crystallographic constants A, B, C (angstrom) and cosAB, cosAC, cosBC, as pw.x assigns them to
// each lattice.
Celldm CelldmOfConstants(int ibrav, double a, double b, double c, double cosAB, double cosAC, double cosBC);

}  // namespace osprey
