#include "geometry/steps.h"

#include "geometry/bonds.h"
#include "geometry/crystal.h"

namespace osprey::inline GeometryTools {
namespace {

void ShowWithValues(AtomRecord& atom, int frame) {
  if (!atom.HasPosition(frame) || atom.HasFrameFlags(AtomFlag::OutOfRange, frame)) return;
  // A shell-model shell sits on its core and is drawn with it, never as an atom of its own.
  if (atom.kind == AtomKind::Shell) return;
  atom.AddFrameFlags({AtomFlag::Shown, AtomFlag::Charge1, AtomFlag::Charge2, AtomFlag::Magmom1, AtomFlag::Magmom2},
                     frame);
  if (atom.moments.Covers(frame)) atom.AddFrameFlags(AtomFlag::MomentArrow, frame);
}

}  // namespace

void ShowStep(molData& record, int number) {
  if (record.steps.empty()) return;
  const int leaving = record.Frame();
  record.SelectStep(number);
  if (leaving != record.Frame()) {
    record.vibration.shown = false;  // its frames lie around the step that is left
    SelectGridSnapshots(record);
  }
  if (leaving != record.Frame() && leaving < record.NumberOfSteps() && !record.steps[leaving].bondsSetByHand) {
    RemoveDynamicBonds(record.steps[leaving].bonds);
  }

  const bool hasAtoms = !record.atoms.empty() && record.atoms[0].HasPosition(record.Frame());
  if (record.cell && !hasAtoms && !record.CurrentStep().baseAtoms.empty()) {
    const bool showCell = record.display.showCell;
    const Extent extent = record.view.extent;
    RebuildCrystal(record);
    // The picture must not jump while the steps play.
    record.display.showCell = showCell;
    if (extent != Extent{}) record.view.extent = extent;
  } else if (!record.CurrentStep().bondsSetByHand) {
    BuildBonds(record, {.force = record.bondForce});
  }
  UpdateStepBondsAndMarks(record);
}

void SelectGridSnapshots(molData& record) {
  for (SurfacePage& page : record.surfacePages) {
    bool holdsSnapshots = false;
    int covering = SurfaceSettings::kNoSet;
    for (int index = 0; index < std::ssize(page.dataSets); ++index) {
      const std::optional<FrameSpan>& frames = page.dataSets[index]->frames;
      holdsSnapshots = holdsSnapshots || frames;
      if (frames && frames->Covers(record.Frame())) covering = index;
    }
    if (holdsSnapshots) page.settings.activeSet = covering;
  }
}

void RenumberAtoms(molData& record, const RenumberOptions& options) {
  for (int number = 0; AtomRecord & atom : record.atoms) {
    atom.SetNumber(++number);
    // A charge of 0 that a calculation gave is a result, and stays.
    const double charge = record.elements[atom.element].charge;
    const bool takesCharge = charge != 0 && atom.Values(AtomValue::Charge1).empty();
    for (int frame = 0; (takesCharge || options.showAll) && frame < atom.FrameCount(); ++frame) {
      if (takesCharge) atom.SetCharge(frame, charge);
      if (options.showAll) ShowWithValues(atom, frame);
    }
  }
  if (record.NumberOfSteps() == 1 && record.CurrentStep().bonds.empty()) BuildBonds(record, {.force = options.force});
}

}  // namespace osprey::inline GeometryTools
