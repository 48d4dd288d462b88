// Faces that cut into one another have no right order for the painter: a sphere sunk into its neighbour, a bond
// entering its atom, a plane through a ball. Such faces are cut into smaller pieces, each with its own depth, so that
// the depth order comes close to what is really seen.
#pragma once

#include "picture/primitives.h"

namespace osprey {

// Cuts the faces of atoms against those of overlapping atoms ("print_iter" times at most), then against the tubes
// that pass near them and against every face (half as often). Replaced faces become `PrimitiveKind::Replaced`.
void SubdivideOverlaps(VectorPicture& picture);
// Moves the primitives of every group into `picture.primitives`, in the order of the groups, leaving out those that
// were replaced.
void CollectPrimitives(VectorPicture& picture);

// Replaces faces[index] by n x n pieces of one level more, appended to `faces`. False when it may not be cut again.
bool SubdivideQuad(std::vector<Primitive>& faces, std::size_t index, int segments, int limit);
bool SubdivideTriangle(std::vector<Primitive>& faces, std::size_t index, int segments, int limit);

}  // namespace osprey
