// The windows that find symmetry: the point group of a molecule, and the space group of a crystal.
#pragma once

#include <string>
#include <vector>

class wxWindow;

namespace osprey {

class ToolWindows;

void RegisterSymmetryModule(ToolWindows& windows);
void RegisterSymmetryFinder(ToolWindows& windows);

// The user's side of ChooseAmongSettings. A dialog that is cancelled gives the first setting.
int AskAmongSettings(wxWindow* parent, const std::vector<std::string>& settings);

}  // namespace osprey
