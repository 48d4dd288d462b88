// What the VASP readers share: the other files of a run's folder, and the lines of the info text.
// A companion that is missing or empty is passed over; one that cannot be read gives a warning, not a failure.
#pragma once

#include <string_view>

#include "readers/run_folder.h"
#include "readers/vasp/vasp.h"

namespace osprey {

// The first of POSCAR, CONTCAR, CHGCAR, LOCPOT, ELFCAR, PARCHG, AECCAR and CHG that the file's name contains; else empty.
std::string_view RoleOfFile(const Path& path);

// For a VASP-`kind` file that gives no structure; `cause` is what probably happened.
Error NoCoordinatesError(const Path& file, std::string_view kind, std::string_view cause);

// Companions follow the naming of the main file: POSCAR_1 goes with EIGENVECTORS_1.
Path CompanionPath(const Path& path, std::string_view name);

// `frophoLine` is the info line for an EIGENVECTORS file.
void ReadPhononCompanions(ReaderContext& context, std::string_view frophoLine);
void ReadBaderCompanion(ReaderContext& context);
// `role` restricts them to one kind of grid, when it names one.
void AddGridsOfFolder(ReaderContext& context, std::string_view role = {});

// Atoms, steps and the time step.
void AddCountLines(ReaderContext& context);
// For cells of fewer than 20 atoms. The cell itself stays in P1.
void AddSpaceGroupLines(ReaderContext& context);
// Reads CHARGE.lobster and the INCAR, and marks the record as VASP's.
void FinishVaspRecord(ReaderContext& context, VaspRun run);

}  // namespace osprey
