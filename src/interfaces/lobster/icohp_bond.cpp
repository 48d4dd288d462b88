#include "interfaces/lobster/icohp_bond.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/numbers.h"
#include "geometry/atom_search.h"
#include "geometry/supercell.h"
#include "geometry/translations.h"
#include "geometry/z_matrix.h"

namespace osprey {
namespace {

// LOBSTER labels atoms by element and their place in the structure: "Cl5" is the fifth atom. A row of an orbital-wise
// list names the orbital after the atom ("O3_2s", "Fe1[3d_xy]"); the bond is drawn between the atoms. Only the
// structure's own atoms are named: the images drawn at the cell's faces, numbered after them, are the view's, and
// go when the crystal is extended.
const AtomRecord& FindLabelled(const molData& record, const std::string& label) {
  const std::string_view atomLabel = std::string_view{label}.substr(0, label.find_first_of("_["));
  const AtomLabel parsed = ParseAtomLabel(atomLabel);
  std::optional<int> number = parsed.number;
  std::optional<int> element = parsed.element;
  // A label that is a plain number names the atom of that number, whatever its element.
  if (const std::optional<int> plain = ParseInt(atomLabel); !parsed.element && plain) number = plain, element = {};
  const auto atom = std::ranges::find_if(record.atoms, [&](const AtomRecord& candidate) {
    return number && !candidate.isLatticeImage && candidate.number == *number &&
           candidate.element == element.value_or(candidate.element);
  });
  if (atom == record.atoms.end()) throw Error(fmt::sprintf("The structure has no atom %s.", label));
  return *atom;
}

// Lists of LOBSTER up to 4.0 give the translation that takes atom B's image back to atom A, later ones the translation
// of B itself: the partner lies at B minus or plus it. The list's distance tells which; +1 when both fit.
int TranslationSign(const molData& record, const AtomRecord& first, const AtomRecord& second, const IcohpRow& row) {
  const int frame = record.Frame();
  const Vector3 a = first.GetPosition(frame), b = second.GetPosition(frame);
  const Vector3 shift = record.cell->ToCartesian(ToVector(row.translation));
  const double plus = std::abs(((b + shift) - a).Length() - row.distance);
  const double minus = std::abs(((b - shift) - a).Length() - row.distance);
  return minus < plus ? -1 : 1;
}

const AtomRecord* FindImage(const molData& record, const AtomRecord& atom, const Translation& translation, int sign) {
  const Vector3 target =
      record.cell->ToFractional(atom.GetPosition(record.Frame())) + ToVector(translation) * static_cast<double>(sign);
  return FindAtomAtFractional(record, target, 1e-3);
}

// LOBSTER's pairs lie a few cells apart; a crystal extended over more atoms than this would take minutes to build
// and could not be seen.
constexpr double kMostExtendedAtoms = 1e5;

// Widens the cell's range to hold every cell that the list's translations reach, taken with the row's sign.
void ExtendOverTranslations(molData& record, const IcohpList& list, int sign) {
  CellRange range = record.cell->range;
  double cells = 1;
  for (int axis = 0; axis < 3; ++axis) {
    // In doubles: the negation of the least int, or the greatest plus one, would not fit an int.
    const double least = sign > 0 ? list.least[axis] : -double(list.greatest[axis]);
    const double greatest = sign > 0 ? list.greatest[axis] : -double(list.least[axis]);
    range.min[axis] = std::min(range.min[axis], least);
    range.max[axis] = std::max(range.max[axis], greatest + 1);
    cells *= std::max(1.0, range.Width()[axis]);
  }
  const double atoms = cells * double(std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage));
  if (atoms > kMostExtendedAtoms)
    throw Error(
        fmt::sprintf("The list's translations reach %.0f cells, %.0f atoms: too many to be shown.", cells, atoms));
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
    const int sign = TranslationSign(record, *record.atoms.Find(first), *second, row);
    const AtomRecord* image = FindImage(record, *second, row.translation, sign);
    if (image == nullptr) {
      const AtomId base = second->id;
      ExtendOverTranslations(record, list, sign);
      image = FindImage(record, *record.atoms.Find(base), row.translation, sign);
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
