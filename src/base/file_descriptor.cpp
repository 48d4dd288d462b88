#include "base/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/error.h"
#include "base/text.h"

namespace osprey {

void FailWithErrno(std::string_view action, const Path& path) {
  const std::string reason = std::generic_category().message(errno);
  throw Error{Sprintf("Could not %s %s: %s", action, ToUtf8(path.string()), reason)};
}

FileDescriptor FileDescriptor::OpenForReading(const Path& path) {
  FileDescriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat status {};
  if (!file.IsOpen() || fstat(file.number_, &status) != 0) FailWithErrno("open", path);
  if (!S_ISREG(status.st_mode)) throw Error{Sprintf("Could not open %s: Not a file", ToUtf8(path.string()))};
  return file;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  std::swap(number_, other.number_);
  return *this;
}

std::uint64_t FileDescriptor::Size() const {
  struct stat status {};
  return fstat(number_, &status) == 0 ? status.st_size : 0;
}

std::size_t FileDescriptor::ReadAt(std::uint64_t offset, char* buffer, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(number_, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got == 0) break;
    if (got > 0) {
      done += got;
    } else if (errno != EINTR) {
      FailWithErrno("read", "the file");
    }
  }
  return done;
}

std::string FileDescriptor::ReadAll() const {
  std::string contents;
  for (std::size_t wanted = Size() + 1;; wanted = 1 << 16) {
    const std::size_t had = contents.size();
    contents.resize(had + wanted);
    const std::size_t got = ReadAt(had, contents.data() + had, wanted);
    contents.resize(had + got);
    if (got < wanted) return contents;
  }
}

bool FileDescriptor::Write(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t written = write(number_, bytes.data(), bytes.size());
    if (written < 0 && errno != EINTR) return false;
    if (written > 0) bytes.remove_prefix(written);
  }
  return true;
}

bool FileDescriptor::Close() { return !IsOpen() || close(std::exchange(number_, -1)) == 0; }

}  // namespace osprey
