// Between the open structures and the pages of the property window.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "workspace/workspace.h"

namespace osprey {

// Moves the items that wait in the document's records into the workspace's book. The workspace does so when a
// structure is added and at Notice::PropertyAdded.
void TakePropertyPages(Workspace& workspace, OspreyMolecule& document);

bool HasPropertyPages(const Workspace& workspace, const OspreyMolecule& document);

// Adds the item as a page of the document's on which every data set is already drawn, selects it and says so
// (Notice::PropertyAdded).
void PlotCurves(Workspace& workspace, OspreyMolecule& document, PropertyItem item);

// The name of the file that the page's structure came from, without folder and extension.
std::string StructureNameOf(const Workspace& workspace, const PropertyPage& page);

// The titles of the two property windows while `selected` is shown: the structure that the selected page belongs to
// and the file or producer its curves come from, so that a file opened beside another structure says so; the plot
// window names every structure whose pages it shows.
struct PropertyTitles {
  std::string controls;
  std::string plots;
};
PropertyTitles PropertyWindowTitles(const Workspace& workspace, int selected);

// Tells the pages that mark an atom's bands which atom is picked in the current view. True when that has changed.
bool UpdateMarkedAtoms(Workspace& workspace);

// The numbers of the last two picked atoms, and of the two before them. An image counts as the atom it was made from.
std::vector<std::pair<int, int>> PickedAtomPairs(const Workspace& workspace);

}  // namespace osprey
