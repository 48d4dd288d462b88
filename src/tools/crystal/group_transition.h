// A crystal re-expressed in another space group, as the chain of groups between two groups leads to it.
#pragma once

#include <optional>

#include "model/mol_data.h"
#include "spacegroup/setting.h"

namespace osprey {

// The group's setting whose metric the cell has: hexagonal or rhombohedral axes, unique axis b or c. Throws, naming
// the cell and the group, when none fits.
SpaceGroupSetting SettingThatFits(const CellConstants& constants, int group);

// A new crystal in `group` with the record's cell, from the atoms of the cell shown in the current frame. Atoms of one
// element and occupancy whose fractional coordinates each differ by less than `tolerance` (periodically) become one;
// the sites are the asymmetric unit of the new group where that can be found. Its info text ends with the atom count
// and the group. Without a tolerance (the accuracy was not given) the crystal has the cell and group but no atoms.
// Throws for a record without a cell, a cell that does not fit the group or a cell without atoms.
molData StructureInGroup(const molData& record, int group, std::optional<double> tolerance);

}  // namespace osprey
