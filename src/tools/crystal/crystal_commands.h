// The crystal editor's operations on the crystal as it is displayed.
#pragma once

#include <string>

#include "model/mol_data.h"

namespace osprey {

// The block of cells shown, as one P1 cell. Shown positions include the user's moves and the frame of a vibration.
molData MakeP1Structure(molData record, bool useShownPositions);

// Gives a record that has a cell, such as a cube's molecule, its shown atoms as the sites of a P1 crystal, unless it
// has sites already: once the crystal has been filled, the atoms shown include images and are no longer the sites.
void TakeShownAtomsAsSites(molData& record);

// "Convert to ZMatrix": the lines of the current Z-matrix become one line for each atom shown, every line from the fourth
// measured from the first three. A record without a current Z-matrix gets a new one.
void ConvertShownAtomsToZMatrix(molData& record);

// Says how many of the atoms shown lie in the asymmetric unit.
std::string AsymmetricUnitReport(const molData& record);

}  // namespace osprey
