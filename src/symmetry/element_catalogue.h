// The symmetry elements that are looked for in a crystal: a fixed list of kinds at fixed places of the cell.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/segment.h"
#include "model/cell.h"

namespace osprey {

// A family of elements. Each element is one bit of its family's word. Families along x, y and z are consecutive.
// clang-format off
enum class ElementWord {
  Inversion,
  C2x, C2y, C2z, C21x, C21y, C21z,
  C4x, C4y, C4z, C41x, C41y, C41z, C42x, C42y, C42z, C43x, C43y, C43z, C4invX, C4invY, C4invZ, C4invZShift,
  C3, C31, C32, C3inv, C6, C61, C62, C63, C64, C65, C6inv,
  DiagC2, DiagC3,
  SideDiagC2,  // two-fold axes along face diagonals of the bc and ac planes; no identification reads them
  Mirror, DiagMirror, GlideX, GlideY, GlideZ, GlideEighth, FdGlide1,
  Count
};
// clang-format on

// What is drawn for an element, in fractional coordinates.
struct ElementFigure {
  std::optional<Vector3> centre;
  std::optional<std::array<Vector3, 3>> plane;  // a corner, and the two corners next to it
  std::optional<Segment> arrow;                 // an axis, or the direction of a glide
  std::optional<double> arrowLength;            // in lengths c, where the arrow only gives a direction
};

struct SymmetryElement {
  ElementWord word = ElementWord::Inversion;
  unsigned bit = 0;
  // The operation, on fractional coordinates.
  Matrix3 rotation;
  Vector3 translation;
  // Both are empty for the elements that only serve to name the group.
  std::string tag;
  std::string text;
  ElementFigure figure;
};

// About a cell axis (0 to 2), from the first of the two other axes towards the second.
Matrix3 QuarterTurn(int axis);
// A third of a turn about a body diagonal, given by its signs: (1, 1, 1) is [111].
Matrix3 BodyDiagonalTurn(const Vector3& diagonal);

// In the order in which the elements found are listed.
std::span<const SymmetryElement> ElementCatalogue();

}  // namespace osprey
