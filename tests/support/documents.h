// Small documents for the tests of the view.
#pragma once

#include <utility>
#include <vector>

#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "geometry/outline.h"

namespace osprey {

// Bonded, without labels or axes, and seen along z.
inline OspreyMolecule DocumentOf(const std::vector<std::pair<int, Vector3>>& atoms) {
  molData record;
  record.AddStep();
  for (const auto& [element, position] : atoms) record.AddAtom(element, position);
  record.display.showSymbols = record.display.showNumbers = record.display.showCoordSystem = false;
  BuildBonds(record, {.force = BondForce::Always, .type = BondType::Single});
  ComputeStructureExtent(record);
  return OspreyMolecule{std::move(record)};
}

// A chain of four different atoms, not in one plane.
inline OspreyMolecule ChainDocument() {
  return DocumentOf({{8, {-1.7, 0.9, 0.3}}, {6, {-0.7, 0, 0}}, {7, {0.6, 0.1, -0.1}}, {16, {1.6, -0.9, 0.9}}});
}

}  // namespace osprey
