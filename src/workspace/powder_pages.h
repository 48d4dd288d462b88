// A computed powder pattern as a page of the property window.
#pragma once

#include "tools/diffraction/powder_pattern.h"
#include "workspace/workspace.h"

namespace osprey {

// Adds the plot as the newest page. The first of a diffraction window is named for its structure, later ones
// "Diffraction".
void AddPowderPatternPage(Workspace& workspace, OspreyMolecule& document, const diffract::PowderPattern& pattern,
                          bool firstOfWindow);

}  // namespace osprey
