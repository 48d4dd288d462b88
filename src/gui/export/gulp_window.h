// Modules > GULP: writes a GULP input for the structure, saves it, or runs GULP and opens its output.
#pragma once

namespace osprey {

class ToolWindows;

void RegisterGulpWindow(ToolWindows& windows);

}  // namespace osprey
