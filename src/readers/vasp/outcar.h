// The OUTCAR. After a header, each ionic step prints its charge and moment tables, its lattice, its positions and
// forces, and its energy, in this order; VASP 4 prints the energy before the positions.
#pragma once

#include "readers/reader_context.h"
#include "readers/vasp/vasp.h"

namespace osprey {

// The file alone, without the companions.
VaspRun ReadOutcarSteps(ReaderContext& context);

}  // namespace osprey
