#include "model/mol_data.h"

#include <algorithm>

namespace osprey {
namespace {

void PurgeReferences(molData& record) {
  const auto gone = [&](AtomId id) { return id != AtomId::None && !record.atoms.Find(id); };
  const auto lacksEnd = [&](const BondRecord& bond) { return gone(bond.atom1) || gone(bond.atom2); };
  const auto lacksAtom = [&](const auto& item) { return std::ranges::any_of(item.atoms, gone); };

  for (StepData& step : record.steps) std::erase_if(step.bonds, lacksEnd);
  std::erase_if(record.distanceMarks, lacksEnd);
  std::erase_if(record.angleMarks, lacksAtom);
  std::erase_if(record.dihedralMarks, lacksAtom);
  std::erase_if(record.triangles, lacksAtom);
  std::erase_if(record.quads, lacksAtom);
  std::erase_if(record.planeFaces, lacksAtom);
  // Later lines are measured from earlier ones, so a Z-matrix without one of its atoms describes nothing.
  std::erase_if(record.zMatrices,
                [&](const ZMatrix& lines) { return std::ranges::any_of(lines, gone, &ZMatrixLine::atom); });
  if (record.currentZMatrix >= std::ssize(record.zMatrices)) record.currentZMatrix = 0;
  for (AtomRecord& atom : record.atoms) {
    if (gone(atom.partner)) atom.partner = AtomId::None;
  }
}

}  // namespace

bool molData::HasVibrations() const {
  return std::ranges::any_of(vibrations, [](const VibrationSet& set) { return !set.modes.empty(); });
}

StepData& molData::CurrentStep() {
  if (NumberOfSteps() < stepCount) steps.resize(stepCount);
  return steps.at(Frame());
}

const StepData& molData::CurrentStep() const {
  static const StepData kNoStep;
  return Frame() < NumberOfSteps() ? steps.at(Frame()) : kNoStep;
}

StepData& molData::AddStep() {
  steps.emplace_back();
  stepCount = NumberOfSteps();
  return steps.back();
}

void molData::SelectStep(int number) {
  const int frame = std::clamp(number, 1, std::max(NumberOfSteps(), 1)) - 1;
  cell = CellOfFrame(frame);
  stepCount = frame + 1;
}

void molData::TruncateSteps(int count) {
  if (count < NumberOfSteps()) steps.resize(count);
  for (AtomRecord& atom : atoms) atom.TruncateFrames(count);
  SelectStep(stepCount);
}

std::optional<CellRecord> molData::CellOfFrame(int frame) const {
  if (frame < 0 || frame >= NumberOfSteps() || !steps[frame].lattice) return cell;
  CellRecord own = cell.value_or(CellRecord{});
  if (own.Vectors() != *steps[frame].lattice) own.SetVectors(*steps[frame].lattice);
  return own;
}

const ZMatrix* molData::CurrentZMatrix() const {
  const bool exists = currentZMatrix >= 0 && currentZMatrix < std::ssize(zMatrices);
  return exists && !zMatrices[currentZMatrix].empty() ? &zMatrices[currentZMatrix] : nullptr;
}

AtomRecord& molData::AddAtom(AtomRecord atom) {
  atom.SetNumber(atom.number > 0 ? atom.number : atoms.size() + 1);
  return atoms.Add(std::move(atom));
}

AtomRecord& molData::AddAtom(int element, const Vector3& position) {
  AtomRecord atom{element};
  atom.SetPosition(Frame(), position);
  CurrentStep();
  return AddAtom(std::move(atom));
}

void molData::RemoveAtom(AtomId id) {
  RemoveAtoms([id](const AtomRecord& atom) { return atom.id == id; });
}

void molData::RemoveAtoms(const std::function<bool(const AtomRecord&)>& doomed) {
  atoms.RemoveIf(doomed);
  PurgeReferences(*this);
}

void molData::ReplaceAtoms(std::vector<AtomRecord> newAtoms) {
  RemoveAtoms([](const AtomRecord&) { return true; });
  for (AtomRecord& atom : newAtoms) {
    atom.partner = AtomId::None;
    AddAtom(std::move(atom));
  }
}

void molData::ReorderAtoms(const std::vector<int>& order) { atoms.Reorder(order); }

}  // namespace osprey
