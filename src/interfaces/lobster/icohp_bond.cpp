#include "interfaces/lobster/icohp_bond.h"

#include <algorithm>

#include "base/error.h"
#include "geometry/atom_search.h"
#include "geometry/supercell.h"
#include "geometry/translations.h"
#include "geometry/z_matrix.h"

namespace osprey {
namespace {

// LOBSTER labels atoms by element and their place in the structure: "Cl5" is the fifth atom.
const AtomRecord& FindLabelled(const molData& record, const std::string& label) {
  const AtomLabel parsed = ParseAtomLabel(label);
  const AtomRecord* atom = parsed.number ? FindAtomByNumber(record, *parsed.number, parsed.element) : nullptr;
  if (atom == nullptr) throw Error(fmt::sprintf("The structure has no atom %s.", label));
  return *atom;
}

// LOBSTER's translation takes atom B's image back to atom A: the partner lies at B minus the translation. Every row of
// real lists (NaCl and bcc Fe) has its distance only so.
const AtomRecord* FindImage(const molData& record, const AtomRecord& atom, const Translation& translation) {
  const Vector3 target = record.cell->ToFractional(atom.GetPosition(record.Frame())) - ToVector(translation);
  return FindAtomAtFractional(record, target, 1e-3);
}

// Widens the cell's range to hold every cell that the list's translations reach.
void ExtendOverTranslations(molData& record, const IcohpList& list) {
  CellRange range = record.cell->range;
  for (int axis = 0; axis < 3; ++axis) {
    range.min[axis] = std::min(range.min[axis], static_cast<double>(-list.greatest[axis]));
    range.max[axis] = std::max(range.max[axis], static_cast<double>(1 - list.least[axis]));
  }
  MakeSupercell(record, range);
  // Zoom 1 fits the view to the box around what is drawn, which the supercell has just widened: the grown crystal
  // is framed as the cell was. Only a view zoomed in further would cut it off, so that comes back to 1.
  record.view.zoom = std::min(record.view.zoom, 1.0);
}

}  // namespace

void ShowIcohpBond(molData& record, const IcohpList& list, const IcohpRow& row) {
  if (!record.cell) throw Error("An ICOHP list needs a structure with a cell.");
  const AtomId first = FindLabelled(record, row.atomA).id;
  const AtomRecord* second = &FindLabelled(record, row.atomB);
  if (row.translation != Translation{}) {
    const AtomRecord* image = FindImage(record, *second, row.translation);
    if (image == nullptr) {
      const AtomId base = second->id;
      ExtendOverTranslations(record, list);
      image = FindImage(record, *record.atoms.Find(base), row.translation);
    }
    if (image == nullptr)
      throw Error(fmt::sprintf("The image of %s at %d %d %d is not in the structure.", row.atomB, row.translation[0],
                               row.translation[1], row.translation[2]));
    second = image;
  }
  StepData& step = record.CurrentStep();
  step.bonds.clear();
  step.bonds.push_back({.atom1 = first, .atom2 = second->id, .colour = Colour::FromBytes(255, 0, 0)});
  step.bondsSetByHand = true;
}

}  // namespace osprey

namespace osprey {

void ToggleAtomsAroundBond(molData& record) {
  const std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
  if (bonds.empty()) return;
  const BondRecord bond = bonds.front();
  for (AtomRecord& atom : record.atoms) {
    const bool large = bond.Touches(atom.id) || atom.drawStyle == DrawStyle::Lines;
    atom.drawStyle = large ? DrawStyle::BallStick : DrawStyle::Lines;
  }
}

}  // namespace osprey
