// Out-of-plane terms of planar centres with three bonds: the signed angle psi of the third bond against the plane
// of the other two, E = k (psi - psi0)^2. They read the bond vectors and angle cosines that the bond-stretch and angle
// evaluations of the same step left in the bonded terms, so they run after those.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "mm/forcefield/bonded.h"

namespace osprey::mm {

struct OutOfPlaneTerm {
  std::array<int, 4> atoms;  // in-plane, centre, in-plane, out-of-plane (local indices)
  int angle = -1;            // the angle term of the two in-plane bonds
  bool angle_dir = true;     // that term lists the first in-plane bond first
  std::array<int, 3> bonds;  // centre to each neighbour, in the order of `atoms` without the centre
  std::array<bool, 3> dir;   // the centre is the bond's first atom
  double psi0 = 0, k = 0;    // rad, kJ/(mol rad^2)
};

// Three terms for every centre that `planar` accepts and that has exactly three bonds, each neighbour in turn out of
// the plane. `parameters` fills psi0 and k from the atoms (in-plane, centre, in-plane, out-of-plane) and the three
// bond types, and answers whether a row was found; `missing` hears of the others.
std::vector<OutOfPlaneTerm> BuildOutOfPlaneTerms(
    eng1_mm& e, const BondedTerms& terms, const std::function<bool(const atom&)>& planar,
    const std::function<bool(const std::array<const atom*, 4>&, const std::array<bondtype, 3>&, OutOfPlaneTerm&)>&
        parameters,
    const std::function<void(const std::array<const atom*, 4>&)>& missing = {});

double EvaluateOutOfPlane(eng1_mm& e, const BondedTerms& terms, const std::vector<OutOfPlaneTerm>& oop,
                          bool gradient);

// psi (rad) of the unit vectors u1, u2 (in plane) and u3 from a centre: asin of (u1 x u2) . u3 / sin(u1, u2).
double OutOfPlaneAngle(const std::array<double, 3>& u1, const std::array<double, 3>& u2,
                       const std::array<double, 3>& u3);

}  // namespace osprey::mm
