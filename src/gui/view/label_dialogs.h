// The small modal dialogs for the texts in the view and for the atom key.
#pragma once

#include <optional>
#include <string>

#include "document/osprey_molecule.h"

class wxWindow;

namespace osprey {

// Adds a free text at that place, given in fractions of the view.
void AskTextLabel(wxWindow* parent, molData& record, double x, double y);
std::optional<std::string> AskAtomLabel(wxWindow* parent, const std::string& start);
void OnAtomKey(wxWindow* parent, OspreyMolecule& document);

}  // namespace osprey
