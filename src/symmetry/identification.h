// Names a space group in its standard setting from the elements found.
#pragma once

#include "symmetry/element_search.h"

namespace osprey {

// Writes `symbol`, and may change the lattice letter and mark the second origin. Groups from `upperGroupLimit` on are
// passed over, unless that is 0; "-1" and "1" are what remains.
void IdentifySpaceGroup(int upperGroupLimit, SymmetryResult& result);

}  // namespace osprey
