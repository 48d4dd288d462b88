// Draws one pair of an ICOHP list as a bond of the step shown, in red, in place of the step's other bonds.
#pragma once

#include "interfaces/lobster/results.h"
#include "model/mol_data.h"

namespace osprey {

// Atom B may lie in a neighbouring cell, at its position plus or minus the row's translation (LOBSTER has used both),
// whichever lies at the row's distance; when that image is not shown, the crystal is extended over the list's
// translations first, and shown whole. Throws, and leaves the bonds as they were, when either atom is not in the record.
void ShowIcohpBond(molData& record, const IcohpList& list, const IcohpRow& row);

}  // namespace osprey

namespace osprey {

// "Mini-/Maximize Atoms": the drawn bond's atoms as ball and stick, the others toggled between lines and ball and stick.
// Without a bond nothing changes.
void ToggleAtomsAroundBond(molData& record);

}  // namespace osprey
