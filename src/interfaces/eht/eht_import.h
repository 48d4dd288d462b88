// What a finished extended-Hueckel run becomes: the text shown in the window, the report as a structure, and the band,
// DOS and COOP data sets. The engine gives DOS and COOP as lists of levels; here they are broadened on an even grid.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "document/osprey_molecule.h"
#include "eht/job.h"

namespace osprey {

// The normalised Gaussian sqrt(8/pi) exp(-8 dE^2) (a standard deviation of 0.25 eV) over each level within 5 eV of a
// grid point, for the points eMin + s * 0.01, s = 0 ... steps. `levels` must be sorted by energy.
struct Level {
  double energy = 0;
  double value = 0;
};
std::vector<double> BroadenLevels(std::span<const Level> levels, double eMin, int steps);

struct EhtImport {
  std::string shownText;                // the report, then the Walsh table and the fragment lines
  std::vector<std::string> reportLines;  // for the structure
  std::vector<std::string> band, dos, coop;
  std::vector<std::string> moLines;  // the parameter and orbital block
  double fermiEnergy = 0;
  bool fermiRead = false;  // the report has a "#Fermi_Energy:" line
};

// The report's "#Fermi_Energy:" is always read; DOS and COOP only with `withDos`.
EhtImport ImportResults(const EhtResult& result, bool withDos);

// The report as a new document with its data sets as curves of its record ("Hueckel-Band", "Hueckel-DOS",
// "Hueckel-COOP") and, for a molecule, the orbital lines from which its orbital surfaces are drawn.
std::unique_ptr<OspreyMolecule> OpenEhtResults(const EhtImport& import, bool molecular,
                                               const PreferenceSet& preferences);

}  // namespace osprey
