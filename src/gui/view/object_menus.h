// The context menus and property dialogs of the atoms, bonds and faces in the view.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene/picking.h"
#include "workspace/workspace.h"

class wxWindow;

namespace osprey {

struct ClickedObject {
  Workspace& workspace;
  OspreyMolecule& document;
  Hit hit;
  wxWindow* view;
};

struct ObjectCommand {
  std::string label;
  std::function<void()> run;  // leaves one undo entry, unless the user cancels
};

std::vector<ObjectCommand> ObjectCommands(const ClickedObject& object);
void PopUpObjectMenu(const ClickedObject& object);
// False for an object that has no property dialog.
bool OpenProperties(const ClickedObject& object);

}  // namespace osprey
