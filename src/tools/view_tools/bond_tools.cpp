#include "tools/view_tools/bond_tools.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "geometry/bonds.h"
#include "geometry/crystal.h"
#include "geometry/supercell.h"

namespace osprey {

DistanceWindow ClampDistanceWindow(double min, double max) {
  const DistanceWindow window{std::max(min, 0.1), std::min(max, 50.0)};
  if (window.min > window.max) throw Error{"bmax is smaller than bmin!"};
  return window;
}

int ApplyBondOptions(molData& record, const BondOptionsRequest& request) {
  const int frame = record.Frame();
  int changed = 0;
  for (BondRecord& bond : record.CurrentStep().bonds) {
    const AtomRecord* a = record.atoms.Find(bond.atom1);
    const AtomRecord* b = record.atoms.Find(bond.atom2);
    if (!a || !b || bond.style.Has(BondStyle::Line) != request.lines) continue;
    if (!request.lines && bond.type != BondType::Single) continue;
    const bool pair = (a->element == request.elementA && b->element == request.elementB) ||
                      (a->element == request.elementB && b->element == request.elementA);
    // A bond keeps no length: the one that counts is the present distance.
    const double length = (a->GetPosition(frame) + a->Extras().displacement).DistanceTo(b->GetPosition(frame) + b->Extras().displacement);
    if (!pair || !(request.window.min < length && length < request.window.max)) continue;
    bond.dynamic = request.dynamic;
    if (request.colour) bond.colour = request.colour;
    if (request.thickness) bond.thickness = *request.thickness;
    ++changed;
  }
  for (StepData& step : record.steps) step.bondsSetByHand = false;
  record.CurrentStep().bondsSetByHand = true;
  return changed;
}

void RebuildAutomaticBonds(molData& record, double factor, bool dynamic, bool lines) {
  record.display.noBonds = false;
  // Asked for by hand, so made also where the file gave the bonds, which keeps the automatic builder away; the record
  // stays one whose bonds come from its file.
  const bool fromFile = std::exchange(record.bondsFromFile, false);
  try {
    BuildBonds(record, {.force = BondForce::Always, .scale = factor, .dynamic = dynamic, .type = BondType::Single});
  } catch (...) {
    record.bondsFromFile = fromFile;
    throw;
  }
  record.bondsFromFile = fromFile;
  // Crystals and trajectories keep plain single bonds, as the bond builder gives them.
  const DataKind kind = record.source.dataKind;
  if (!lines || (kind.HasAny({Kind::Crystal, Kind::Dynamics}) && !kind.Has(Kind::Molecule))) return;
  for (BondRecord& bond : record.CurrentStep().bonds)
    if (bond.type > BondType::None) bond.style.Set(BondStyle::Line);
}

void WidenAndHideImages(molData& record) {
  if (!record.cell) throw Error{"Sorry, but the requested operation\nis not possible for this kind of data!"};
  CellRange range = record.cell->range;
  range.min -= Vector3{1, 1, 1};
  range.max += Vector3{1, 1, 1};
  ShowOverRange(record, range);
  const int frame = record.Frame();
  for (AtomRecord& atom : record.atoms)
    if (atom.parentNumber) atom.SwitchFrameFlags(AtomFlag::Shown, frame, false);
}

}  // namespace osprey
