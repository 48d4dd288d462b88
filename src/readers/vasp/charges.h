// Atomic charges that other programs work out from a VASP run. They go to the step shown.
#pragma once

#include "model/mol_data.h"

namespace osprey {

// ACF.dat counts the electrons of each atom's basin; the charge is the core charge less that.
void ReadBaderCharges(const Path& path, molData& record);

}  // namespace osprey
