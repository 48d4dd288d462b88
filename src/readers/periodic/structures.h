// From what the file of a periodic code lists to the record.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "readers/reader_context.h"

namespace osprey {

// One geometry of a run.
struct Snapshot {
  std::vector<AtomSite> sites;
  std::optional<Matrix3> lattice;  // none for a molecule
  std::optional<double> energy;    // hartree
};

// Appends `next`, unless it repeats the last one to within `tolerance` (angstrom); then only its energy counts.
void AppendIfMoved(std::vector<Snapshot>& snapshots, Snapshot next, double tolerance);

// A crystal in P1 from every atom of its cell.
void SetCrystal(ReaderContext& context, const CellRecord& cell, std::span<const AtomSite> sites);
void AddTrajectory(ReaderContext& context, std::span<const Snapshot> snapshots);
// One geometry in a cell makes a crystal, several make a trajectory.
void AddSnapshots(ReaderContext& context, std::span<const Snapshot> snapshots);

// For a crystal in P1 whose file also names its group. If a setting of that group fits the cell and the atoms as they
// are, the crystal takes it and keeps one site of each orbit. Otherwise, as for the primitive cell of a centred
// lattice, the group is only mentioned in the info text.
void AdoptSpaceGroup(ReaderContext& context, int number);

// Completes a cell of which only the constants that the setting leaves free are known. On rhombohedral axes these are
// a and alpha.
CellConstants CompleteConstants(CellConstants free, const SpaceGroupSetting& setting);

// How many atoms the base atoms make in one cell.
int CountCellAtoms(const molData& record);

// Fills the crystal, and adds its number of atoms and its group to the info text.
void FinishCrystal(ReaderContext& context);

// The same as ReaderContext::ElementOf, for an atomic number; 0 is the dummy atom X, unsaid.
int ElementOfNumber(ReaderContext& context, double atomicNumber);

// An output read as the input that it echoes, whose run has `steps` geometries: more than one are said to be left out.
void NoteStepsNotRead(ReaderContext& context, int steps);

// A moment along z, or a vector whose length counts.
void SetMoment(molData& record, AtomRecord& atom, int frame, const Vector3& moment);

// Calls `read`. If that fails because the file ends, and `hasEarlier` says that something complete came before, the
// failure becomes a warning about `what` and the result is false.
bool ReadUnlessCutOff(ReaderContext& context, bool hasEarlier, std::string_view what, const auto& read) {
  try {
    read();
    return true;
  } catch (const Error&) {
    if (!hasEarlier || !context.lines.AtEnd()) throw;
    context.NoteCutOff(what);
    return false;
  }
}

}  // namespace osprey
