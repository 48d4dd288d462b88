// The steps that turn the shapes of one record's scene into primitives, each into groups of its own.
#pragma once

#include "picture/primitives.h"
#include "picture/projection.h"
#include "scene/scene.h"

namespace osprey {

struct BuildStep {
  VectorPicture& picture;
  const RecordScene& record;
  const Projector& projector;
};

// Spheres, with a colour definition an atom; `atomNumber` runs over all records.
void AddAtomSpheres(const BuildStep& step, int& atomNumber);
// Bonds, marks, cell edges and arrows.
void AddTubes(const BuildStep& step);
void AddArrows(const BuildStep& step);
void AddLabels(const BuildStep& step);
void AddLobes(const BuildStep& step);
// Polyhedra, planes and the orbital surface.
void AddFaces(const BuildStep& step);
void AddSurfaces(const BuildStep& step);
void AddSlices(const BuildStep& step);
// A vertical bar of the table's 256 colours at x = 10 angstrom with its two end values, as lines of the kind with a
// white border. Pictures show the view's own legends instead; this stands ready for a caller.
void AddSliceColourBar(VectorPicture& picture, const ColourTable& table, const std::string& lowText,
                       const std::string& highText);

// The visible half of a sphere, as 12n x 8n pieces before the facing test. `centre` is in picture coordinates.
void AddSpherePieces(const Vector3& centre, double radius, int number, int segments, PrimitiveGroup& group);
// From `a` to `b` in picture coordinates, the farther end first, in the colours of the two halves.
void AddTubePieces(Vector3 a, Vector3 b, double width, int number, int segments, bool capped, PrimitiveGroup& group);

// A face cut into 100 pieces: a triangle by a lattice of ten rows, a quadrilateral by a 10 x 10 grid.
void AddTrianglePieces(const std::array<Vector3, 3>& corners, const TriangleShape& model, PrimitiveKind kind,
                       int colourIndex, std::vector<Primitive>& into);
void AddQuadPieces(const std::array<Vector3, 4>& corners, const QuadShape& model, PrimitiveKind kind, int colourIndex,
                   std::vector<Primitive>& into);

}  // namespace osprey
