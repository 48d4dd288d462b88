// The Mechanics window: energies, geometry optimisation, dynamics, energy scans and Tripos parameter files for the
// current structure; and the ESFF variant of the same window, which has no force field behind it.
#pragma once

#include "gui/app/tool_windows.h"

namespace osprey {

void RegisterMechanicsWindow(ToolWindows& windows);
// The ESFF window is built but reached by no menu item.
ToolWindow* MakeEsffWindow(const ToolContext& context);

}  // namespace osprey
