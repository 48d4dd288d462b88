// The start configuration (".sys") of the Corvid molecular-dynamics program: a header, then two lines an atom.
// Positions are in angstrom.
#pragma once

#include "export/start_configuration.h"

namespace osprey {

struct CorvidOptions {
  StartOptions start;
  double temperature = 300;  // kelvin; at 0 the atoms are at rest, else they move in angstrom per picosecond
};

std::string WriteCorvidSysFile(const ExportSource& source, const CorvidOptions& options);
ExportPanel CorvidPanel(const ExportSource& source);

}  // namespace osprey
