#include "document/undo_record.h"

#include "base/scoped_value.h"

namespace osprey {
namespace {

std::array<AtomId, 2> AtomsOf(const BondRecord& bond) { return {bond.atom1, bond.atom2}; }
const auto& AtomsOf(const auto& item) { return item.atoms; }

// Atoms made since the entry was pushed, by a rebuild for instance, keep what joins them now.
template <class Item>
void RestoreList(std::vector<Item>& list, std::vector<Item> saved, AtomId newestAtom, const AtomList& atoms) {
  const auto isGone = [&](AtomId id) { return id != AtomId::None && !atoms.Find(id); };
  const auto isNew = [&](AtomId id) { return id > newestAtom; };
  std::erase_if(saved, [&](const Item& item) { return std::ranges::any_of(AtomsOf(item), isGone); });
  for (const Item& item : list) {
    if (std::ranges::any_of(AtomsOf(item), isNew)) saved.push_back(item);
  }
  list = std::move(saved);
}

void RestoreState(SavedConnections saved, molData& record) {
  const auto restore = [&](auto& list, auto& savedList) {
    RestoreList(list, std::move(savedList), saved.newestAtom, record.atoms);
  };
  if (saved.frame < record.NumberOfSteps()) {
    restore(record.steps[saved.frame].bonds, saved.bonds);
    record.steps[saved.frame].bondsSetByHand = saved.bondsSetByHand;
  }
  restore(record.distanceMarks, saved.distanceMarks);
  restore(record.angleMarks, saved.angleMarks);
  restore(record.dihedralMarks, saved.dihedralMarks);
  restore(record.triangles, saved.triangles);
  restore(record.quads, saved.quads);
}

void RestoreState(std::vector<AtomRecord> saved, molData& record) {
  for (AtomRecord& earlier : saved) {
    AtomRecord* atom = record.atoms.Find(earlier.id);
    if (!atom) continue;
    // Renumbering and playing a vibration push no entry, so what they did to the atom stays.
    earlier.number = atom->number;
    earlier.parentNumber = atom->parentNumber;
    earlier.partner = atom->partner;
    if (atom->HasExtras() || earlier.HasExtras()) {
      earlier.MutableExtras().animationPositions = std::move(atom->MutableExtras().animationPositions);
      earlier.MutableExtras().vibrationArrow = atom->Extras().vibrationArrow;
      earlier.TidyExtras();
    }
    *atom = std::move(earlier);
  }
}

void RestoreState(std::unique_ptr<molData> saved, molData& record) {
  const bool showedCell = saved->display.showCell;
  const Extent extent = saved->view.extent;
  saved->display = record.display;
  saved->view = record.view;
  saved->view.extent = extent;
  if (saved->cell.has_value() != record.cell.has_value()) saved->display.showCell = showedCell;
  saved->elements = record.elements;
  saved->properties = std::move(record.properties);
  saved->surfacePages = std::move(record.surfacePages);

  DataKind kind = saved->source.dataKind;
  kind.Set(Kind::Property, record.Is(Kind::Property));
  saved->source = std::move(record.source);
  saved->source.dataKind = kind;
  record = std::move(*saved);
}

}  // namespace

SavedConnections SaveConnections(const molData& record) {
  SavedConnections saved{.frame = record.Frame(),
                         .bonds = record.CurrentStep().bonds,
                         .bondsSetByHand = record.CurrentStep().bondsSetByHand,
                         .distanceMarks = record.distanceMarks,
                         .angleMarks = record.angleMarks,
                         .dihedralMarks = record.dihedralMarks,
                         .triangles = record.triangles,
                         .quads = record.quads};
  for (const AtomRecord& atom : record.atoms) saved.newestAtom = std::max(saved.newestAtom, atom.id);
  return saved;
}

std::vector<AtomRecord> SaveAtoms(const molData& record, std::span<const AtomId> atoms) {
  std::vector<AtomRecord> saved;
  for (const AtomId id : atoms) {
    if (const AtomRecord* atom = record.atoms.Find(id)) saved.push_back(*atom);
  }
  return saved;
}

std::unique_ptr<molData> SaveRecord(molData& record) {
  const ScopedValue withoutCurves{record.properties, {}};
  const ScopedValue withoutGrids{record.surfacePages, {}};
  return std::make_unique<molData>(record);
}

void Restore(UndoRecord entry, molData& record) {
  std::visit([&](auto& before) { RestoreState(std::move(before), record); }, entry.before);
}

}  // namespace osprey
