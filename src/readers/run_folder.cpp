#include "readers/run_folder.h"

#include <algorithm>

#include "base/text.h"

namespace osprey {

bool IsUsableFile(const Path& path) {
  std::error_code ignored;
  return FileExists(path) && std::filesystem::file_size(path, ignored) > 0;
}

bool TryCompanion(ReaderContext& context, const Path& path, const std::function<void()>& read) {
  if (context.file.empty() || !IsUsableFile(path)) return false;
  try {
    read();
    return true;
  } catch (const Error& problem) {
    context.Note(Sprintf("%s is left out: %s", ToUtf8(path.filename().string()), problem.what()));
    return false;
  }
}

std::vector<Path> FolderEntries(const Path& folder) {
  std::vector<Path> entries;
  std::error_code problem;
  std::filesystem::directory_iterator entry{folder.empty() ? "." : folder, problem};
  for (; !problem && entry != std::filesystem::directory_iterator{}; entry.increment(problem)) {
    if (!entry->path().filename().string().starts_with('.')) entries.push_back(entry->path());
  }
  if (problem) ShowMessage("Whats wrong with the dir I just read files from?");
  std::ranges::sort(entries);
  return entries;
}

void AddCubesOfFolder(ReaderContext& context, GridType type) {
  if (context.file.empty()) return;
  for (const Path& file : FolderEntries(context.file.parent_path())) {
    if (file.extension() == ".cube" && IsUsableFile(file)) context.AddGrid({file, type});
  }
}

void AddModuleLines(ReaderContext& context) {
  for (const SurfacePage& page : context.record.surfacePages) {
    context.AddInfo(Sprintf("%s-Module", DataSetTypeName(page.source.type)));
  }
}

}  // namespace osprey
