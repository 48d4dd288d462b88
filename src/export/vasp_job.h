// The four files of one VASP run, and the command that submits it.
#pragma once

#include "export/writers/poscar.h"
#include "readers/vasp/incar.h"

namespace osprey {

struct Kpoints {
  std::string title = "Automatic mesh";
  bool monkhorstPack = false;  // else centred on Gamma
  std::string mesh;
  std::string shift = "0 0 0";
  std::optional<std::string> otherKind;  // the whole text of a file that holds no mesh, such as a band path

  std::string Text() const;
};

// Without the file, a mesh that has four points along the longest axis and is as dense along the others.
Kpoints ReadKpoints(const Path& path, const CellRecord& cell);

struct VaspJob {
  IncarSettings incar;
  Kpoints kpoints;
};

// The folder of the structure's file, whose INCAR, KPOINTS and POTCAR belong to it; the working folder when the
// structure was not read from a file. Absolute.
Path JobFolder(const molData& record);

// From the KPOINTS of the structure's folder and, for a structure read from a VASP file, its INCAR.
VaspJob LoadVaspJob(const molData& record);

// The names of the files beside a POSCAR that saving the job would replace.
std::vector<std::string> CompanionsPresent(const Path& folder);

// The atoms species by species; in the structure's own order when the INCAR gives each of them a moment.
PeriodicContents JobContents(const ExportSource& source, const IncarSettings& incar);

// Writes the POSCAR, and KPOINTS, INCAR and POTCAR beside it. A missing potential is a failure, after the other three.
void SaveVaspJob(const PeriodicContents& contents, const VaspJob& job, const PreferenceSet& preferences,
                 const Path& poscar);

// Runs the command of the preferences in that folder, and waits for it.
void SubmitVaspJob(const PreferenceSet& preferences, const Path& folder);

}  // namespace osprey
