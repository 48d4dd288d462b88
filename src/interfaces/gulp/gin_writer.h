// A GULP job as the GULP window edits it, and the input file (.gin) that it makes of a structure.
#pragma once

#include <string>
#include <vector>

#include "interfaces/gulp/gulp_potential.h"
#include "model/mol_data.h"

namespace osprey {

enum class GulpJobType { SinglePoint = 0, Optimization = 1, MolecularDynamics = 2 };

// What a GULP input says beyond the structure. The dynamics and optimiser settings of the window are not written:
// GULP takes its own defaults for them.
struct GulpJob {
  GulpJobType type = GulpJobType::Optimization;
  std::string library;  // the full path of a potential library; empty: the potentials below
  std::vector<GulpPotential> potentials;
  std::string outputLines;  // kept from a read input, written at the end as they stand
};

// A species: the name of the atoms, core or shell, and its charge.
struct GulpSpecies {
  std::string name;
  AtomKind kind = AtomKind::Core;
  double charge = 0;  // e
};

// What a read .gin gives the window beyond the structure: the job type of its keyword line, the name of its library
// and its output lines (those whose first word begins with "outp"), which are written back as they stand.
GulpJob GulpJobOfInput(std::string_view ginText);

// The window's element table.
struct GulpSettings {
  std::vector<GulpSpecies> species;
};

// The job keyword, the cell with "space N" and the asymmetric unit where a standard setting reproduces the atoms
// (else every atom of the cell once, in "space 1"), or a molecule in Cartesian coordinates with its bonds; shells
// after their cores; the species; the potentials or the library; the kept output lines. The charge of an atom's species
// is written, else the atom's own, at full precision. A potential without its required values is left out with a
// warning.
std::string WriteGin(const molData& record, const GulpJob& job, const GulpSettings& settings);

}  // namespace osprey
