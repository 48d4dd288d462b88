// The atoms to be written, as a flat list. It points into the structure, which writing never changes.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "geometry/species.h"
#include "model/mol_data.h"

namespace osprey {

struct ExportAtom {
  const AtomRecord* atom = nullptr;
  Vector3 position;    // Cartesian, as shown
  Vector3 fractional;  // in the cell that is written; only in periodic and symmetric contents

  int element() const { return atom->element; }
  std::string_view symbol() const { return ElementSymbol(atom->element); }
};

using ExportAtoms = std::vector<ExportAtom>;

// The atoms shown in the current step, ghosts included, in list order.
ExportAtoms ShownAtoms(const molData& record);

// Of atoms within 0.01 angstrom of each other along every axis only the first stays. A ghost displaces no real atom.
void DropCoincident(ExportAtoms& atoms);
void DropGhosts(ExportAtoms& atoms);

// By rising z. The order among equal heights is fixed, but is not that of the list.
void SortByHeight(ExportAtoms& atoms);
// The order of most input files: species by species, each from its highest atom down.
ExportAtoms GroupBySpecies(ExportAtoms atoms, std::span<const Species> species);

// In the order of first appearance.
std::vector<Species> SpeciesOf(const ExportAtoms& atoms);
// Each stretch of consecutive atoms of one element.
std::vector<Species> RunsOf(const ExportAtoms& atoms);

// Each coordinate through SnapToCommonFraction, which also rids zeros of their sign.
Vector3 Snapped(const Vector3& coordinates);

// Calls `write` with the record as it would be shown at each step from `first` to `last` (from 1, clamped to the
// stored steps). A warning that several steps give is passed on once.
void ForEachStep(const molData& record, int first, int last, const std::function<void(const molData&)>& write);

}  // namespace osprey
