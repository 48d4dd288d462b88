#include "workspace/menu_state.h"

#include <map>
#include <set>

#include "base/text.h"
#include "base/version.h"
#include "document/osprey_molecule.h"
#include "spacegroup/space_group_table.h"
#include "workspace/menu_table.h"

namespace osprey {
namespace {

using enum Command;

// PovRay Movie has no action yet, so it stays grey rather than do nothing.
const std::set<Command> kNeverEnabled{
    Copy,         LoadLmtoFatBand, LoadLmto64FatBand, LoadXRay,       LoadNeutron,       ShowDipole, ShowQuadrupole,
    TakeUnitCell, EsffCalculation, EhtCalculation,    ExportGamessUk, ExportMacMolecule, Nmr,        PovRayMovie};

// So are the items of Load Props.
const std::set<Command> kEnabledWithoutStructure{None,
                                                 Open,
                                                 LoadScript,
                                                 LoadGom,
                                                 OpenInteractive,
                                                 LoadPropsMenu,
                                                 Quit,
                                                 Preferences,
                                                 AtomPreferences,
                                                 StyleHidden,
                                                 StyleLines,
                                                 StyleBallAndStick,
                                                 StyleModifiedBallAndStick,
                                                 StyleSpacefill,
                                                 RealAtom,
                                                 EllipsoidsMenu,
                                                 EllipsoidsSimple,
                                                 EllipsoidsNormal,
                                                 EllipsoidsEnhanced,
                                                 EllipsoidsFancy,
                                                 DisplayOptionsMenu,
                                                 LabelStyleMenu,
                                                 ViewingMenu,
                                                 BackgroundColour,
                                                 NewZMatrix,
                                                 NewModel,
                                                 NewMolecule,
                                                 NewCrystal,
                                                 PropertyWindow};

void CollectParents(const std::vector<MenuItem>& items, Command parent, std::map<Command, Command>& parents) {
  for (const MenuItem& item : items) {
    const bool ownId = item.command != None && item.command != parent;
    if (ownId) parents.emplace(item.command, parent);
    CollectParents(item.items, ownId ? item.command : parent, parents);
  }
}

// The nearest submenu of the menu bar that holds the item and has an id.
Command ParentOf(Command command) {
  static const std::map<Command, Command> kParents = [] {
    std::map<Command, Command> parents;
    CollectParents(MenuBarTable(), None, parents);
    return parents;
  }();
  const auto found = kParents.find(command);
  return found == kParents.end() ? None : found->second;
}

std::optional<bool> AllowedByData(const molData& record, Command command) {
  const ValueInfo& values = record.values;
  switch (command) {
    case ShowCharge1:
    case HideAllCharges1:
    case ShowAllCharges1:
    case HandleCharge1: return values.hasCharge1;
    case ShowCharge2:
    case HideAllCharges2:
    case ShowAllCharges2:
    case HandleCharge2: return values.hasCharge2;
    case ShowMagMom1:
    case HideAllMagMoms1:
    case ShowAllMagMoms1: return values.hasMagmom1;
    case ShowMagMom2:
    case HideAllMagMoms2:
    case ShowAllMagMoms2:
    case MagMomScale: return values.hasMagmom2;
    case ShowEnergy1: return values.hasEnergy1;
    case ShowEnergy2: return values.hasEnergy2;
    case ShowTemperature:
      return std::ranges::any_of(record.steps, [](const StepData& step) { return step.temperature.has_value(); });
    case ShowCell: return record.cell.has_value();
    case ShowDistances:
    case HandleDistance: return record.atoms.size() > 1;
    case ShowAngles:
    case HandleAngle: return record.atoms.size() > 2;
    case ShowDihedrals:
    case HandleDihedral: return record.atoms.size() > 3;
    case TrajectoryMenu: return record.HasSteps();
    case VibrationMenu: return record.HasVibrations();
    case OrbitalsMenu: return !record.orbitalSets.empty();
    case MovieMenu: return record.HasSteps() || record.HasVibrations();
    case Infrared: return values.hasInfraredIntensities;
    case UvVis: return !record.excitedStates.empty();
    case Phonon: return record.source.formatCode == Format::Vasp;
    default: return {};
  }
}

std::optional<bool> AllowedByKind(const Workspace& workspace, const molData& record, Command command) {
  const std::optional<Kind> kind = MainKind(record);
  const bool crystal = kind == Kind::Crystal;
  const bool periodic = crystal || kind == Kind::Dynamics;
  const bool onlyCurves = record.source.dataKind == DataKind{Kind::Property};
  switch (command) {
    case Mechanics:
    case Hueckel: return !onlyCurves && !record.atoms.empty();
    case Amorphize: return !onlyCurves;
    case ModuleDialog: return kind.has_value();
    case Command::ZMatrix: return kind && !crystal;
    case ShowCrystalSymbols:
    case LmtoModule:
    case ExportSchakal:
    case ExportVkl: return crystal;
    case SpectraMenu: return !crystal;
    case DiffractionMenu:
    case Planes:
    case ExportWien2k: return periodic;
    case CompareMolecules: return periodic && record.cell && workspace.Count() > 1;
    case BrillouinZone: return periodic && record.cell && GetReciprocalSpaceGroup(record.cell->setting.number) > 0;
    default: return {};
  }
}

bool AllowedByModes(const Workspace& workspace, const OspreyMolecule& document, Command command) {
  const WorkspaceModes& modes = workspace.modes;
  switch (command) {
    case Undo: return document.CanUndo();
    case MergeCoordSys: return document.coordSystemMoving;
    case MergeMolecules:
    case PreviousFile:
    case RereadFile:
    case NextFile:
    case SaveViewSettings: return workspace.Count() > 1;
    case OpenSecondWindow: return !modes.secondWindowShown;
    case CloseSecondWindow: return modes.secondWindowShown;
    case LinkMovement: return modes.secondWindowShown && !modes.linkMovement;
    case UnlinkMovement: return modes.secondWindowShown && modes.linkMovement;
    default: return true;
  }
}

std::optional<std::string> ValueLabel(bool present, const std::string& name, std::string_view accelerator = {}) {
  if (!present || name.empty()) return {};
  return ReplaceAll(name, "&", "&&") + std::string{accelerator};
}

std::string ModuleLabel(const molData* record) {
  const std::optional<Kind> kind = record ? MainKind(*record) : std::nullopt;
  if (!kind) return "Module";
  return kind == Kind::Molecule  ? "QC-&Module\tCtrl-M"
         : kind == Kind::Crystal ? "Crystal-&Module\tCtrl-M"
                                 : "MD-&Module\tCtrl-M";
}

}  // namespace

std::optional<Kind> MainKind(const molData& record) {
  for (const Kind kind : {Kind::Molecule, Kind::Crystal, Kind::Dynamics}) {
    if (record.Is(kind)) return kind;
  }
  return {};
}

bool MenuAllows(const Workspace& workspace, Command command) {
  if (kNeverEnabled.contains(command)) return false;
  const Command parent = ParentOf(command);
  if (kEnabledWithoutStructure.contains(command) || parent == LoadPropsMenu) return true;
  const OspreyMolecule* document = workspace.Current();
  if (!document || !MenuAllows(workspace, parent)) return false;
  if (const auto allowed = AllowedByData(document->Current(), command)) return *allowed;
  if (const auto allowed = AllowedByKind(workspace, document->Current(), command)) return *allowed;
  return AllowedByModes(workspace, *document, command);
}

std::optional<std::string> ChangedMenuLabel(const Workspace& workspace, Command command) {
  const molData* record = workspace.CurrentRecord();
  if (command == ModuleDialog) return ModuleLabel(record);
  if (!record) return {};
  const ValueInfo& values = record->values;
  switch (command) {
    case ShowCharge1: return ValueLabel(values.hasCharge1, values.charge1Name);
    case ShowCharge2: return ValueLabel(values.hasCharge2, values.charge2Name);
    case ShowEnergy1: return ValueLabel(values.hasEnergy1, values.energy1Name, "\tCtrl-9");
    case ShowEnergy2: return ValueLabel(values.hasEnergy2, values.energy2Name, "\tCtrl-0");
    case ShowDipole:
      if (record->dipole) return Sprintf("Dipole: %.2f D", record->dipole->Length());
      return {};
    case StyleModifiedBallAndStick:
      if (record->source.formatCode == Format::Vasp) return "RWIGS (if found)\tCtrl-3";
      return {};
    default: return {};
  }
}

std::string WindowTitle(const Workspace& workspace, ViewId view) {
  const OspreyMolecule* document = workspace.ShownIn(view);
  const bool second = view == ViewId::Second;
  if (!document) return second ? "wxOsprey2" : "wxOsprey Version " + ProgramVersionText();
  return (second ? "wxOsprey Second Window: " : "wxOsprey " + ProgramVersionText() + " ") +
         document->Current().source.title;
}

}  // namespace osprey
