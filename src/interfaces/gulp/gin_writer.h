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

// A row of the window's Elements page: an atom that the input lists on a line of its own. Charge and occupancy are
// written as typed, but for a decimal comma, which becomes a point; an empty one or one that is no number is
// refused. The species text is "A/B": for a species of a read input its charge and kind ("0.86/core"), for one
// chosen from a library the first word of its line and the rest ("O_O2-/core 0.86"); it gives the species line
// "name B A". Empty: no species line.
struct GulpAtomRow {
  std::string symbol;  // the element's
  int element = 0;
  AtomKind kind = AtomKind::Core;
  std::string charge, occupancy;
  Vector3 position;  // fractional in a crystal, Cartesian (angstrom) in a molecule
  std::string species;

  bool operator==(const GulpAtomRow&) const = default;
};

// The atoms that the input lists, in order, each shell after its core: a crystal's sites under the setting that is
// written (the asymmetric unit where a standard setting reproduces the atoms), or a molecule's atoms.
struct GulpListedAtom {
  const AtomRecord* atom = nullptr;
  std::string name;  // as written: the symbol in a crystal, the label (else the symbol) in a molecule
  Vector3 position;  // fractional in a crystal, Cartesian in a molecule
};
std::vector<GulpListedAtom> ListGulpAtoms(const molData& record);

// The window's Elements page, and the window's options that no input carries (the check boxes, the dynamics, the
// optimiser and the core/shell choice of the elements).
struct GulpSettings {
  std::vector<GulpAtomRow> rows;  // where they are not one for each listed atom, those of FillGulpAtomTable
  bool gradients = false, minimumImage = false, properties = false;
  GulpDynamics dynamics;
  GulpOptimiser optimiser;
  int shellModel = 2;  // core, shell, core+shell
};

// A crude formal charge from the element's valence electrons v (filled d and f shells not counted): v up to 4, else
// v - 8. Sodium 1, silicon 4, oxygen -2, chlorine -1; iron, with 8, gets 0.
double GuessedGulpCharge(int atomicNumber);

// The job keyword, the cell with "space N" and the asymmetric unit where a standard setting reproduces the atoms
// (else every atom of the cell once, in "space 1"), or a molecule in Cartesian coordinates with its bonds; shells
// after their cores, each with the charge and occupancy of its row; the species of the rows; the potentials or the
// library; the kept output lines. A potential without its required values is left out with a warning. Throws Error
// for a row whose charge or occupancy is empty or no number.
std::string WriteGin(const molData& record, const GulpJob& job, const GulpSettings& settings);

}  // namespace osprey
