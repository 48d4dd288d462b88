// A fragment of a CPMD input: the cell line, if there is a cell, and a block of positions for each species.
#pragma once

#include "export/start_configuration.h"

namespace osprey {

struct CpmdOptions {
  StartOptions start;
  bool angstrom = true;  // else bohr
};

std::string WriteCpmdInput(const ExportSource& source, const CpmdOptions& options);
ExportPanel CpmdPanel(const ExportSource& source);

}  // namespace osprey
