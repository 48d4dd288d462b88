// VASP's POSCAR, and the POTCAR that goes with it.
#pragma once

#include "export/input_cell.h"
#include "export/synchronisation.h"

namespace osprey {

struct PoscarLayout {
  std::string title = "Title of Simulation";
  bool speciesLine = true;  // VASP 5 and later
  bool selective = false;
  std::string selectiveFlags = "F F F";
  bool direct = true;
  int decimals = 16;
  std::string separator = "  ";
};

// The layout of the files that are written without the user's options: no species, ten decimals.
PoscarLayout PlainPoscarLayout();

// The atoms in the order given; each run of one element is an entry of the counts line. A displacement is in the unit
// of the coordinates.
std::string FormatPoscar(const PeriodicContents& contents, const PoscarLayout& layout, const StartOptions& start = {});

struct PoscarOptions {
  StartOptions start;
  PoscarLayout layout;
  Vacuum vacuum;
  bool preserveOrder = false;  // else species by species
  Synchronisation synchronisation{Format::Vasp};
  bool makePotcar = false;
};

// The cell and the atoms, in their order, that WritePoscar gives.
PeriodicContents PoscarContents(const ExportSource& source, const PoscarOptions& options);
std::string WritePoscar(const ExportSource& source, const PoscarOptions& options);
ExportPanel VaspPanel(const ExportSource& source);

// The menu's "NWChem" gives the POSCAR layout too, in the structure's own order and without species.
std::string WriteNwchemPoscar(const ExportSource& source, const PoscarOptions& options);
ExportPanel NwchemPanel(const ExportSource& source);

// The first of the element's folders in the library that has one. Throws when there is none.
Path FindPotcarFile(int element, const Path& library);
// One potential for each run. When one is missing, nothing is written and the failure says so.
void WritePotcar(std::span<const Species> runs, const PreferenceSet& preferences, const Path& folder);

}  // namespace osprey
