// Modules > Corvid MD Set-up: the settings of the next Corvid run of a structure, written as its keyword input.
#pragma once

namespace osprey {

class ToolWindows;

void RegisterCorvidWindow(ToolWindows& windows);

}  // namespace osprey
