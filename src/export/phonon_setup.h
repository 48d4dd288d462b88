// The VASP runs of a phonon calculation by finite displacements. The folder "pcalc" beside the structure gets the
// set-up file "phonon", O_0 for the cell as it is, and X_n, Y_n and Z_n with atom n moved along a, b and c.
#pragma once

#include "export/vasp_job.h"

namespace osprey {

struct PhononJob {
  Path folder;  // of the structure
  IncarSettings incar;
  PeriodicContents contents;
  std::string symmetry;  // "RG 14 (Sym: C_2h)"
  std::string setupText;
};

// Throws when there is no INCAR beside the structure.
PhononJob PreparePhononJob(const ExportSource& source);
// Every run gets copies of the POTCAR and KPOINTS beside the structure. Throws, before anything is written, when that
// POTCAR is for other species.
void WriteSetup(const PhononJob& job);

// The folder's POSCAR, species by species, with the atom at `displacedAtom` (from 0) moved along `axis` (1 for a,
// 2 for b, 3 for c). Numbers out of range move nothing.
void WritePoscarFile(const molData& record, const Path& folder, int displacedAtom, int axis);

}  // namespace osprey
