// Faces that cut into one another have no right order for the painter: a sphere sunk into its neighbour, a bond
// entering its atom, a plane through a ball. Such faces are cut into smaller pieces, each with its own depth, so that
// the depth order comes close to what is really seen.
#pragma once

#include "base/error.h"
#include "picture/primitives.h"

namespace osprey {

// Cuts the faces of atoms against those of overlapping atoms ("print_iter" times at most), then against the tubes
// that pass near them and against every face (half as often). Replaced faces become `PrimitiveKind::Replaced`.
// `progress` is told the share of the atoms done, and may stop the work by throwing Cancelled.
void SubdivideOverlaps(VectorPicture& picture, const Progress& progress = {});
// Moves the primitives of every group into `picture.primitives`, leaving out those that were replaced: labels and
// other loose primitives first, then atoms from the nearest, lobes, tubes, arrows, isosurfaces and slices, and the
// faces last, each kind in the order of its groups.
void CollectPrimitives(VectorPicture& picture);

// Replaces faces[index] by n x n pieces of one level more, appended to `faces`. False when it may not be cut again.
bool SubdivideQuad(std::vector<Primitive>& faces, std::size_t index, int segments, int limit);
bool SubdivideTriangle(std::vector<Primitive>& faces, std::size_t index, int segments, int limit);

// How box b lies against box a: per axis 1 inside, 2 beyond a's upper end, 4 beyond its lower end, 8 beyond both, 0
// apart; the code is 10 x (x code) + (y code), plus 100 when b is wholly in front of a, 200 when wholly behind it, and
// 800 when their depths interleave. 0 when they do not overlap on the page.
int ClassifyOverlap(const Box& a, const Box& b);
// The bare page code when the depths interleave, else 0. At equal bounds it differs: 2 needs a.max > b.min, and equal
// upper ends count as beyond both.
int ClassifyInterleavedOverlap(const Box& a, const Box& b);
// A variant of the overlap step that hides instead of cutting where one face covers the other: b in front covering a
// removes a, b behind and inside a removes b; interleaving faces are cut as usual.
void ResolveOverlapWithHiding(std::vector<Primitive>& as, std::size_t a, std::vector<Primitive>& bs, std::size_t b,
                              int segments, int limit);
// True when the atom's ball reaches the unbounded line of the tube.
bool AtomNearTube(const PrimitiveGroup& atom, const PrimitiveGroup& tube);

}  // namespace osprey
