// The inputs of the periodic codes other than VASP. All describe the cell that spans the displayed range, except
// FPLO's, which has the space group and its sites.
#pragma once

#include "export/input_cell.h"
#include "export/synchronisation.h"

namespace osprey {

struct PlaneWaveOptions {
  ImageOptions images;
  bool forLobster = false;      // switches the symmetry off
  bool copyPotentials = false;  // has a check box but no effect
};

// For pw.x.
std::string WriteEspressoInput(const ExportSource& source, const PlaneWaveOptions& options);
ExportPanel EspressoPanel(const ExportSource& source);

std::string WriteAbinitInput(const ExportSource& source, const PlaneWaveOptions& options);
ExportPanel AbinitPanel(const ExportSource& source);

struct ExcitingOptions {
  bool inBohr = false;  // else in angstrom, with a scale factor
};

std::string WriteExcitingInput(const ExportSource& source, const ExcitingOptions& options);
ExportPanel ExcitingPanel(const ExportSource& source);

struct SiestaOptions {
  StartOptions start;
  bool direct = false;
  bool useZMatrix = false;  // where the record has one that lists the atoms shown
};

// Also for a molecule.
std::string WriteSiestaFdf(const ExportSource& source, const SiestaOptions& options);
ExportPanel SiestaPanel(const ExportSource& source);

struct ConquestOptions {
  StartOptions start;
  bool direct = true;  // else in bohr
};

std::string WriteConquestCoords(const ExportSource& source, const ConquestOptions& options);
ExportPanel ConquestPanel(const ExportSource& source);

struct OpenMxOptions {
  StartOptions start;
  bool direct = false;
  int decimals = 16;
  Vacuum vacuum;
  Synchronisation synchronisation{Format::OpenMx};
};

std::string WriteOpenMXFile(const ExportSource& source, const OpenMxOptions& options);
ExportPanel OpenMxPanel(const ExportSource& source);

struct DlPolyOptions {
  StartOptions start;
  double temperature = 300;  // kelvin; above 0 the file has velocities
};

std::string WriteDlpolyConfig(const ExportSource& source, const DlPolyOptions& options);
ExportPanel DlPolyPanel(const ExportSource& source);

std::string WriteFploInput(const ExportSource& source);

}  // namespace osprey
