// The input file (.gin) that the GULP window makes of a structure and its job.
#pragma once

#include <string>
#include <vector>

#include "interfaces/gulp/gulp_potential.h"
#include "model/mol_data.h"

namespace osprey {

// The window's element table.
struct GulpSettings {
  std::vector<GulpSpecies> species;
};

// A crude formal charge from the element's valence electrons v (filled d and f shells not counted): v up to 4, else
// v - 8. Sodium 1, silicon 4, oxygen -2, chlorine -1; iron, with 8, gets 0.
double GuessedGulpCharge(int atomicNumber);
// Sets every species whose element is known to its guessed charge.
void GuessGulpCharges(GulpSettings& settings);

// The job keyword, the cell with "space N" and the asymmetric unit where a standard setting reproduces the atoms
// (else every atom of the cell once, in "space 1"), or a molecule in Cartesian coordinates with its bonds; shells
// after their cores; the species; the potentials or the library; the kept output lines. The charge of an atom's species
// is written, else the atom's own, at full precision. A potential without its required values is left out with a
// warning.
std::string WriteGin(const molData& record, const GulpJob& job, const GulpSettings& settings);

}  // namespace osprey
