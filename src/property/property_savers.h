// Writes the data of a page back in the layout of a DOSCAR, COHPCAR or COPL file.
#pragma once

#include <string>
#include <string_view>

#include "base/files.h"
#include "model/property_item.h"

namespace osprey {

struct PropertySaver {
  PropertyType type;
  std::string_view dialogTitle;
  std::string_view defaultName;
  std::string (*write)(const PropertyRecord&);
};

// Throws for a type that cannot be saved.
const PropertySaver& SaverOf(PropertyType type);

void SaveProperty(const PropertyItem& item, const Path& path);

}  // namespace osprey
