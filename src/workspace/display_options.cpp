#include "workspace/display_options.h"

#include <map>

#include "document/osprey_molecule.h"
#include "geometry/outline.h"
#include "workspace/workspace.h"

namespace osprey {
namespace {

using enum Command;
using D = DisplayState;

const std::map<Command, bool D::*> kRecordSwitches{
    {ShowSymbols, &D::showSymbols},
    {ShowCrystalSymbols, &D::showCSymbols},
    {ShowNumbers, &D::showNumbers},
    {ShowDistances, &D::showDistance},
    {ShowAngles, &D::showAngle},
    {ShowDihedrals, &D::showDihedral},
    {ShowCharge1, &D::showCharge1},
    {ShowCharge2, &D::showCharge2},
    {ShowMagMom1, &D::showMagmom1},
    {ShowMagMom2, &D::showMagmom2},
    {ShowDipole, &D::showDipole},
    {ShowQuadrupole, &D::showQuadrupol},
    {ShowEnergy1, &D::showEnergy1},
    {ShowEnergy2, &D::showEnergy2},
    {ShowTemperature, &D::showTemperature},
    {ShowCell, &D::showCell},
    {IgnoreHydrogen, &D::ignoreH},
    {ShowHydrogenSymbols, &D::hydrogenSym},
    {ShowHydrogenNumbers, &D::hydrogenNumber},
    {NoBonds, &D::noBonds},
    {ShowGhostAtoms, &D::showXAtom},
    {ShowGhostCubes, &D::showXCube},
    {ShowAxes, &D::showCoordSystem},
    {ShowAxesAtOrigin, &D::coordSysInZero},
    {LabelUnits, &D::labelUnits},
    {StaticSize, &D::staticSize},
    {RelocateLabels, &D::relocateLabel},
    {DontHideLabels, &D::dontHideLabel},
    {LabelLines, &D::labelLines},
    {OneAOrder, &D::firstAtomOrder},
    {ShowAtomKey, &D::showKey},
    {ColouredBonds, &D::colourBonds},
    {TrackAtoms, &D::trackAtoms},
    {VibrationArrows, &D::showVibrationArrows},
};

const std::map<Command, bool OspreyMolecule::*> kDocumentSwitches{{RealAtom, &OspreyMolecule::realAtomSize},
                                                                  {MoveMode, &OspreyMolecule::moveMode}};

const std::map<Command, DrawStyle> kStyles{{StyleHidden, DrawStyle::Hide},
                                           {StyleLines, DrawStyle::Lines},
                                           {StyleBallAndStick, DrawStyle::BallStick},
                                           {StyleModifiedBallAndStick, DrawStyle::ModBallStick},
                                           {StyleSpacefill, DrawStyle::Spacefill}};

const std::map<Command, RenderQuality> kEllipsoids{{EllipsoidsSimple, RenderQuality::Simple},
                                                   {EllipsoidsNormal, RenderQuality::Normal},
                                                   {EllipsoidsEnhanced, RenderQuality::Enhanced},
                                                   {EllipsoidsFancy, RenderQuality::Fancy}};

constexpr Command kSelectionActions[]{SelectionHide,      SelectionLines,    SelectionBallAndStick,
                                      SelectionSpacefill, SelectionRealAtom, SelectionModifiedBallAndStick};

constexpr Command kCleanedSwitches[]{ShowSymbols, ShowCrystalSymbols, ShowAtomKey,      ShowNumbers,     ShowCharge1,
                                     ShowCharge2, ShowMagMom1,        ShowMagMom2,      ShowTemperature, ShowEnergy1,
                                     ShowEnergy2, ShowAxes,           ShowAxesAtOrigin, ShowCell};

bool IsSelectionAction(Command command) { return std::ranges::count(kSelectionActions, command) > 0; }

void Flip(bool& value) { value = !value; }

void FlipRecordSwitch(DisplayState& display, Command command) {
  Flip(display.*kRecordSwitches.at(command));
  if (command == ShowCell) display.cellBoxMode = CellBoxMode::UnitCell;
  if (command == ShowGhostAtoms && display.showXAtom) display.showXCube = false;
  if (command == ShowGhostCubes && display.showXCube) display.showXAtom = false;
}

void RunOtherOption(Workspace& workspace, OspreyMolecule& document, Command command) {
  molData& record = document.Current();
  switch (command) {
    case Center:
      for (molData& each : document.records) ComputeStructureExtent(each);
      break;
    case CleanDisplay:
      for (const Command cleaned : kCleanedSwitches) record.display.*kRecordSwitches.at(cleaned) = false;
      break;
    case RestoreOrientation:
      document.SetInitialOrientation();
      record.view.panX = record.view.panY = 0;
      record.view.positionShift = {};
      break;
    case LinkMovement:
    case UnlinkMovement: Flip(workspace.modes.linkMovement); break;
    case ShowSelection: Flip(workspace.scene.showSelection); break;
    default: break;
  }
}

}  // namespace

std::vector<Command> DisplayOptionCommands() {
  std::vector<Command> commands{Center, CleanDisplay, RestoreOrientation, LinkMovement, UnlinkMovement, ShowSelection};
  commands.insert(commands.end(), std::begin(kSelectionActions), std::end(kSelectionActions));
  const auto addKeys = [&](const auto& table) {
    for (const auto& row : table) commands.push_back(row.first);
  };
  addKeys(kRecordSwitches);
  addKeys(kDocumentSwitches);
  addKeys(kStyles);
  addKeys(kEllipsoids);
  return commands;
}

void DisplayOptionHandler(Workspace& workspace, Command command) {
  OspreyMolecule* document = workspace.Current();
  if (!document) return;
  if (kRecordSwitches.contains(command)) {
    FlipRecordSwitch(document->Current().display, command);
  } else if (kDocumentSwitches.contains(command)) {
    Flip(document->*kDocumentSwitches.at(command));
  } else if (kStyles.contains(command)) {
    document->SetDisplayStyle(workspace.modes.displayStyle = kStyles.at(command));
  } else if (kEllipsoids.contains(command)) {
    const RenderQuality chosen = kEllipsoids.at(command);
    document->renderQuality = document->renderQuality == chosen ? RenderQuality::Default : chosen;
  } else if (IsSelectionAction(command)) {
    workspace.modes.selectionAction = command;
  } else {
    RunOtherOption(workspace, *document, command);
  }
}

bool IsDisplayOptionOn(const Workspace& workspace, Command command) {
  const OspreyMolecule* document = workspace.Current();
  const molData* record = workspace.CurrentRecord();
  if (kRecordSwitches.contains(command)) return record && record->display.*kRecordSwitches.at(command);
  if (kDocumentSwitches.contains(command)) return document && document->*kDocumentSwitches.at(command);
  if (kStyles.contains(command)) {
    return kStyles.at(command) == (record ? record->display.displayStyle : workspace.modes.displayStyle);
  }
  if (kEllipsoids.contains(command)) {
    return record && !record->atoms.empty() && document->renderQuality == kEllipsoids.at(command);
  }
  if (IsSelectionAction(command)) return workspace.modes.selectionAction == command;
  return command == ShowSelection && workspace.scene.showSelection;
}

}  // namespace osprey
