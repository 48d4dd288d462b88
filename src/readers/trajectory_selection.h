// Which records of a DL_POLY history are read, as the command line's "-b" and "-f" say.
#pragma once

#include "base/error.h"

namespace osprey {

// A sound file of which the selection leaves nothing to read: another format would not read it better.
class SelectionBeyondFile : public Error {
 public:
  using Error::Error;
};

struct TrajectorySelection {
  int skip = 0;    // leading records
  int stride = 0;  // 1 or less takes every record
};

}  // namespace osprey
