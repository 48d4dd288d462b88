// Mean-square displacements of the atoms from a record's normal modes, at a temperature: harmonic quantum
// statistics, U = sum over modes of hbar / (2 omega) coth(hbar omega / 2 k T) e e^T / m, averaged over the sets.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "model/mol_data.h"

namespace osprey {

// Gives every atom of `only` (every atom without a list; none for an empty one) its displacement tensor U in square
// angstrom as `calculatedTensor`, and its points, one a mode at the mode's root-mean-square amplitude, as
// `samplePoints`; the other atoms lose both. Modes below 1e-6 cm^-1 are left out. Returns the report of the atoms
// that take part. Throws for a temperature that is not positive.
std::string ComputeThermalTensors(molData& record, double kelvin, std::optional<std::span<const AtomId>> only);

// Forgets the points of every atom; the tensors stay.
void ClearThermalPoints(molData& record);

}  // namespace osprey
