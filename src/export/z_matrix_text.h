// A Z-matrix as the inputs of Gaussian, GAMESS and SIESTA write it: rows that name variables, then their values.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/mol_data.h"

namespace osprey {

// The record's current Z-matrix, measured at the positions shown. Nothing when it has none, or when its atoms are not
// those shown.
std::optional<ZMatrix> ShownZMatrix(const molData& record);

// The distance, the angle and the dihedral, as far as the row at `index` (from 0) has them.
std::vector<ZMatrixValue> ValuesOfRow(const ZMatrix& lines, int index);
// "RBA2" for the distance (`which` 0) of the second row, "WCA3" for the angle of the third.
std::string VariableName(int index, int which);

using RowName = std::function<std::string(int index)>;
// "H 1 RCA3  2 WCA3", with the texts that `label` gives for a row's own atom and `reference` for those it refers to.
std::string ZMatrixRows(const ZMatrix& lines, const RowName& label, const RowName& reference);

struct ZMatrixDefinitions {
  std::string free;
  std::string fixed;
};
// `format` takes the name and the value.
ZMatrixDefinitions DefineVariables(const ZMatrix& lines, std::string_view format);

}  // namespace osprey
