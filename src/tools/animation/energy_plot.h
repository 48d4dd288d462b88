// The energies of a run, and the temperatures of a dynamics run, plotted over its steps.
#pragma once

#include "model/mol_data.h"

namespace osprey {

// One curve for each energy that the record carries, on an axis that names their unit where the file gives it.
PropertyItem PlotEnergy(const molData& record);

// The first energy alone, as a force-field run leaves it, in kJ/mol, on axes that reach 0. Throws when no step has
// an energy.
PropertyItem PlotRunEnergy(const molData& record);

// The temperature of each step of a dynamics run, in K. Throws when no step has one.
PropertyItem PlotTemperature(const molData& record);

}  // namespace osprey
