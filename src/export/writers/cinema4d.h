// An empty Cinema 4D scene. No structure goes into it.
#pragma once

#include "base/files.h"

namespace osprey {

// Writes "kern.c4d" into the folder.
void WriteCinema4dFile(const Path& folder);

}  // namespace osprey
