// The phonon files that phonopy and FROPHO write beside a VASP structure. Of an eigenvector only the real part is
// read; divided by the root of the mass, it is the displacement.
#pragma once

#include <vector>

#include "model/mol_data.h"

namespace osprey {

// One set a q-point. FROPHO's plain layout, or phonopy's, whose unit the file's name tells (.cm, .mev, .thz).
std::vector<VibrationSet> ReadPhonopyEigenvectors(const Path& path, const molData& record);

// mesh.yaml: the modes of all q-points, or of the first when there are more than 20.
VibrationSet ReadPhonopyFrequencies(const Path& path, const molData& record);

// Whether the file's head gives a count of atoms ("natom:") other than the structure's: the modes of another cell.
bool IsOfAnotherCell(const Path& path, const molData& record);

// Replaces the atoms' tensors by one for each temperature of thermal_displacement_matrices.yaml.
void ReadThermalDisplacements(const Path& path, molData& record);

}  // namespace osprey
