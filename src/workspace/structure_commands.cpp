#include "workspace/structure_commands.h"

#include <utility>

#include "geometry/bonds.h"
#include "geometry/measure.h"
#include "geometry/outline.h"
#include "scene/camera.h"

namespace osprey {
namespace {

// Moves the atoms themselves to where the record's place among the others shows them.
void FixPlacement(molData& record) {
  const Placement placement = PlacementOf(record.view);
  for (AtomRecord& atom : record.atoms) {
    if (!atom.HasPosition(record.Frame())) continue;
    atom.SetPosition(record.Frame(), placement.Apply(ShownPosition(record, atom)));
    atom.ResetExtra(&AtomExtras::displacement);
  }
  record.vibration.shown = record.display.dontFlip = false;
  record.view.positionShift = record.view.crystalRotation = {};
}

}  // namespace

OspreyMolecule& AddEmptyStructure(Workspace& workspace, Kind kind) {
  std::unique_ptr<OspreyMolecule> document = NewMolecule(workspace.preferences());
  if (kind != Kind::Crystal) return workspace.Add(std::move(document), "New Molecule");
  molData record;
  record.source = document->Current().source;
  record.source.dataKind = kind;
  return workspace.Add(MakeDocument(std::move(record), workspace.preferences()), "New Crystal");
}

bool BuilderCanUse(const molData& record, Command builder, bool hasZMatrixWindow) {
  const bool molecule = record.source.dataKind == DataKind{Kind::Molecule};
  const bool hasLines = record.CurrentZMatrix() != nullptr;
  const bool buildable = !record.zMatrices.empty() && (molecule || hasLines);
  if (builder == Command::NewMolecule) return molecule && (hasZMatrixWindow || hasLines);
  return buildable && (hasZMatrixWindow || (builder == Command::NewZMatrix && hasLines));
}

OspreyMolecule& NewStructureFrom(Workspace& workspace, const OspreyMolecule& source, std::string label,
                                 const CopyOptions& options) {
  return workspace.Add(OspreyMoleculeCopy(source, options), std::move(label), Workspace::Show::No);
}

void AppendFirstRecord(OspreyMolecule& target, const OspreyMolecule& source) {
  const int current = target.currentRecord;
  target.AddRecord(source.records.front());
  target.currentRecord = current;
}

OspreyMolecule& MergeCoordSys(Workspace& workspace, const OspreyMolecule& document) {
  OspreyMolecule placed;
  placed.records = document.records;
  placed.currentRecord = document.currentRecord;
  for (molData& record : placed.records) FixPlacement(record);

  OspreyMolecule& merged =
      NewStructureFrom(workspace, placed, "MergedMolecule", {.visibleOnly = true, .allSteps = false});
  BuildBonds(merged.Current());
  ComputeStructureExtent(merged.Current());
  workspace.SelectStructure(workspace.Count() - 1);
  return merged;
}

}  // namespace osprey
