// One concrete arrangement of a crystal with partly occupied sites: each position of a site is taken at random with
// the probability of its occupancy, no site takes more positions than its occupancies add up to, and no spot holds
// two atoms.
#pragma once

#include <random>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

inline constexpr double kDefaultSpotTolerance = 0.001;  // fractional, on every axis

// The sites of the step shown, filled into the cell by symmetry, then drawn. Returns the atoms kept as P1 sites
// (fractional, frame 0). A tolerance below 0.00001 is the default. Throws when the record has no cell or no sites,
// or when no atom would remain.
std::vector<AtomRecord> ResolveOccupancies(const molData& record, double tolerance, std::mt19937& random);

// Makes the sites the step's, in P1, and rebuilds the crystal.
void ApplyResolvedSites(molData& record, std::vector<AtomRecord> sites);

}  // namespace osprey
