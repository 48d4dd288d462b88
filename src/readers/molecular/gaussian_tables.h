// The large tables of a Gaussian log. Each function starts on the table's heading.
#pragma once

#include "readers/reader_context.h"

namespace osprey {

// `intensitiesLost` tells of intensities too large for their columns, which stay 0.
VibrationSet ReadGaussianVibrations(TextFileReader& lines, int atomCount, bool& intensitiesLost);
OrbitalSet ReadGaussianOrbitals(TextFileReader& lines, int functionCount);

// "Excited State 1: Singlet-A1 10.1773 eV 121.82 nm f=0.0123 <S**2>=0.000", the state of that number.
ExcitedState ParseExcitedState(const TextFileReader& lines, std::string_view line, int number);

}  // namespace osprey
