// Coordination polyhedra: finding tetrahedra, octahedra, trigonal prisms and cubes among chosen corner atoms of the
// frame shown, and the faces that draw them. Only atoms the record holds take part: no periodic images, no minimum
// image. Squared distances are compared throughout (square angstrom).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "model/face.h"
#include "model/mol_data.h"

namespace osprey {

// The items of the "Form:" choice, in their order.
enum class PolyhedronForm { All = 0, RegularOctahedron = 1, Tetrahedron = 2, Cubic = 3, DistortedOctahedron = 4,
                            Prismatic = 5 };
// The first selected row of the "Center" list: "ALL", "NONE", or listed element types. The low bits of a face tag.
enum class CentreMode { All = 1, None = 2, Listed = 4 };
// The high bits of a face tag, one a shape.
enum class PolyhedronKind { RegularOctahedron = 0x10, Prism = 0x20, Tetrahedron = 0x40, Cube = 0x80,
                            DistortedOctahedron = 0x100 };

struct PolyhedronRequest {
  std::vector<int> cornerElements;  // atomic numbers
  std::vector<int> centreElements;  // for CentreMode::Listed
  CentreMode centreMode = CentreMode::All;
  double minDist = 0.1;    // angstrom, of a corner from its centre (corners among themselves: in the search window)
  double maxDist = 4.0;    // angstrom
  double tolerance = 0.8;  // mostly on squared distances
  PolyhedronForm form = PolyhedronForm::RegularOctahedron;
  FaceDrawKind style = FaceDrawKind::Outlined;
  std::optional<Colour> colour;
};

struct Polyhedron {
  PolyhedronKind kind = PolyhedronKind::Tetrahedron;
  std::vector<AtomId> corners;  // in the order that the kind's faces are listed with
  std::vector<Vector3> positions;
  Vector3 centre;
  int tag = 0;  // the centre mode OR the kind
};

int PolyhedronTag(PolyhedronKind kind, CentreMode mode);
// The corners of each face of a kind, as indices into `Polyhedron::corners`.
std::span<const std::vector<int>> PolyhedronFaceCorners(PolyhedronKind kind);

// The polyhedra that Draw makes: corners are the atoms of the corner elements shown in the frame shown, centres
// (listed mode) those of the centre elements. "All" gives octahedra, and tetrahedra only when no octahedron passed.
std::vector<Polyhedron> FindPolyhedra(const molData& record, const PolyhedronRequest& request);
// The same search with every index subset tried in turn: the reference that the neighbour-list search must equal.
std::vector<Polyhedron> FindPolyhedraExhaustively(const molData& record, const PolyhedronRequest& request);

// Appends the faces (triangles, and quads for prisms and cubes). Each edge of a polyhedron is outlined once.
// Returns the number of faces made.
int AddPolyhedronFaces(molData& record, std::span<const Polyhedron> polyhedra, FaceDrawKind style,
                       const std::optional<Colour>& colour);
// Deletes the faces of that tag made by a polyhedron search (second plane index 0). Returns how many went.
int RemovePolyhedronFaces(molData& record, int tag);
// What Remove does: the faces of the chosen form and centre mode, when there are enough corner candidates for it.
int RemovePolyhedra(molData& record, const PolyhedronRequest& request);

// "Make Selected": the picked atoms are the corners; their number chooses the form (4, 6 or 8).
std::optional<Polyhedron> PolyhedronOfPicked(const molData& record, const PolyhedronRequest& request);

// Tetrahedra whose six edges fall into two classes of three (a trigonal pyramid), from a matrix of corner-corner values
// (row-major, n x n; plain or squared distances, as the caller likes) and candidate centres. Without centres each set is
// tried against its centroid. Numbers count from 0 with the centroid, from 1 with centres.
struct EdgeClassTetrahedron {
  std::array<int, 4> corners{};
  std::optional<int> centre;  // index into the centres; none for the centroid
  Vector3 centrePosition;
  int number = 0;
};
std::vector<EdgeClassTetrahedron> SearchTetrahedraByEdgeClasses(std::span<const Vector3> corners,
                                                                std::span<const double> cornerValues,
                                                                std::span<const Vector3> centres, bool useCentroid,
                                                                double tolerance);
// Four triangles for each tetrahedron found, corners (a, b, c), (a, b, d), (a, c, d), (b, c, d), none outlining its
// first edge; `corners` are the atoms of the search's corner positions. A face's second index is the tetrahedron's
// number, so that one of them can be taken away. Returns the number of faces made.
int AddEdgeClassTetrahedronFaces(molData& record, std::span<const EdgeClassTetrahedron> found,
                                 std::span<const AtomId> corners, std::span<const Vector3> positions, int tag,
                                 FaceDrawKind style, const std::optional<Colour>& colour);
// Deletes the triangles of that tag and tetrahedron number. Returns how many went.
int RemoveEdgeClassTetrahedronFaces(molData& record, int tag, int number);

}  // namespace osprey
