// Does for a structure or a plot what its window would, short of drawing.
#pragma once

#include "document/osprey_molecule.h"
#include "property/property_book.h"

namespace osprey {

// False when `work` throws an Error.
bool Succeeds(const std::function<void()>& work);

void ShowScene(const OspreyMolecule& document, const PreferenceSet& preferences);
void ShowPlots(const PropertyBook& book);

}  // namespace osprey
