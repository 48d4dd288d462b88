// An input of the CRYSTAL program: the geometry by space-group number, a library basis set, the method, SCF settings.
#pragma once

#include "export/export_panel.h"

namespace osprey {

// Each holds CRYSTAL's keyword; a functional that is empty is left out.
struct Crystal06Options {
  std::string method = "RHF";
  std::string basisSet = "POB-DZVP";
  std::string exchange;
  std::string correlation;
  std::string standalone;  // counts only without the two above
  std::string hybrid;
};

std::string WriteCrystalInput(const ExportSource& source, const Crystal06Options& options);
ExportPanel Crystal06Panel(const ExportSource& source);

}  // namespace osprey
