// Stick spectra of a record's first vibration set, and an atom's displacement tensors over temperature.
#pragma once

#include <string>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

enum class StickKind { Vibrational, Infrared };

// Every line a narrow triangle from 0.9999 w to 1.0001 w. In the vibrational spectrum, taken in order of wave number,
// lines closer than 0.01 % share the valley between them. Throws "No Data available!" without the modes or, for the
// infrared one, without their intensities.
PropertyItem StickSpectrum(const molData& record, StickKind kind);

// The entries of the "Select Pair" list: each atom as symbol and number, "All " and each element, "All Atoms".
std::vector<std::string> TensorChoices(const molData& record);
// U11, U12, U13, U22, U23 and U33 over the temperatures of the tensors: of one atom, or the mean over the atoms of
// an "All" entry. Throws when the atoms carry no tensors.
PropertyItem TensorSeries(const molData& record, int choice);

}  // namespace osprey
