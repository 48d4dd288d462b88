// Flat faces drawn into a structure: of polyhedra, lattice planes, symmetry planes, and those spanned by picking.
#pragma once

#include <array>
#include <optional>

#include "base/colour.h"
#include "model/atom.h"

namespace osprey {

enum class FaceDrawKind { Filled = 0, Outlined = 1, OutlineOnly = 2 };

template <int kCorners>
struct FaceRecord {
  std::array<AtomId, kCorners> atoms{};  // None where a corner is no atom
  std::array<Vector3, kCorners> vertices{};
  std::array<Vector3, kCorners> vertexNormals{};  // for shading; not normalised
  Vector3 normal;
  FaceDrawKind drawKind = FaceDrawKind::Filled;
  unsigned hiddenEdges = 0;  // bit i: the outline leaves out the edge from corner i to the next
  std::array<int, 3> planeIndices{};
  int planeNumber = 0;  // of a lattice plane's faces: which of the record's planes, from 1
  double opacity = 0;  // 0: the default
  bool showNormal = false;
  std::optional<Colour> colour;

  Vector3 GetCentre() const;
  // A quad's normal follows its first three corners. A triangle's points to the side on which the origin lies,
  // and follows the corners when its plane holds the origin.
  void ComputeNormal();
  // Stores the corners, shades them as seen from `centre`, and computes the normal.
  void SetCorners(const std::array<Vector3, kCorners>& corners, const Vector3& centre);

  bool operator==(const FaceRecord&) const = default;
};

using TriangleRecord = FaceRecord<3>;
using QuadRecord = FaceRecord<4>;

}  // namespace osprey
