// The commands of the Display menu, and the few of the Action menu, that only change how a structure is shown.
#pragma once

#include <vector>

#include "workspace/command.h"

namespace osprey {

class Workspace;

std::vector<Command> DisplayOptionCommands();

// Does nothing while no structure is shown.
void DisplayOptionHandler(Workspace& workspace, Command command);

// The check mark of such a command.
bool IsDisplayOptionOn(const Workspace& workspace, Command command);

}  // namespace osprey
