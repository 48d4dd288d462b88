#include "workspace/picks.h"

#include <algorithm>
#include <array>

#include "base/error.h"
#include "geometry/bonds.h"
#include "geometry/measure.h"
#include "scene/sizes.h"
#include "workspace/pick_actions.h"

namespace osprey {
namespace {

constexpr std::array<PickModeInfo, 18> kPickModes{{
    {PickMode::Atom, Command::HandleAtom},
    {PickMode::Bond, Command::HandleBond, 2},
    {PickMode::AtomLabel, Command::HandleAtomLabel},
    {PickMode::Distance, Command::HandleDistance, 2},
    {PickMode::Angle, Command::HandleAngle, 3},
    {PickMode::Dihedral, Command::HandleDihedral, 4},
    {PickMode::Charge1, Command::HandleCharge1},
    {PickMode::Charge2, Command::HandleCharge2},
    {PickMode::Triangle, Command::HandleTriangle, 3},
    {PickMode::MagMom1, Command::HandleMagMom1},
    {PickMode::MagMom2, Command::HandleMagMom2},
    {PickMode::SetAtomLabel, Command::SetAtomLabel},
    {PickMode::TrackAtom, Command::HandleTrackAtom},
    {PickMode::ScaleAtomColour, Command::HandleScaleAtomColour},
    {PickMode::ColourAtom, Command::HandleColourAtom},
    {PickMode::MomentArrow, Command::HandleMagMomArrow},
    {PickMode::Plane, Command::HandlePlane, 4},
    {PickMode::Text, Command::HandleText},
}};

struct FlagCommands {
  AtomFlag flag;
  PickMode toggle;
  Command hideAll = Command::None;
  Command showAll = Command::None;
};

constexpr std::array<FlagCommands, 6> kFlagCommands{{
    {AtomFlag::Label, PickMode::AtomLabel, Command::HideAllLabels, Command::ShowAllLabels},
    {AtomFlag::Charge1, PickMode::Charge1, Command::HideAllCharges1, Command::ShowAllCharges1},
    {AtomFlag::Charge2, PickMode::Charge2, Command::HideAllCharges2, Command::ShowAllCharges2},
    {AtomFlag::Magmom1, PickMode::MagMom1, Command::HideAllMagMoms1, Command::ShowAllMagMoms1},
    {AtomFlag::Magmom2, PickMode::MagMom2, Command::HideAllMagMoms2, Command::ShowAllMagMoms2},
    {AtomFlag::MomentArrow, PickMode::MomentArrow},
}};

void SetPickedAtoms(OspreyMolecule& document, std::vector<AtomRef> picks) {
  picks.resize(document.pickedAtoms.size());
  std::ranges::copy(picks, document.pickedAtoms.begin());
}

void ActOnAtom(OspreyMolecule& document, const AtomRef& pick, PickMode mode, const PickSettings& settings) {
  molData& record = document.records[pick.record];
  // To be called once, when nothing can be cancelled any more.
  const auto edit = [&]() -> AtomRecord& {
    document.PushAtomUndo(pick);
    return *document.FindAtom(pick);
  };
  const AtomRecord atom = document.FindAtom(pick)->CopyFrame(record.Frame());

  if (const auto row = std::ranges::find(kFlagCommands, mode, &FlagCommands::toggle); row != kFlagCommands.end()) {
    SwitchInEveryStep(record, edit(), row->flag, !atom.HasFrameFlags(row->flag, 0));
  } else if (mode == PickMode::Atom) {
    ApplyAtomAction(record, edit(), settings.selectionAction);
  } else if (mode == PickMode::TrackAtom) {
    edit().tracked = !atom.tracked;
  } else if (mode == PickMode::ScaleAtomColour) {
    edit().colourScaled = !atom.colourScaled;
  } else if (mode == PickMode::ColourAtom) {
    const std::optional<Colour>& now = atom.Extras().colour;
    const std::optional<Colour> colour = now ? std::nullopt : settings.askColour(AtomColour(record, atom));
    if (colour != now) {
      AtomRecord& coloured = edit();
      coloured.MutableExtras().colour = colour;
      coloured.TidyExtras();
    }
  } else if (const auto label =
                 settings.askLabel(atom.label.empty() ? std::string{ElementSymbol(atom.element)} : atom.label)) {
    AtomRecord& labelled = edit();
    labelled.label = *label;
    SwitchInEveryStep(record, labelled, AtomFlag::Label, true);
  }
}

void ActOnAtoms(OspreyMolecule& document, const std::vector<AtomRef>& picks, PickMode mode,
                const PickSettings& settings) {
  molData& record = document.records[picks[0].record];
  const auto id = [&](int place) { return picks[place].id; };
  document.PushMeasureUndo(picks[0].record);
  switch (mode) {
    case PickMode::Bond: return ToggleBond(record, {id(0), id(1)});
    case PickMode::Distance: return ToggleDistanceMark(record, {id(0), id(1)});
    case PickMode::Angle: return ToggleAngleMark(record, {id(0), id(1), id(2)});
    case PickMode::Dihedral: return ToggleDihedralMark(record, {id(0), id(1), id(2), id(3)});
    case PickMode::Triangle: return TogglePickedTriangle(record, {id(0), id(1), id(2)}, settings.faceColour);
    default: return TogglePickedPlane(record, {id(0), id(1), id(2), id(3)}, settings.faceColour);
  }
}

// The picks are the origin and then the ends of the three axes.
void AdvanceCellDefinition(OspreyMolecule& document, const std::vector<AtomRef>& picks, PickMode& mode) {
  const int index = picks[0].record;
  std::vector<Vector3> points;
  for (auto pick = picks.rbegin(); pick != picks.rend(); ++pick)
    points.push_back(ShownPosition(document.records[index], pick->id));

  document.overlayBonds.clear();
  if (points.size() < 4) {
    for (std::size_t n = 1; n < points.size(); ++n) document.overlayBonds.push_back({points[0], points[n]});
    ShowMessage(std::string{"Select the atom to define the new "} + "XYZ"[points.size() - 1] + "-Axis");
    return;
  }
  mode = PickMode::None;
  ClearPickedAtoms(document);
  const Matrix3 axes{points[1] - points[0], points[2] - points[0], points[3] - points[0]};
  document.Change([&](molData& record) { RedefineCell(record, points[0], axes); }, index);
  ShowMessage("The New Coordinatesystem was accepted!");
}

}  // namespace

std::span<const PickModeInfo> PickModeTable() { return kPickModes; }

std::vector<AtomRef> PickedAtoms(const OspreyMolecule& document) {
  std::vector<AtomRef> picks;
  std::ranges::copy_if(document.pickedAtoms, std::back_inserter(picks),
                       [&](const AtomRef& pick) { return document.FindAtom(pick) != nullptr; });
  return picks;
}

void ClearPickedAtoms(OspreyMolecule& document) {
  document.pickedAtoms = {};
  document.overlayBonds.clear();
  if (!document.selectionMode) return;
  for (molData& record : document.records) {
    for (AtomRecord& atom : record.atoms) atom.picked = false;
  }
}

void OnAtomPick(OspreyMolecule& document, const AtomRef& atom) {
  std::vector<AtomRef> picks = PickedAtoms(document);
  if (std::erase(picks, atom) == 0) picks.insert(picks.begin(), atom);
  SetPickedAtoms(document, std::move(picks));
  if (AtomRecord* picked = document.FindAtom(atom); picked && document.selectionMode) picked->picked = !picked->picked;
}

void OnFacePick(OspreyMolecule& document, const Hit& hit) {
  const molData& record = document.records.at(hit.record);
  FaceRef face{hit.record, {}};
  const auto take = [&](const auto& faces) {
    const auto& vertices = faces.at(hit.target.index).vertices;
    face.corners.assign(vertices.begin(), vertices.end());
  };
  if (hit.target.kind == PickTarget::Kind::Triangle) take(record.triangles);
  if (hit.target.kind == PickTarget::Kind::Quad) take(record.quads);
  if (hit.target.kind == PickTarget::Kind::PlaneFace) take(record.planeFaces);
  if (face.corners.empty() || document.atomPickOnly) return;

  std::vector<FaceRef>& picks = document.pickedFaces;
  std::erase_if(picks, [&](const FaceRef& pick) { return !NormalOf(document, pick); });
  if (std::erase(picks, face) == 0) picks.push_back(std::move(face));
  if (picks.size() > 2) picks.erase(picks.begin());
}

void BeginPickMode(OspreyMolecule& document, PickMode mode) {
  ClearPickedAtoms(document);
  DisplayState& display = document.Current().display;
  display.showDistance |= mode == PickMode::Distance;
  display.showAngle |= mode == PickMode::Angle;
  display.showDihedral |= mode == PickMode::Dihedral;
}

void OnAtomPicked(OspreyMolecule& document, PickMode& mode, const PickSettings& settings) {
  std::vector<AtomRef> picks = PickedAtoms(document);
  if (picks.empty() || mode == PickMode::None || mode == PickMode::Text) return;
  const std::size_t needed =
      mode == PickMode::DefineCell ? 4 : std::ranges::find(kPickModes, mode, &PickModeInfo::mode)->atomCount;
  picks.resize(std::min(picks.size(), needed));
  if (std::ranges::any_of(picks, [&](const AtomRef& pick) { return pick.record != picks[0].record; })) {
    ClearPickedAtoms(document);
    throw Error{"These atoms belong to structures that are not merged yet."};
  }
  if (mode == PickMode::DefineCell) return AdvanceCellDefinition(document, picks, mode);
  if (picks.size() < needed) return;

  ClearPickedAtoms(document);
  if (needed == 1) return ActOnAtom(document, picks[0], mode, settings);
  ActOnAtoms(document, picks, mode, settings);
}

std::vector<Command> GoodiesCommands() {
  std::vector commands{Command::ShowAllAtoms, Command::ResetAtomPositions, Command::RemoveAllTrackedAtoms,
                       Command::RemoveAllColourScaledAtoms};
  for (const FlagCommands& row : kFlagCommands) commands.insert(commands.end(), {row.hideAll, row.showAll});
  std::erase(commands, Command::None);
  return commands;
}

void OnGoodies(molData& record, Command command) {
  for (AtomRecord& atom : record.atoms) {
    for (const FlagCommands& row : kFlagCommands) {
      if (command == row.hideAll || command == row.showAll)
        SwitchInEveryStep(record, atom, row.flag, command == row.showAll);
    }
    // An atom outside the displayed cells was not hidden by the user.
    if (command == Command::ShowAllAtoms && !atom.HasFrameFlags(AtomFlag::OutOfRange, record.Frame())) {
      atom.AddFrameFlags(AtomFlag::Shown, record.Frame());
    }
    if (command == Command::ResetAtomPositions) atom.ResetExtra(&AtomExtras::displacement);
    if (command == Command::RemoveAllTrackedAtoms) atom.tracked = false;
    if (command == Command::RemoveAllColourScaledAtoms) atom.colourScaled = false;
  }
}

}  // namespace osprey
