// The structure file INIT of the LMTO-ASA programs: the space group and its free constants, then a line a site.
#pragma once

#include "export/export_source.h"

namespace osprey {

std::string WriteLmtoInit(const ExportSource& source);

}  // namespace osprey
