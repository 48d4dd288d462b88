#include "base/standard_output.h"

#include <cstdio>

#include "base/error.h"

namespace osprey {

void WriteToStandardOutput(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw Error{"Could not write to standard output."};
  }
}

}  // namespace osprey
