// The module dialogs of trajectories and molecules, and the commands that they share with the crystal editor.
#pragma once

#include <array>
#include <string>

#include "gui/app/tool_windows.h"

namespace osprey {

void RegisterMdModule(ToolWindows& windows);
void RegisterQcModule(ToolWindows& windows);

// Steps through the four ways to outline the cells shown.
void ToggleCellMode(const ToolContext& context, molData& record);
void ToggleShowCell(const ToolContext& context, molData& record);

// The two fields of one axis of a display range, named `label` and `label` + " to".
std::array<Control<wxTextCtrl>, 2> AddRangeFields(Form& grid, const std::string& label, CellRange& range, int axis,
                                                  const std::string& format, int width);

// On the current record. A finder that is open is left alone.
void OpenSymmetryFinder(const ToolContext& context);

// The window that draws one arrangement of the current record's partly occupied sites. Replaces an earlier one.
void OpenOccupationWindow(wxWindow* parent, const ToolContext& context);

// Makes a crystal that was derived from a record the current structure.
void ShowDerivedCrystal(const ToolContext& context, molData crystal);

}  // namespace osprey
