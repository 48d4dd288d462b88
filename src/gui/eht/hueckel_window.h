// Calculations > Hueckel: composes an extended-Hueckel job from the structure, runs it and opens its results.
#pragma once

namespace osprey {

class ToolWindows;
void RegisterHueckelWindow(ToolWindows& windows);

}  // namespace osprey
