// Grids are read when they are first wanted, by the loader of the format that the record came from.
#pragma once

#include <vector>

#include "base/error.h"
#include "model/mol_data.h"

namespace osprey {

using GridLoader = std::vector<IsoDataSet> (*)(const GridSource& source, const molData& record,
                                               const Progress& progress);

// At least one data set. Throws when the record's format has no grid loader or the file cannot be read.
std::vector<IsoDataSet> LoadVolumetricData(const GridSource& source, const molData& record,
                                           const Progress& progress = {});

// To be called once a grid is loaded. A CRITIC2 report need not share its cubes' unit and orientation, so its record
// takes the cell and atoms of the cube. False for the other formats, whose record stays as it is.
bool TakeStructureOfGrid(const GridSource& source, molData& record);

}  // namespace osprey
