// Quantum ESPRESSO: pw.x inputs, PWSCF text outputs and the XML data file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "readers/espresso/namelist.h"
#include "readers/reader_context.h"

namespace osprey {

void ReadPwInput(ReaderContext& context);
void ReadPwscfOutput(ReaderContext& context);
void ReadQEXml(ReaderContext& context);

// What follows a row's three coordinates in ATOMIC_POSITIONS, of an input or as pw.x prints the card: nothing, or the
// three if_pos flags, each 0 or 1. A row that lost a number would otherwise take a flag for a coordinate.
bool IsPositionRowEnd(std::string_view rest);

// The lattice of an input, in angstrom (rows), and its lattice parameter alat in bohr where one is given.
struct EspressoCell {
  Matrix3 vectors;
  std::optional<double> alat;
};
// From &SYSTEM's ibrav and celldm, or A, B, C and the cosines, or else CELL_PARAMETERS. Throws naming what is missing.
EspressoCell EspressoCellOfInput(const EspressoInput& input);

// The bands of an output as the band-blocks page shows them: a Fermi energy, and for each k point (as printed) the
// energies in eV.
struct EspressoBands {
  double fermiEnergy = 0;  // eV
  std::vector<Vector3> kPoints;
  std::vector<std::vector<double>> energies;  // of each k point: those of spin up, then those of spin down
  int spinCount = 1;  // 2 where the page shows the two halves of each point's energies as two spins
};
// Nothing for fewer than two k points.
std::optional<PropertyItem> BandItemOf(const EspressoBands& bands);

// What an output gives: one crystal in P1, the total energy in Ry, the bands.
struct EspressoResult {
  Matrix3 cell;                 // angstrom
  std::vector<AtomSite> sites;  // Cartesian, or fractional
  bool fractional = false;
  std::optional<double> energy;  // Ry
  EspressoBands bands;
};
void AddEspressoResult(ReaderContext& context, const EspressoResult& result);

}  // namespace osprey
