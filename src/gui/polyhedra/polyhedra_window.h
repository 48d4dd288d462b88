// The coordination-polyhedra window of a structure.
#pragma once

namespace osprey {

class ToolWindows;

void RegisterPolyhedraWindow(ToolWindows& windows);

}  // namespace osprey
