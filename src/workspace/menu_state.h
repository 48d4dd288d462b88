// What the menus and titles show for the state of the workspace.
#pragma once

#include <optional>
#include <string>

#include "workspace/workspace.h"

namespace osprey {

// Molecule, Crystal or Dynamics: the first of these that the record is.
std::optional<Kind> MainKind(const molData& record);

// False also for an item of a disabled submenu.
bool MenuAllows(const Workspace& workspace, Command command);

// Nothing while the item has the label of the menu table.
std::optional<std::string> ChangedMenuLabel(const Workspace& workspace, Command command);

std::string WindowTitle(const Workspace& workspace, ViewId view);

}  // namespace osprey
