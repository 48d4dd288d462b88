// The program's version, which CMakeLists.txt sets.
#pragma once

#include <string>

namespace osprey {

struct Version {
  int major, minor, patch;
};

Version ProgramVersion();
std::string ProgramVersionText();  // "2.1.8"

}  // namespace osprey
