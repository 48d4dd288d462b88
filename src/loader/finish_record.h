// The steps before and after a reader.
#pragma once

#include <memory>

#include "base/text_file_reader.h"
#include "document/osprey_molecule.h"

namespace osprey {

// The reader holds the absolute path, so that companions and grids are found after the working folder has changed.
TextFileReader OpenInputFile(const Path& path);

// Derives what a reader leaves out (see readers/reader_context.h) and wraps the record in a document.
std::unique_ptr<OspreyMolecule> FinishDocument(molData record, const PreferenceSet& preferences);

}  // namespace osprey
