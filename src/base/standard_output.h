// What batch runs print.
#pragma once

#include <string_view>

namespace osprey {

// Flushes, and throws when the text could not be written.
void WriteToStandardOutput(std::string_view text);

}  // namespace osprey
