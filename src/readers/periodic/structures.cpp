#include "readers/periodic/structures.h"

#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "spacegroup/space_group_table.h"

namespace osprey {
namespace {

constexpr double kSymmetryTolerance = 1e-3;  // angstrom

bool AreClose(const Matrix3& a, const Matrix3& b, double tolerance) {
  return std::ranges::all_of((a - b).rows, [&](const Vector3& row) { return row.Length() <= tolerance; });
}

bool IsSameGeometry(const Snapshot& a, const Snapshot& b, double tolerance) {
  const auto isSame = [&](const AtomSite& p, const AtomSite& q) {
    return p.element == q.element && p.position.DistanceTo(q.position) <= tolerance;
  };
  return std::ranges::equal(a.sites, b.sites, isSame) &&
         AreClose(a.lattice.value_or(Matrix3{}), b.lattice.value_or(Matrix3{}), tolerance);
}

void SetEnergy(molData& record, const std::optional<double>& energy) {
  if (!energy) return;
  record.CurrentStep().energy1 = *energy;
  record.values.hasEnergy1 = true;
  record.values.energy1Name = "E(Hartree)";
}

// The first site of each orbit; nothing unless every operation maps the cell and its atoms onto themselves.
std::optional<std::vector<AtomRecord>> AsymmetricUnit(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                                                      const std::vector<SymOp>& operations) {
  for (const SymOp& operation : operations) {
    const Matrix3 rotation = CartesianRotation(cell, operation);
    if (!AreClose(rotation * rotation.Transposed(), Matrix3::Identity(), 1e-4)) return std::nullopt;
  }
  NeighbourGrid grid{kSymmetryTolerance, cell.Vectors()};
  for (const AtomRecord& site : sites) grid.Add(cell.ToCartesian(site.GetPosition(0)));
  std::vector<AtomRecord> unit;
  std::vector<bool> isImage(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    if (isImage[i]) continue;
    for (const SymOp& operation : operations) {
      const auto image = grid.FindNearest(cell.ToCartesian(operation.Apply(sites[i].GetPosition(0))));
      if (!image || sites[image->index].element != sites[i].element) return std::nullopt;
      isImage[image->index] = true;
    }
    AtomRecord& site = unit.emplace_back(sites[i]);
    site.fileIndex = -1;
    site.SetNumber(static_cast<int>(unit.size()));
  }
  return unit;
}

}  // namespace

void AppendIfMoved(std::vector<Snapshot>& snapshots, Snapshot next, double tolerance) {
  if (snapshots.empty() || !IsSameGeometry(snapshots.back(), next, tolerance)) {
    snapshots.push_back(std::move(next));
  } else if (next.energy) {
    snapshots.back().energy = next.energy;
  }
}

void SetCrystal(ReaderContext& context, const CellRecord& cell, std::span<const AtomSite> sites) {
  context.SetCell(cell);
  for (const AtomSite& site : sites) context.AddBaseAtom(site.element, cell.ToFractional(site.position));
}

void AddTrajectory(ReaderContext& context, std::span<const Snapshot> snapshots) {
  for (const Snapshot& snapshot : snapshots) {
    context.AddStep(snapshot.sites, snapshot.lattice);
    SetEnergy(context.record, snapshot.energy);
  }
  context.record.source.dataKind = context.record.cell ? Kind::Dynamics : Kind::Molecule;
}

void AddSnapshots(ReaderContext& context, std::span<const Snapshot> snapshots) {
  if (snapshots.size() != 1 || !snapshots[0].lattice) return AddTrajectory(context, snapshots);
  SetCrystal(context, CellRecord{*snapshots[0].lattice}, snapshots[0].sites);
  SetEnergy(context.record, snapshots[0].energy);
}

void AdoptSpaceGroup(ReaderContext& context, int number) {
  molData& record = context.record;
  if (number <= 1 || number > kSpaceGroupCount || !record.cell) return;
  std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  for (const SpaceGroupSetting& setting : AllSettings()) {
    if (setting.number != number || sites.empty()) continue;
    if (auto unit = AsymmetricUnit(sites, *record.cell, AllOperations(setting))) {
      sites = std::move(*unit);
      record.cell->setting = setting;
      return FinishCrystal(context);
    }
  }
  context.AddInfo(Sprintf("Spacegroup: %s (not applied)", GetSpaceGroupInfo(number).symbol));
}

CellConstants CompleteConstants(CellConstants free, const SpaceGroupSetting& setting) {
  if (HasRhombohedralAxes(setting)) return {free.a, free.a, free.a, free.alpha, free.alpha, free.alpha};
  const SpaceGroupInfo& group = GetSpaceGroupInfo(setting.number);
  if (group.freeAxisRatios < 2) free.b = free.a;
  if (group.freeAxisRatios < 1) free.c = free.a;
  if (group.freeAngles > 0) return free;
  return {free.a, free.b, free.c, group.defaultAlphaBeta, group.defaultAlphaBeta, group.defaultGamma};
}

int CountCellAtoms(const molData& record) {
  const auto atoms = FillCellBySymmetry(record.CurrentStep().baseAtoms, record.cell.value(), {.withRange = false});
  return static_cast<int>(atoms.size());
}

void FinishCrystal(ReaderContext& context) {
  molData& record = context.record;
  if (record.atoms.empty()) RebuildCrystal(record, context.preferences.open_molec_crys);
  context.AddInfo(Sprintf("%d Atoms found", std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage)));
  context.AddInfo(Sprintf("Spcgrp %s", GetSpaceGroupInfo(record.cell.value().setting.number).symbol));
}

int ElementOfNumber(ReaderContext& context, double atomicNumber) {
  // Atomic number 0 is a position without an atom by choice: a ghost, or an empty sphere.
  if (atomicNumber == kGhostElement) return kGhostElement;
  return context.ElementOf(Sprintf("%g", atomicNumber));
}

void SetMoment(molData& record, AtomRecord& atom, int frame, const Vector3& moment) {
  const bool isCollinear = moment.x == 0 && moment.y == 0;
  atom.SetValue(AtomValue::Magmom2, frame, isCollinear ? moment.z : moment.Length());
  atom.SetMomentArrow(frame, moment);
  record.values.hasMagmom2 = true;
}

void NoteStepsNotRead(ReaderContext& context, int steps) {
  if (steps <= 1) return;
  context.Note(Sprintf("The run has %d steps (a relaxation or dynamics), which are not read: the structure shown is "
                       "that of the input, without an energy.",
                       steps));
}

}  // namespace osprey
