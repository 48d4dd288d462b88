// The point group of a molecule, and its axes. Axes of the orders 2 to 6 are looked for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/segment.h"
#include "model/mol_data.h"

namespace osprey {

struct PointGroupElement {
  enum class Type { Rotation, Improper, Screw, Mirror };

  std::string text;  // "C2 0.000 0.000 0.100 = 0.000 0.000 1.100"
  Type type = Type::Rotation;
  int order = 0;    // 0 in a linear molecule
  Vector3 through;  // the element's line joins this point and the centre
};

struct PointGroup {
  std::string schoenflies;                  // "C2v"; "Cu" and "Duh" for linear molecules
  std::string hermannMauguin;               // "mm2"; empty for many groups
  Vector3 centre;                           // the mean of the positions
  std::vector<PointGroupElement> elements;  // the rotation axes first, by falling order
};

struct PointAtom {
  int element = 0;
  Vector3 position;
};

// With a cell, the twofold screw axis of a chain along z is looked for too.
PointGroup FindPointGroup(std::span<const PointAtom> atoms, const std::optional<CellConstants>& cell = {});
// Of the step shown. Ghost atoms, and atoms outside a cell's display range, do not count.
PointGroup FindPointGroup(const molData& record);

// The line to draw for a rotation axis; nothing for other elements.
std::optional<Segment> AxisLine(const PointGroup& group, const PointGroupElement& element);

}  // namespace osprey
