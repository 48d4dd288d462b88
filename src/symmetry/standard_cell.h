// The space group in any basis and with any origin, as spglib finds it.
#pragma once

#include <optional>

#include "symmetry/space_group_finder.h"

namespace osprey {

// The atoms in the group's standard cell, moved onto their ideal places. Nothing when spglib gives up, as it does for
// atoms closer together than the accuracy.
std::optional<SpaceGroupSuggestion> FindStandardCell(const CellContent& content, double accuracy);

// The vectors (rows) of the Niggli-reduced cell of the same lattice, of the same hand. Nothing when spglib fails.
std::optional<Matrix3> NiggliReduced(const Matrix3& vectors);

}  // namespace osprey
