// The keyword input of a Corvid run: a keyword line in capitals, then its value lines, each line ending in a line
// feed. Sections stand in a fixed order; optional ones are left out whole.
#pragma once

#include <string>

#include "interfaces/corvid/corvid_settings.h"

namespace osprey {

// Throws, naming the pair, for a pair potential whose type has no known input line or that lacks its values.
std::string WriteCorvidInput(const CorvidSettings& settings);

}  // namespace osprey
