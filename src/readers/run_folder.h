// The other files in the folder of a calculation.
#pragma once

#include <functional>
#include <vector>

#include "readers/reader_context.h"

namespace osprey {

// A regular file that is not empty.
bool IsUsableFile(const Path& path);

// Reads a file beside the one being read: false when there is no such file, or when it could not be read, which a
// note says.
bool TryCompanion(ReaderContext& context, const Path& path, const std::function<void()>& read);

// Sorted by name. Warns when the folder cannot be listed.
std::vector<Path> FolderEntries(const Path& folder);

// Notes every "*.cube" beside the file being read as a grid of this type.
void AddCubesOfFolder(ReaderContext& context, GridType type);

// An info line such as "CHGCAR-Module" for each grid noted.
void AddModuleLines(ReaderContext& context);

}  // namespace osprey
