#include "workspace/structure_commands.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "base/text.h"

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

namespace {

// The frame shown, or else the last one that has the values.
std::optional<int> FrameWithValues(const molData& record, AtomValue kind) {
  const auto has = [&](int frame) {
    return std::ranges::any_of(record.atoms, [&](const AtomRecord& atom) {
      return !atom.isLatticeImage && atom.HasFrameFlags(FlagOfValue(kind), frame);
    });
  };
  if (record.Frame() >= 0 && has(record.Frame())) return record.Frame();
  for (int frame = std::max(record.NumberOfSteps(), record.Frame() + 1) - 1; frame >= 0; --frame) {
    if (has(frame)) return frame;
  }
  return std::nullopt;
}

std::string ChargeSummary(const molData& record, AtomValue kind) {
  const std::optional<int> frame = FrameWithValues(record, kind);
  if (!frame) return {};
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  double sum = 0;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.isLatticeImage || !atom.HasFrameFlags(FlagOfValue(kind), *frame)) continue;
    const double value = atom.GetValue(kind, *frame);
    low = std::min(low, value);
    high = std::max(high, value);
    sum += value;
  }
  return Sprintf(": %.4f to %.4f, sum %.4f", low, high, sum);
}

}  // namespace

std::string MoleculeInfoText(const molData& record) {
  const ValueInfo& values = record.values;
  const bool hasStep = !record.steps.empty();
  std::string_view info = record.source.infoText;
  if (info.ends_with('\n')) info.remove_suffix(1);
  std::string text;
  if (info.empty()) return text;
  for (const std::string_view line : Split(info, '\n')) {
    text += line;
    // A step that the file gives no energy says so, rather than 0.
    const auto energy = [](const std::optional<double>& value) {
      return " = " + (value ? Sprintf("%.6f", *value) : std::string{"n.a."});
    };
    if (hasStep && values.hasEnergy1 && line == values.energy1Name) {
      text += energy(record.CurrentStep().energy1);
    } else if (hasStep && values.hasEnergy2 && line == values.energy2Name) {
      text += energy(record.CurrentStep().energy2);
    } else if (values.hasCharge1 && line == values.charge1Name) {
      text += ChargeSummary(record, AtomValue::Charge1);
    } else if (values.hasCharge2 && line == values.charge2Name) {
      text += ChargeSummary(record, AtomValue::Charge2);
    }
    text += '\n';
  }
  return text;
}

}  // namespace osprey
