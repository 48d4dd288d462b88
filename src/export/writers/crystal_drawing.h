// The inputs of two crystal-drawing programs: the cell, a space-group symbol and the asymmetric unit.
#pragma once

#include "export/export_source.h"

namespace osprey {

std::string WriteSchakalFile(const ExportSource& source);
std::string WriteCrystalMakerFile(const ExportSource& source);

}  // namespace osprey
