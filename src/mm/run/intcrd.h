// Internal coordinates of one molecule of a model, like a Z-matrix: every atom placed by a distance to an atom placed
// before it, an angle and a torsion, built outwards from the atom with the fewest bonds. The torsions about the
// rotatable bonds (single or aromatic, in no ring, not to a terminal atom) are variables: an offset added to the
// torsion of every atom built beyond the bond turns that part of the molecule about it.
#pragma once

#include <memory>
#include <vector>

#include "mm/model/model.h"

namespace osprey::mm {

struct intcrd_entry {
  intcrd_entry* prev = nullptr;  // the atom this one is placed from
  float len = 0, ang = 0, tor = 0;  // nm, rad, rad
  float tor_offset = 0;             // added to the torsions of the entries placed from this one
  atom* at = nullptr;
  bool is_variable = false;
};

class intcrd {
 public:
  // The model's groups must be numbered and sorted; an unknown molecule is refused.
  intcrd(model& m, int molecule, int crd_set);
  intcrd(const intcrd&) = delete;
  intcrd& operator=(const intcrd&) = delete;

  int GetVariableCount() const { return static_cast<int>(variable_entries.size()); }
  void SetVariable(int i, float value) { entries.at(variable_entries.at(i))->tor_offset = value; }
  float GetVariable(int i) const { return entries.at(variable_entries.at(i))->tor_offset; }
  int FindVariable(const atom* a, const atom* b) const;
  int GetEntryCount() const { return static_cast<int>(entries.size()); }
  int FindEntry(const atom* a, const atom* b) const;
  void SetEntryOffset(int i, float value) { entries.at(i)->tor_offset = value; }
  float GetEntryOffset(int i) const { return entries.at(i)->tor_offset; }
  // Rewrites the positions of the molecule's atoms in the coordinate set from the entries.
  void UpdateCartesian();

  model* mdl;
  int molecule, crd_set;
  std::array<std::unique_ptr<atom>, 3> dummy_atoms;  // a fixed frame outside the model
  std::array<intcrd_entry, 3> dummies;
  std::vector<std::unique_ptr<intcrd_entry>> entries;
  std::vector<int> variable_entries;

 private:
  void AddEntry(atom* a, intcrd_entry* reference, bool variable);
};

// Whether a bond lies in a ring: its atoms are joined by another path (breadth-first, without the bond).
bool BondInRing(const bond& b);

}  // namespace osprey::mm
