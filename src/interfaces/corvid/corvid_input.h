// The keyword input of a Corvid run: a keyword line in capitals, then its value lines, each line ending in a line
// feed. Sections stand in a fixed order; optional ones are left out whole.
#pragma once

#include <string>

#include "interfaces/corvid/corvid_settings.h"

namespace osprey {

// Typed values are written as typed, but for a decimal comma, which becomes a point. Throws, naming the pair, for a
// pair potential whose type has no known input line or that lacks its values, and for a pair or radial distribution
// with an atom sort that is no element.
std::string WriteCorvidInput(const CorvidSettings& settings);

// What the written input holds where Corvid reads a number: the fields left empty and those that hold no number, by
// their labels. Empty when every value is a number.
std::string CorvidValueWarning(const CorvidSettings& settings);

}  // namespace osprey
