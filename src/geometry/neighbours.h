// The surroundings of atoms: their neighbours, and the fragment that they are bonded into.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

struct NeighbourEntry {
  AtomId atom = AtomId::None;
  Vector3 offset;  // to the neighbour, or to its nearest image
  double unwrappedDistance = 0;
};
// For each atom of the list, its first 200 neighbours within the cut-off, in list order. `box` holds the edges of a
// right-angled periodic box.
std::vector<std::vector<NeighbourEntry>> BuildNeighbourTable(const molData& record, double cutOff,
                                                             const std::optional<Vector3>& box = {});

// A line for each centre whose `count` nearest candidates are equally far: its number, then each one's number and
// squared distance. The squares may differ by the square of `tolerance`.
std::vector<std::string> ListEquidistantNeighbours(const molData& record, int count, std::span<const AtomId> centres,
                                                   std::span<const AtomId> candidates, double tolerance = 0.1);

// Between the shown positions; to the nearest image when the record has a cell.
Vector3 BondVectorBetween(const molData& record, AtomId from, AtomId to);

// The atom, then every atom that bonds lead to from it, nearest first and each once.
std::vector<AtomId> CollectBondedFragment(const molData& record, AtomId atom);

}  // namespace osprey::inline GeometryTools
