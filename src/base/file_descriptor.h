// An open file of the operating system that closes itself, for the other files of this library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/files.h"

namespace osprey {

class FileDescriptor {
 public:
  explicit FileDescriptor(int number = -1) : number_{number} {}
  // Regular files only: a pipe or a device could block, or never end.
  static FileDescriptor OpenForReading(const Path& path);
  FileDescriptor(FileDescriptor&& other) noexcept : number_{std::exchange(other.number_, -1)} {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor() { Close(); }

  int number() const { return number_; }
  bool IsOpen() const { return number_ >= 0; }
  std::uint64_t Size() const;

  // Fewer than `count` bytes only at the end of the file.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t count) const;
  std::string ReadAll() const;
  // False, with errno set, on failure.
  bool Write(std::string_view bytes) const;
  bool Close();

 private:
  int number_;
};

// Throws "Could not <action> <path>: <the reason in errno>".
[[noreturn]] void FailWithErrno(std::string_view action, const Path& path);

}  // namespace osprey
