// Small structures that the geometry tests share.
#pragma once

#include <utility>
#include <vector>

#include "geometry/crystal.h"
#include "support/test_support.h"

namespace osprey {

using Sites = std::vector<std::pair<int, Vector3>>;

inline molData MakeMolecule(const Sites& atoms) {
  molData record;
  record.source.dataKind = Kind::Molecule;
  for (const auto& [element, position] : atoms) record.AddAtom(element, position);
  return record;
}

inline molData MakeCrystal(std::string_view group, const CellConstants& constants, const Sites& sites) {
  molData record;
  record.source.dataKind = Kind::Crystal;
  record.cell = CellRecord{constants};
  record.cell->setting = ParseSpaceGroupText(group).value();
  for (const auto& [element, position] : sites) record.CurrentStep().baseAtoms.emplace_back(element, position);
  RebuildCrystal(record);
  return record;
}

inline molData RockSalt() { return MakeCrystal("Fm-3m", {5.64, 5.64, 5.64}, {{11, {0, 0, 0}}, {17, {0.5, 0.5, 0.5}}}); }

inline int CountShown(const molData& record) {
  return std::ranges::count_if(record.atoms, [&](const AtomRecord& atom) { return atom.IsShown(record.Frame()); });
}

}  // namespace osprey
