// Crystals whose file lists the symmetry operations, or only names the space group.
#pragma once

#include <span>
#include <string_view>

#include "readers/reader_context.h"

namespace osprey {

// Gives the record's cell the setting that has exactly these operations. When there is none, as for a shifted origin,
// the base atoms are expanded with the operations and the cell is P1.
void ApplyListedOperations(molData& record, std::span<const Matrix4> operations);

// For a symbol or a number; false when the text is neither. What the text leaves open is taken from the cell's angles.
bool ApplySpaceGroupText(molData& record, std::string_view text);

// For a record whose atoms are all there is, as in a PDB file: the cell is P1 whatever its symbol. One step makes a
// crystal, several a trajectory. The placeholder of 1 angstrom, or of 0, gives no cell.
void SetCellOfListedAtoms(ReaderContext& context, const CellConstants& constants, std::string_view symbol);

}  // namespace osprey
