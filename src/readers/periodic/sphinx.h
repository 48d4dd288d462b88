// SPHInX input as a list of statements. No structure is made from them.
#pragma once

#include <string>
#include <vector>

#include "base/text_file_reader.h"

namespace osprey {

// In upper case. In the value, the names of earlier statements, if longer than one letter, are replaced by their
// values.
struct SphinxStatement {
  std::string name;
  std::string value;

  bool operator==(const SphinxStatement&) const = default;
};

// Follows "include" lines, and passes over those whose file is missing.
std::vector<SphinxStatement> ReadSphinxInput(TextFileReader& lines);

}  // namespace osprey
