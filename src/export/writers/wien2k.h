// WIEN2k's "case.struct". It lists every atom of the primitive cell and leaves the operations for WIEN2k to find.
#pragma once

#include "export/export_source.h"

namespace osprey {

std::string WriteWien2kStruct(const ExportSource& source);

}  // namespace osprey
