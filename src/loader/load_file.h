// From a file, or from text that the program made, to documents that are ready to be shown.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "document/osprey_molecule.h"
#include "readers/trajectory_selection.h"

namespace osprey {

// No format fits, or no reader could read the file. The message gives the first reader's reason.
class LoadFailure : public Error {
 public:
  LoadFailure(const std::string& message, std::string dialogTitle, std::vector<std::string> lastLines)
      : Error{message}, title{std::move(dialogTitle)}, recentLines{std::move(lastLines)} {}

  std::string title;                     // for the dialog that shows the lines
  std::vector<std::string> recentLines;  // from around the place where reading stopped
  std::exception_ptr unforeseen;         // what a reader threw that was no Error, and so is a fault of that reader
};

// For a file whose reading ran out of memory: its name and size.
std::string NeedsMoreMemory(const Path& file);

// At least one document; several for a file of several structures. Curves that came with a structure are in its
// record's `properties`. Throws LoadFailure, Cancelled, or Error for a file that does not open.
// Property files take another road: see loader/load_property.h.
Documents LoadFile(const Path& path, const PreferenceSet& preferences, const Progress& progress = {},
                   const TrajectorySelection& selection = {});

// The same for text. `hint` names a format that only a file name would reveal, such as Format::Cif.
Documents OspreyMoleculeFromText(const std::vector<std::string>& lines, const PreferenceSet& preferences,
                                 Format hint = Format::None);

// Shows a crystal or trajectory over the range that the file ".vuzuzi" beside it gives, if there is one.
void PostReadSetup(molData& record);

}  // namespace osprey
