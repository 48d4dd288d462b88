// The ways to a new document that read no file: from a record, from nothing, and from another document.
#include "document/osprey_molecule.h"

namespace osprey {
namespace {

const LabelSwitches* SwitchesOfKind(const molData& record, const PreferenceSet& preferences) {
  if (record.Is(Kind::Property) || record.Is(Kind::Crystal)) return &preferences.crystal;
  if (record.Is(Kind::Molecule)) return &preferences.molecule;
  return record.Is(Kind::Dynamics) ? &preferences.mdsim : nullptr;
}

void CopySwitches(const LabelSwitches& from, DisplayState& to) {
  to.showSymbols = from.symbol;
  to.showCSymbols = from.csymbol;
  to.showNumbers = from.number;
  to.showDistance = from.distance;
  to.showAngle = from.angle;
  to.showDihedral = from.dihedral;
  to.showCharge1 = from.charge1;
  to.showCharge2 = from.charge2;
  to.showQuadrupol = from.quadrupol;
  to.showEnergy1 = from.energy1;
  to.showEnergy2 = from.energy2;
  to.ignoreH = from.ignoreh;
  to.hydrogenSym = from.hydrogensym;
  to.hydrogenNumber = from.hydrogennumber;
  to.noBonds = from.nobonds;
  to.colourBonds = from.colbonds;
  to.showKey = from.showkey;
  to.showXAtom = to.showXAtom || from.xatom;
  to.showXCube = from.catom;
  to.firstAtomOrder = from.aorder;
  to.labelLines = from.labellines;
  to.dontHideLabel = from.donthidelabel;
  to.relocateLabel = from.relocatelabel;
  to.staticSize = from.staticsize;
  to.labelUnits = from.labelunits;
}

std::vector<AtomRecord> AtomsToCopy(const molData& record, bool allSteps) {
  std::vector<AtomRecord> atoms;
  for (const AtomRecord& atom : record.atoms) atoms.push_back(allSteps ? atom : atom.CopyFrame(record.Frame()));
  return atoms;
}

void KeepOnlyStepShown(molData& record) {
  record.ReplaceAtoms(AtomsToCopy(record, false));
  StepData step = record.CurrentStep();
  step.bondsSetByHand = false;
  record.steps = {std::move(step)};
  record.stepCount = 1;
  record.bondsFromFile = false;
}

// The current record's atoms are in `copy` already, with their ids, so that bonds and marks hold.
void GatherAtoms(const OspreyMolecule& source, bool allSteps, molData& copy) {
  std::vector<int> order(copy.atoms.size());
  std::iota(order.begin(), order.end(), 0);
  int nextFileIndex = copy.atoms.size();
  for (const AtomRecord& atom : copy.atoms) nextFileIndex = std::max(nextFileIndex, atom.fileIndex + 1);

  std::vector<int> earlier;
  for (int index = 0; index < std::ssize(source.records); ++index) {
    if (index == source.currentRecord) continue;
    for (AtomRecord& atom : AtomsToCopy(source.records[index], allSteps)) {
      atom.fileIndex = nextFileIndex++;  // beyond the reach of the current record's normal modes
      atom.parentNumber.reset();
      atom.partner = AtomId::None;
      (index < source.currentRecord ? earlier : order).push_back(copy.atoms.size());
      copy.AddAtom(std::move(atom));
    }
  }
  order.insert(order.begin(), earlier.begin(), earlier.end());
  copy.ReorderAtoms(order);
}

void NumberFromOne(molData& copy, const std::unordered_map<int, AtomId>& idOfOldNumber) {
  int number = 0;
  for (AtomRecord& atom : copy.atoms) {
    atom.number = ++number;
    atom.picked = false;
    if (!atom.parentNumber) continue;
    const auto parent = idOfOldNumber.find(*atom.parentNumber);
    const auto index = parent == idOfOldNumber.end() ? std::nullopt : copy.atoms.IndexOf(parent->second);
    atom.parentNumber = index ? std::optional{*index + 1} : std::nullopt;
  }
}

}  // namespace

void InitRecordFromPrefs(molData& record, const PreferenceSet& preferences) {
  record.elements = preferences.elements;
  record.display.fineSpheres = preferences.highres;
  record.display.bondColour = preferences.bondcolor;
  record.display.ghostBondColour = preferences.gbondcolor;
  record.display.displayStyle = static_cast<DrawStyle>(preferences.display_style);
  record.view.perspective = !preferences.projection;
  if (const LabelSwitches* switches = SwitchesOfKind(record, preferences)) {
    CopySwitches(*switches, record.display);
    record.view.zoom = switches->zoom;
  }
}

std::unique_ptr<OspreyMolecule> MakeDocument(molData record, const PreferenceSet& preferences) {
  InitRecordFromPrefs(record, preferences);
  auto document = std::make_unique<OspreyMolecule>(std::move(record));
  if (const LabelSwitches* switches = SwitchesOfKind(document->Current(), preferences)) {
    document->initialOrientation = switches->orientation;
    document->atomKeyPosition = switches->keypos;
  }
  document->SetInitialOrientation();
  return document;
}

std::unique_ptr<OspreyMolecule> NewMolecule(const PreferenceSet& preferences) {
  molData record;
  record.source = {.title = "New", .infoText = "New\n", .formatCode = Format::New, .dataKind = Kind::Molecule};
  auto document = MakeDocument(std::move(record), preferences);
  document->Current().view.zoom = 1;
  return document;
}

std::unique_ptr<OspreyMolecule> OspreyMoleculeCopy(const OspreyMolecule& source, const CopyOptions& options) {
  auto document = std::make_unique<OspreyMolecule>(source.Current());
  document->initialOrientation = source.initialOrientation;
  document->atomKeyPosition = source.atomKeyPosition;
  document->spinning = source.spinning;

  molData& copy = document->Current();
  copy.zMatrices.clear();
  copy.currentZMatrix = 0;
  copy.triangles.clear();
  copy.quads.clear();
  copy.planeFaces.clear();
  copy.symmetryDisplay = {};
  copy.properties.clear();
  copy.view.panX = copy.view.panY = 0;
  copy.view.viewDistance = ViewState{}.viewDistance;
  copy.view.extent = source.TotalExtent();
  if (!options.allSteps) KeepOnlyStepShown(copy);

  std::unordered_map<int, AtomId> idOfOldNumber;
  for (const AtomRecord& atom : copy.atoms) idOfOldNumber.emplace(atom.number, atom.id);
  GatherAtoms(source, options.allSteps, copy);
  if (options.visibleOnly) copy.RemoveAtoms([](const AtomRecord& atom) { return !atom.IsShown(0); });
  NumberFromOne(copy, idOfOldNumber);
  return document;
}

}  // namespace osprey
