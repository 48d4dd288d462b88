// Whole files in and out. Every failure is an Error that names the file and the reason.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace osprey {

using Path = std::filesystem::path;

// True for a regular file, or a link to one. Never throws.
bool FileExists(const Path& path);

std::string ReadWholeFile(const Path& path);

// Writes under a temporary name in the same folder, checks, and renames: a failure leaves an older file whole.
void WriteFileSafely(const Path& path, std::string_view contents);

// Makes the folder and its parents where they are missing.
void MakeFolder(const Path& path);

// A new folder that only this user can enter. It is removed, with its contents, by the destructor.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const Path& path() const { return path_; }
  Path operator/(const Path& name) const { return path_ / name; }
  // Writes a file into the folder, making sub-folders as needed, and returns its path.
  Path Write(const Path& name, std::string_view contents) const;

 private:
  Path path_;
};

}  // namespace osprey
