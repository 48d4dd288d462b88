// The windows of a structure that change atoms and bonds: Modify Atom, Calculate Bonds and AutoBonds.
#pragma once

namespace osprey {

class ToolWindows;

void RegisterAtomWindows(ToolWindows& windows);

}  // namespace osprey
