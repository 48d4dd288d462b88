// The crystal editor's operations on the crystal as it is displayed.
#pragma once

#include <string>

#include "model/mol_data.h"

namespace osprey {

// The block of cells shown, as one P1 cell. Shown positions include the user's moves and the frame of a vibration.
molData MakeP1Structure(molData record, bool useShownPositions);

// Says how many of the atoms shown lie in the asymmetric unit.
std::string AsymmetricUnitReport(const molData& record);

}  // namespace osprey
