// A vector picture as Encapsulated PostScript in one of three styles, or as a FIG 3.2 drawing.
#pragma once

#include <string>

#include "picture/primitives.h"

namespace osprey {

// Draws the primitives from the farthest to the nearest; equal depths keep their order, so the same picture gives the
// same bytes. Then the axes, the slice legends and the atom key.
std::string WritePicture(const VectorPicture& picture, PictureQuality quality, const std::string& title = {});

// The order in which the primitives are drawn: ascending depth, stable.
std::vector<std::size_t> DrawOrder(const std::vector<Primitive>& primitives);

}  // namespace osprey
