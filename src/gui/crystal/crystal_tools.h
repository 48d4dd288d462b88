// The crystal tools beside the editor: each registers its window from its own file.
#pragma once

#include <functional>

class wxWindow;

namespace osprey {

class FormWindow;
class ToolContext;
class ToolWindows;
struct SurfacePage;

void RegisterBrillouinZone(ToolWindows& windows);
void RegisterEllipsoidWindow(ToolWindows& windows);
void RegisterPlanesWindow(ToolWindows& windows);
void RegisterReRangeWindow(ToolWindows& windows);
void RegisterCompareWindow(ToolWindows& windows);
void RegisterCrystalMaze(ToolWindows& windows);

// A new clipping window for the page, whose clipping it starts afresh; the page's window keeps only the newest.
FormWindow* OpenClipWindow(wxWindow* parent, const ToolContext& context, std::function<SurfacePage&()> page);

}  // namespace osprey
