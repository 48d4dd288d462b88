// The command-line jobs "-c", "-r" and "-x". They need neither a window nor a display.
#pragma once

#include <string>

#include "preferences/preference_set.h"
#include "workspace/command_line.h"

namespace osprey {

// Returns what the job prints. Throws when its file does not open or holds no crystal.
std::string RunJob(const StartupStep& job, const PreferenceSet& preferences);

}  // namespace osprey
