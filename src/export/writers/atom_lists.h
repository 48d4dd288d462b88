// Formats that are little more than a line an atom. All but ADF list the atoms from the last to the first.
#pragma once

#include "export/export_panel.h"

namespace osprey {

struct XyzOptions {
  bool useDisplayOrientation = false;
};

// Without header lines; each line ends with the atom's number.
std::string WriteXyzFile(const ExportSource& source, const XyzOptions& options);
ExportPanel XyzPanel(const ExportSource& source);

std::string WriteXmolFile(const ExportSource& source);
std::string WriteGprFile(const ExportSource& source);
std::string WriteVklFile(const ExportSource& source);
// The first charge of each atom stands in the occupancy column.
std::string WritePdbFile(const ExportSource& source);
std::string WriteCmlFile(const ExportSource& source);
std::string WriteAdfInput(const ExportSource& source);

}  // namespace osprey
