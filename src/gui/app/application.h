// From the program's arguments to its exit status.
#pragma once

#include <string>
#include <vector>

namespace osprey {

// `arguments` are without the program's name.
int RunApplication(const std::vector<std::string>& arguments);

// Starts the toolkit as the program needs it, for wxTheApp. False without a display.
bool StartToolkit();

}  // namespace osprey
