// The edges of the cell as drawn, and the box around a structure.
#pragma once

#include <vector>

#include "base/segment.h"
#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

// Cartesian. Twelve edges a box; a hexagonal cell also gets the diagonals of its bottom and top.
std::vector<Segment> BuildCellOutline(const CellRecord& cell, CellBoxMode mode);
// The outline that the record shows: none without a cell or with the cell switched off.
std::vector<Segment> BuildCellEdgeLines(const molData& record);

// Stores the box around the shown atoms and the outline in record.view.extent.
void ComputeStructureExtent(molData& record);
Extent Union(const Extent& a, const Extent& b);

}  // namespace osprey::inline GeometryTools
