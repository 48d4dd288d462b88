// Bonds and measurement marks. They name their atoms and hold no lengths or angles: those follow from the positions
// (geometry/measure.h), so they cannot go stale when an atom moves or the step changes.
#pragma once

#include <array>
#include <optional>

#include "base/colour.h"
#include "base/flags.h"
#include "model/atom.h"

namespace osprey {

enum class BondType {
  DihedralChord = -5,
  DihedralLeg = -4,
  AngleChord = -3,
  AngleLeg = -2,
  DistanceMark = -1,
  None = 0,
  Single = 1,
  Double = 4,
  Triple = 5,
  Quadruple = 6,
  Conjugated = 7,
  Hydrogen = 8,
  Coordinative = 10,
};

enum class BondStyle { Dashed = 1, Periodic = 2, Line = 4 };

struct BondRecord {
  AtomId atom1 = AtomId::None;
  AtomId atom2 = AtomId::None;
  BondType type = BondType::Single;
  Flags<BondStyle> style;
  bool dynamic = false;  // made from distances, and tested again in every frame
  bool shown = true;
  double thickness = 1;  // a factor
  std::optional<Colour> colour;
  std::array<int, 3> cellShift{};  // the bond ends at the image of atom 2 this many cells away

  bool Touches(AtomId atom) const { return atom1 == atom || atom2 == atom; }
  bool Joins(AtomId a, AtomId b) const { return (atom1 == a && atom2 == b) || (atom1 == b && atom2 == a); }
  AtomId OtherEnd(AtomId atom) const { return atom == atom1 ? atom2 : atom1; }
  bool operator==(const BondRecord&) const = default;
};

struct AngleMarkRecord {
  std::array<AtomId, 3> atoms{};  // the vertex is in the middle
  bool operator==(const AngleMarkRecord&) const = default;
};

struct DihedralMarkRecord {
  std::array<AtomId, 4> atoms{};
  bool operator==(const DihedralMarkRecord&) const = default;
};

}  // namespace osprey
