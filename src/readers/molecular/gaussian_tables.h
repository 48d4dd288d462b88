// The large tables of a Gaussian log. Each function starts on the table's heading.
#pragma once

#include "readers/reader_context.h"

namespace osprey {

// Whether the blocks of modes give IR intensities, and whether some were too large for their columns and stay 0.
struct ModeIntensities {
  bool given = false;
  bool lost = false;
};
// What the table's heading promises: IR intensities in every block, and displacements of each mode whose squares sum
// to 1, as they do in a log.
struct ModeTableKind {
  bool intensities = false;
  bool normalised = false;
};
VibrationSet ReadGaussianVibrations(TextFileReader& lines, int atomCount, ModeIntensities& intensities,
                                    ModeTableKind kind = {});
OrbitalSet ReadGaussianOrbitals(TextFileReader& lines, int functionCount);
// The energies of a block of orbitals: "Eigenvalues --", which version 03 prints in capitals.
bool IsEigenvalueRow(std::string_view row);

// "Excited State 1: Singlet-A1 10.1773 eV 121.82 nm f=0.0123 <S**2>=0.000", the state of that number.
ExcitedState ParseExcitedState(const TextFileReader& lines, std::string_view line, int number);

}  // namespace osprey
