#include "document/osprey_molecule.h"

#include "base/error.h"
#include "base/trackball.h"
#include "geometry/outline.h"

namespace osprey {

OspreyMolecule::OspreyMolecule(molData record) { AddRecord(std::move(record)); }

molData& OspreyMolecule::AddRecord(molData record) {
  records.push_back(std::move(record));
  currentRecord = static_cast<int>(records.size()) - 1;
  return records.back();
}

void OspreyMolecule::RemoveRecord(int index) {
  if (records.size() < 2 || index < 0 || index >= std::ssize(records)) throw Error{"This record cannot be removed."};
  records.erase(records.begin() + index);
  if (currentRecord > 0 && currentRecord >= index) --currentRecord;
  pickedFaces.clear();
  std::erase_if(undoList_, [&](const UndoRecord& entry) { return entry.record == index; });
  for (UndoRecord& entry : undoList_) entry.record -= entry.record > index;
  for (AtomRef& pick : pickedAtoms) {
    if (pick.record == index) pick = {};
    pick.record -= pick.record > index;
  }
}

AtomRecord* OspreyMolecule::FindAtom(const AtomRef& atom) {
  return const_cast<AtomRecord*>(std::as_const(*this).FindAtom(atom));
}

const AtomRecord* OspreyMolecule::FindAtom(const AtomRef& atom) const {
  return atom.record >= 0 && atom.record < std::ssize(records) ? records[atom.record].atoms.Find(atom.id) : nullptr;
}

Extent OspreyMolecule::TotalExtent() const {
  std::optional<Extent> total;
  for (const molData& record : records) {
    const Extent& own = record.view.extent;
    if (own.Size() != Vector3{}) total = total ? Union(*total, own) : own;
  }
  return total.value_or(Extent{});
}

void OspreyMolecule::SetInitialOrientation() {
  constexpr double kQuarterTurn = 1.02;  // as a drag on the trackball
  ViewState& view = Current().view;
  view.rotation = view.savedRotation.value_or(TrackballRotation(0, 0, initialOrientation == Axis::X ? -kQuarterTurn : 0,
                                                                initialOrientation == Axis::Y ? kQuarterTurn : 0));
}

void OspreyMolecule::CopyRecordSettings(int from, int to) {
  records.at(to).display.fineSpheres = records.at(from).display.fineSpheres;
  records.at(to).elements = records.at(from).elements;
}

void OspreyMolecule::SetColourScaleRange(double low, double high) {
  colourScaleMin = std::min(low, high);
  colourScaleMax = low == high ? high + 0.01 : std::max(low, high);
}

int OspreyMolecule::ColourScaleIndex(double value) const {
  const double fraction = (value - colourScaleMin) / (colourScaleMax - colourScaleMin);
  return fraction > 0 ? static_cast<int>(std::min(fraction, 1.0) * 255) : 0;
}

bool OspreyMolecule::IsSpeciesShown(int position) const {
  return position < 0 || position >= std::ssize(speciesShown_) || speciesShown_[position];
}

void OspreyMolecule::SetSpeciesShown(int position, bool shown) {
  if (position >= std::ssize(speciesShown_)) speciesShown_.resize(position + 1, true);
  speciesShown_.at(position) = shown;
}

void OspreyMolecule::PushMeasureUndo(std::optional<int> record) {
  const int index = record.value_or(currentRecord);
  undoList_.push_back({index, SaveConnections(records.at(index))});
}

void OspreyMolecule::PushAtomUndo(std::span<const AtomId> atoms, std::optional<int> record) {
  const int index = record.value_or(currentRecord);
  undoList_.push_back({index, SaveAtoms(records.at(index), atoms)});
}

void OspreyMolecule::PushUndoRecord(std::optional<int> record) {
  const int index = record.value_or(currentRecord);
  undoList_.push_back({index, SaveRecord(records.at(index))});
}

void OspreyMolecule::Change(const std::function<void(molData&)>& change, std::optional<int> record) {
  const int entriesBefore = UndoCount();
  PushUndoRecord(record);
  try {
    change(records[undoList_.back().record]);
  } catch (...) {
    while (UndoCount() > entriesBefore) UndoLastAction();
    throw;
  }
}

void OspreyMolecule::UndoLastAction() {
  if (!CanUndo()) return;
  UndoRecord entry = std::move(undoList_.back());
  undoList_.pop_back();
  molData& record = records.at(entry.record);
  Restore(std::move(entry), record);
}

}  // namespace osprey
