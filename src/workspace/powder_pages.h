// A computed powder pattern as a page of the property window.
#pragma once

#include "tools/diffraction/powder_pattern.h"
#include "workspace/workspace.h"

namespace osprey {

// The first plot of a diffraction window is named for its structure, later ones "Diffraction".
PropertyItem PowderPageItem(const molData& record, const diffract::PowderPattern& pattern, bool firstOfWindow);

// Adds the plot as the newest page, its curve drawn.
void AddPowderPatternPage(Workspace& workspace, OspreyMolecule& document, const diffract::PowderPattern& pattern,
                          bool firstOfWindow);

}  // namespace osprey
