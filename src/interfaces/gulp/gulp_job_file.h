// A file that stands for a GULP job: it can be emptied, and checked for being readable to its end. No window uses it.
#pragma once

#include <cstdint>

#include "base/files.h"

namespace osprey {

struct GulpJobFile {
  Path fileName;  // the file the record stands for

  // Creates the file, or empties it where it exists (through a safe write: a failure leaves the old file whole). An
  // empty path means `fileName`. Throws Error when it cannot be written.
  void Save(const Path& path = {}) const;
  // Reads the file to its end, whole lines of any length, and returns the number of lines; the lines are not kept. A
  // name with nothing behind it gives 0. Throws Error when something of that name exists but cannot be read as a file.
  std::int64_t Load(const Path& path = {}) const;
};

}  // namespace osprey
