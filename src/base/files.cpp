#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/error.h"
#include "base/file_descriptor.h"
#include "base/text.h"

namespace osprey {
namespace {

namespace fs = std::filesystem;

// The file that writing to `path` changes, which need not exist yet.
Path FollowLinks(const Path& path) {
  constexpr int kMostLinks = 40;
  Path target = path;
  for (int i = 0; i < kMostLinks; ++i) {
    std::error_code notALink;
    const Path next = fs::read_symlink(target, notALink);
    if (notALink) return target;
    target = target.parent_path() / next;
  }
  errno = ELOOP;
  FailWithErrno("write", path);
}

FileDescriptor CreateBeside(const Path& target, Path& name) {
  for (int attempt = 0;; ++attempt) {
    name = target.parent_path() / Sprintf(".wxosprey-%d-%d.tmp", getpid(), attempt);
    FileDescriptor file{open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
    if (file.IsOpen() || errno != EEXIST) return file;
  }
}

}  // namespace

bool FileExists(const Path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

std::string ReadWholeFile(const Path& path) { return FileDescriptor::OpenForReading(path).ReadAll(); }

void WriteFileSafely(const Path& path, std::string_view contents) {
  struct stat older {};
  const bool exists = stat(path.c_str(), &older) == 0;
  if (exists && !S_ISREG(older.st_mode)) {
    // A device such as /dev/stdout must not be replaced by a file.
    const FileDescriptor device{open(path.c_str(), O_WRONLY | O_CLOEXEC)};
    if (!device.IsOpen() || !device.Write(contents)) FailWithErrno("write", path);
    return;
  }
  if (exists && access(path.c_str(), W_OK) != 0) FailWithErrno("write", path);

  const Path target = FollowLinks(path);
  Path temporary;
  FileDescriptor file = CreateBeside(target, temporary);
  if (!file.IsOpen()) FailWithErrno("write", path);
  // Whatever ends the write before the rename, nothing is left beside the target.
  struct Unwritten {
    const Path& name;
    bool renamed = false;
    ~Unwritten() {
      if (!renamed) unlink(name.c_str());
    }
  } unwritten{temporary};
  // Some file systems have no permissions, so this may fail.
  if (exists) fchmod(file.number(), older.st_mode & 0777);
  // Without the sync a crash soon after the rename could leave an empty file in place of the old one.
  if (!file.Write(contents) || fsync(file.number()) != 0 || !file.Close() ||
      rename(temporary.c_str(), target.c_str()) != 0) {
    FailWithErrno("write", path);
  }
  unwritten.renamed = true;
  // So that the new name lasts too. The file is whole under one of its names in any case.
  const Path folder = target.parent_path().empty() ? Path{"."} : target.parent_path();
  if (const FileDescriptor directory{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; directory.IsOpen())
    fsync(directory.number());
}

void MakeFolder(const Path& path) {
  std::error_code problem;
  if (!path.empty()) fs::create_directories(path, problem);
  if (problem) throw Error{Sprintf("Could not make the folder %s: %s", ToUtf8(path.string()), problem.message())};
}

TemporaryFolder::TemporaryFolder() {
  std::error_code problem;
  const Path parent = fs::temp_directory_path(problem);
  std::string name = (problem ? Path{"/tmp"} : parent) / "wxosprey-XXXXXX";
  if (!mkdtemp(name.data())) FailWithErrno("make the folder", name);
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Path TemporaryFolder::Write(const Path& name, std::string_view contents) const {
  Path file = path_ / name;
  MakeFolder(file.parent_path());
  WriteFileSafely(file, contents);
  return file;
}

}  // namespace osprey
