// The modal dialogs that a double click on an atom or a bond opens.
#pragma once

#include <optional>

#include "document/osprey_molecule.h"

class wxWindow;

namespace osprey {

void EditAtomProperties(wxWindow* parent, OspreyMolecule& document, const AtomRef& atom);
// The bond as edited; nothing when the user cancels.
std::optional<BondRecord> AskBondProperties(wxWindow* parent, const molData& record, const BondRecord& bond);

}  // namespace osprey
