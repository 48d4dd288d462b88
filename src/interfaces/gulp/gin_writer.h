// The input file (.gin) that the GULP window makes of a structure and its job.
#pragma once

#include <string>
#include <vector>

#include "interfaces/gulp/gulp_potential.h"
#include "model/mol_data.h"

namespace osprey {

// The molecular-dynamics settings of the window, as typed. No input carries them: GULP takes its own defaults.
struct GulpDynamics {
  int ensemble = 0;    // NVE, NVT, NPT
  int integrator = 0;  // velocity verlet, leapfrog, predictor corrector
  std::string timestep, equilibrationSteps, productionSteps, sampleFrequency, temperature, scalingSteps, scalingStart,
      pressure;  // pressure in GPa

  bool operator==(const GulpDynamics&) const = default;
};

// The optimiser settings of the window, as typed; written nowhere, like the dynamics.
struct GulpOptimiser {
  std::string parameterTolerance, gradientTolerance, functionTolerance, maxCycles;
  int method = 0;  // Broyden, David-Fletcher-Powell, Conjugate Gradient, Limited Memory BFGS

  bool operator==(const GulpOptimiser&) const = default;
};

// The window's element table, and the window's options that no input carries (the check boxes, the dynamics, the
// optimiser and the core/shell choice of the elements).
struct GulpSettings {
  std::vector<GulpSpecies> species;
  bool gradients = false, minimumImage = false, properties = false;
  GulpDynamics dynamics;
  GulpOptimiser optimiser;
  int shellModel = 2;  // core, shell, core+shell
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
