// What a reader of a property file (a density of states, bands, COHP curves) is given. Such a reader is one function
// and one row of loader/property_table.cpp. It throws Error when the file is not what it reads.
#pragma once

#include <vector>

#include "base/error.h"
#include "base/text_file_reader.h"
#include "model/mol_data.h"

namespace osprey {

struct PropertyContext {
  TextFileReader& lines;  // at the first line; GetFileName() is empty for text in memory
  PropertyType type = PropertyType::Unknown;
  int variant = 0;           // 1: an LMTO file with 8-byte record markers
  const molData& structure;  // that the curves belong to; it may have no atoms
  Progress progress;
};

// One item a page. The loader names those that have no name.
using PropertyReader = std::vector<PropertyItem> (*)(PropertyContext&);

}  // namespace osprey
