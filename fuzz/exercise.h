// What the fuzz targets and the test of bad input do with a bundle (fuzz/bundle.h). A refusal with a message is a right
// answer; an exception other than Error passes through, and so ends a fuzz run.
#pragma once

#include <string_view>

#include "base/files.h"
#include "document/osprey_molecule.h"

namespace osprey {

// Writes the files into a private folder, opens the first, and builds the scene, the surfaces and the plots of what was
// read. "==> name type [variant] <==" opens a property file as that PropertyType, as the Load Props menu does.
// True when the file opened and all of that succeeded.
bool ExerciseFiles(std::string_view bundle);

// Opens a file as a batch run does: a property file by its name, or as the PropertyType that `options` names ("type
// [variant]"); anything else through LoadFile. A reader's fault that is no Error is thrown as it was.
Documents OpenAsBatch(const Path& path, std::string_view options, const PreferenceSet& preferences);

// Reads "defaults_pref", "osprey_atoms_pref", Tripos parameter files ("*.t52", which then type a water), fragments, lobsterin and ICOHPLIST files, and runs the "*.gom" modules and "*.scr" scripts on a crystal and a
// molecule with some plots. Writes no file and starts no program. True when nothing was refused.
bool ExerciseScripts(std::string_view bundle);

// Runs the extended-Hueckel engine on the first file as a job, with the file "parameters" as its parameter table when
// there is one, and imports a finished run. True when the run finished and its results were read.
bool ExerciseEhtJob(std::string_view bundle);

}  // namespace osprey
