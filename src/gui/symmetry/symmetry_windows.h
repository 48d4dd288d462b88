// The windows that find symmetry: the point group of a molecule, and the space group of a crystal.
#pragma once

namespace osprey {

class ToolWindows;

void RegisterSymmetryModule(ToolWindows& windows);
void RegisterSymmetryFinder(ToolWindows& windows);

}  // namespace osprey
