// The menus, as data. A label may hold a mnemonic ("&") and, after a tab, an accelerator.
#pragma once

#include <string>
#include <vector>

#include "workspace/command.h"

namespace osprey {

struct MenuItem {
  enum class Kind { Plain, Check, Separator, Submenu };

  std::string label;
  Command command = Command::None;
  std::string help;
  Kind kind = Kind::Plain;
  std::vector<MenuItem> items;  // of a submenu
};

// One submenu for each menu of the bar. The open structures follow the items of the menu that holds MoleculeInfo,
// and the generic output modules fill GenericOutputMenu.
std::vector<MenuItem> MenuBarTable();

std::vector<MenuItem> ViewMenuTable();       // over a view that shows a structure
std::vector<MenuItem> EmptyViewMenuTable();  // over one that shows none

}  // namespace osprey
