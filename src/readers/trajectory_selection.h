// Which records of a DL_POLY history are read, as the command line's "-b" and "-f" say.
#pragma once

namespace osprey {

struct TrajectorySelection {
  int skip = 0;    // leading records
  int stride = 0;  // 1 or less takes every record
};

}  // namespace osprey
