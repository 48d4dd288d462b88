// The crystal tools beside the editor: each registers its window from its own file.
#pragma once

namespace osprey {

class ToolWindows;

void RegisterBrillouinZone(ToolWindows& windows);
void RegisterEllipsoidWindow(ToolWindows& windows);
void RegisterPlanesWindow(ToolWindows& windows);
void RegisterReRangeWindow(ToolWindows& windows);
void RegisterCompareWindow(ToolWindows& windows);

}  // namespace osprey
