// The builders' windows: atom by atom with the mouse, and line by line as a Z-matrix.
#pragma once

#include "gui/app/tool_windows.h"

namespace osprey {

// The Z-matrix builder opens the Z-matrix editor on this command, which no control carries.
inline constexpr int kZMatrixEditorCommand = 6734;
// And accepts the line with the defaults of the element table on this one.
inline constexpr int kAcceptWithDefaultsCommand = 6623;
// Either builder asks this before it lets a half-built line go.
inline constexpr char kDiscardBuildText[] = "Atom Build in Progress.\nDo you want to discard this?";

void RegisterAtomBuilder(ToolWindows& windows);
void RegisterZMatrixBuilder(ToolWindows& windows);
void RunZMatrixEditor(wxWindow* parent);

}  // namespace osprey
