// What a writer is given. A writer is `std::string Write...(const ExportSource&[, const Options&])`: it returns the
// file's text, changes nothing, and throws when the structure cannot be written in its format.
#pragma once

#include "document/osprey_molecule.h"
#include "export/export_atoms.h"
#include "preferences/preference_set.h"

namespace osprey {

struct ExportSource {
  const OspreyMolecule& document;
  const PreferenceSet& preferences;
  std::vector<const OspreyMolecule*> otherDocuments = {};  // that are open

  const molData& record() const { return document.Current(); }
  const std::string& name() const { return record().source.title; }
};

// For formats without a cell: the atoms shown in all records, ghosts included, each record placed as in the view but
// not turned with it. Coincident atoms of a record count once.
ExportAtoms CollectExportAtoms(const OspreyMolecule& document);

}  // namespace osprey
