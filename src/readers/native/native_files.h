// The program's own two file formats, text and XML. They hold the same data; docs/file-formats.md describes them.
#pragma once

#include "base/files.h"
#include "document/osprey_molecule.h"
#include "readers/reader_context.h"

namespace osprey {

struct SaveOptions {
  bool visibleOnly = false;  // leave out the atoms that are hidden in the step shown
};

// Whether `visibleOnly` makes a difference, so that the user should be asked.
bool HasHiddenAtoms(const OspreyMolecule& document);

// By custom the names end in ".osp" and ".xml".
void SaveNativeFile(const OspreyMolecule& document, const Path& path, const SaveOptions& options = {});
void SaveXmlFile(const OspreyMolecule& document, const Path& path, const SaveOptions& options = {});

void ReadNativeStructureFile(ReaderContext& context);
void LoadInternalFile(ReaderContext& context);

}  // namespace osprey
