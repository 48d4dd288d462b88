#include "base/version.h"

#include "base/text.h"

namespace osprey {

Version ProgramVersion() { return {OSPREY_MAJOR, OSPREY_MINOR, OSPREY_PATCH}; }

std::string ProgramVersionText() { return Sprintf("%d.%d.%d", OSPREY_MAJOR, OSPREY_MINOR, OSPREY_PATCH); }

}  // namespace osprey
