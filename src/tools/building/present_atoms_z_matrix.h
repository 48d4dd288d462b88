// The Z-matrix that a molecule's module dialog gives a record that has none: one line for each atom present in the
// frame shown, measured from the bonds that the step has, or else from the first atoms.
#pragma once

#include "model/mol_data.h"

namespace osprey {

// How the lines from the fourth choose their references: along the step's bonds when it has any, or always the first
// three atoms present, as the crystal editor converts.
enum class ZMatrixReferences { AlongBonds, FirstAtoms };

// Appends it to the record's Z-matrices and makes it the current one. Along bonds, a line refers to the lowest-numbered
// earlier atoms bonded to it and to each other, filled up from the atoms just before it; without bonds, every line from
// the fourth refers to the first three atoms present. No bonds are made. A line whose references would be an atom that
// is not present keeps none, and zero values.
void BuildShownAtomsZMatrix(molData& record, ZMatrixReferences references = ZMatrixReferences::AlongBonds);

}  // namespace osprey
