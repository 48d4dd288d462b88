// The readers of the molecular quantum-chemistry programs. Energies stay in hartree, frequencies in cm^-1.
#pragma once

#include <string_view>

#include "readers/reader_context.h"

namespace osprey {

void ReadGaussianFile(ReaderContext& context);
void ReadGaussianInput(ReaderContext& context);
void ReadGamessFile(ReaderContext& context);
// Leaves its GamessInputSettings in the record.
void ReadGamessInput(ReaderContext& context);
void ReadGamessUkOutput(ReaderContext& context);
void ReadAdfOutput(ReaderContext& context);
void ReadTurbomoleOutput(ReaderContext& context);
void ReadMpqcOutput(ReaderContext& context);
void ReadHinFile(ReaderContext& context);

// The code of an OrbitalTerm for a label such as "2PX" or "3Dz2"; 0 for one that has none.
int OrbitalCodeFromLabel(std::string_view label);

}  // namespace osprey
