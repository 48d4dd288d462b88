// The view-control window and the three arrow windows (forces, moments, general arrows).
#pragma once

namespace osprey {

class ToolWindows;

void RegisterViewControlWindows(ToolWindows& windows);

}  // namespace osprey
