// The picked atoms and faces of a document, and the actions that picking sets off.
//
// An action that needs several atoms runs as soon as that many are picked, so picking an atom again takes it back.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/osprey_molecule.h"
#include "scene/picking.h"
#include "workspace/command.h"
#include "workspace/pick_mode.h"

namespace osprey {

struct PickModeInfo {
  PickMode mode;
  Command command;
  int atomCount = 1;
};

// The entries of the Handle menu.
std::span<const PickModeInfo> PickModeTable();

// Those that still exist, the most recent (A) first.
std::vector<AtomRef> PickedAtoms(const OspreyMolecule& document);
void ClearPickedAtoms(OspreyMolecule& document);
// Makes the atom A, or takes it back when it is picked already.
void OnAtomPick(OspreyMolecule& document, const AtomRef& atom);
// The same for plane 1 and plane 2. Does nothing for a hit that is no face.
void OnFacePick(OspreyMolecule& document, const Hit& hit);

// Forgets the picks, and switches on the marks that the mode makes.
void BeginPickMode(OspreyMolecule& document, PickMode mode);

struct PickSettings {
  Command selectionAction = Command::SelectionHide;  // what PickMode::Atom does
  std::optional<Colour> faceColour;
  // Both give nothing when the user cancels.
  std::function<std::optional<std::string>(const std::string& start)> askLabel;
  std::function<std::optional<Colour>(const Colour& start)> askColour;
};

// Runs the mode's action when enough atoms are picked, with one undo entry, and then forgets them. `mode` becomes None
// when the definition of a cell is over.
void OnAtomPicked(OspreyMolecule& document, PickMode& mode, const PickSettings& settings);

// The commands of the Goodies menu, which act on all atoms.
std::vector<Command> GoodiesCommands();
void OnGoodies(molData& record, Command command);

}  // namespace osprey
