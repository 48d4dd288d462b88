// The other files in the folder of a calculation.
#pragma once

#include <vector>

#include "readers/reader_context.h"

namespace osprey {

// A regular file that is not empty.
bool IsUsableFile(const Path& path);

// Sorted by name. Warns when the folder cannot be listed.
std::vector<Path> FolderEntries(const Path& folder);

// Notes every "*.cube" beside the file being read as a grid of this type.
void AddCubesOfFolder(ReaderContext& context, GridType type);

// An info line such as "CHGCAR-Module" for each grid noted.
void AddModuleLines(ReaderContext& context);

}  // namespace osprey
