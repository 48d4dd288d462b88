// Crystals whose file lists the symmetry operations, or only names the space group.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "readers/reader_context.h"

namespace osprey {

// Why symmetry operations are no space group of the cell: the first of them that changes the lattice's lengths or
// angles, or else the one that is in the most products that are none of them, modulo lattice translations.
struct OperationFault {
  std::size_t index = 0;
  std::string problem;  // "changes the cell's lengths or angles"
};
std::optional<OperationFault> FindGroupFault(const CellRecord& cell, std::span<const Matrix4> operations);

// Gives the record's cell the setting that has exactly these operations, after FindGroupFault, whose fault is refused.
// When there is none, as for a shifted origin, the base atoms are expanded with the operations and the cell is P1.
void ApplyListedOperations(ReaderContext& context, std::span<const Matrix4> operations);

// For a symbol or a number; false when the text is neither. What the text leaves open is taken from the cell's angles.
bool ApplySpaceGroupText(molData& record, std::string_view text);

// For a record whose atoms are all there is, as in a PDB file: the cell is P1 whatever its symbol. One step makes a
// crystal, several a trajectory. The placeholder of 1 angstrom, or of 0, gives no cell.
void SetCellOfListedAtoms(ReaderContext& context, const CellConstants& constants, std::string_view symbol);

}  // namespace osprey
