// Sums an orbital's coefficients atom by atom, for each angular type.
#pragma once

#include <array>
#include <vector>

#include "model/spectra.h"

namespace osprey::inline GeometryTools {

// s, the three p and the five d types; each list is indexed by atom.
using OrbitalLists = std::array<std::vector<double>, 9>;

// `count` zeros in each list.
OrbitalLists ResetOrbitalLists(int count);
// A term of an unknown type, or of an atom beyond `atomCount`, adds nothing.
OrbitalLists SumOrbitalByType(const MolecularOrbital& orbital, int atomCount);

}  // namespace osprey::inline GeometryTools
