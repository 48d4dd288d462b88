// The energies of a run, plotted over its steps.
#pragma once

#include "model/mol_data.h"

namespace osprey {

// One curve for each energy that the record carries.
PropertyItem PlotEnergy(const molData& record);

}  // namespace osprey
