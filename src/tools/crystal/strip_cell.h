// Hides the atoms on the upper faces of the unit cell, which repeat those on the lower faces, and ties their bonds
// to the atoms that they repeat, as bonds across the cell's boundary.
#pragma once

#include "model/mol_data.h"

namespace osprey {

// In the step shown. Atoms within 1e-4 (fractional) of 1 on some axis are hidden where an atom lies at the place
// with those coordinates 0. Returns how many it hid that were shown; a record without a cell is left alone.
int StripCell(molData& record);

}  // namespace osprey
