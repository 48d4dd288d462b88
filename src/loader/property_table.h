// The kinds of property file and their readers.
#pragma once

#include <string_view>

#include "readers/property_context.h"

namespace osprey {

struct PropertyRule {
  PropertyType type;
  PropertyReader read = nullptr;  // null: not supported
  std::string_view typeName{};    // for the info text
  std::string_view companion{};   // the structure file in the same folder
};

// A rule without a reader for a type that the table lacks.
PropertyRule FindPropertyRule(PropertyType type);

}  // namespace osprey
