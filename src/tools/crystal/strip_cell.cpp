#include "tools/crystal/strip_cell.h"

#include <cmath>
#include <optional>
#include <unordered_map>

#include "base/neighbour_grid.h"
#include "geometry/measure.h"

namespace osprey {
namespace {

constexpr double kTolerance = 1e-4;  // fractional

// Where an atom on an upper face repeats one on the lower faces: the lower place, and the cells between them.
struct LowerImage {
  Vector3 place;  // fractional
  std::array<int, 3> shift{};
};

std::optional<LowerImage> LowerImageOf(const Vector3& fractional) {
  LowerImage image{fractional};
  bool onUpperFace = false;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(fractional[axis] - 1) >= kTolerance) continue;
    image.place[axis] = 0;
    image.shift[axis] = 1;
    onUpperFace = true;
  }
  return onUpperFace ? std::optional{image} : std::nullopt;
}

// The bond ends where it did, with `from` replaced by the image of `to` that lies `shift` cells away.
void Retie(BondRecord& bond, AtomId from, AtomId to, const std::array<int, 3>& shift) {
  if (bond.atom2 == from) {
    bond.atom2 = to;
    for (int axis = 0; axis < 3; ++axis) bond.cellShift[axis] += shift[axis];
  } else {
    bond.atom1 = bond.atom2;
    bond.atom2 = to;
    for (int axis = 0; axis < 3; ++axis) bond.cellShift[axis] = shift[axis] - bond.cellShift[axis];
  }
  bond.style.Set(BondStyle::Periodic);
}

}  // namespace

int StripCell(molData& record) {
  if (!record.cell) return 0;
  const CellRecord& cell = *record.cell;
  const int frame = record.Frame();
  std::vector<int> indices;
  std::vector<Vector3> fractional;
  NeighbourGrid grid{kTolerance * 4 * cell.LongestLength()};
  for (int i = 0; i < record.atoms.size(); ++i) {
    const AtomRecord& atom = record.atoms[i];
    if (!atom.HasPosition(frame)) continue;
    fractional.push_back(cell.ToFractional(PositionInFrame(record, atom, frame)));
    indices.push_back(i);
    grid.Add(cell.ToCartesian(fractional.back()));
  }

  // A bond keeps the id of its other end when one end is tied anew, so one index serves throughout.
  std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
  std::unordered_map<AtomId, std::vector<int>> bondsOfAtom;
  for (int b = 0; b < std::ssize(bonds); ++b) {
    bondsOfAtom[bonds[b].atom1].push_back(b);
    if (bonds[b].atom2 != bonds[b].atom1) bondsOfAtom[bonds[b].atom2].push_back(b);
  }
  int hidden = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::optional<LowerImage> image = LowerImageOf(fractional[i]);
    if (!image) continue;
    // The first atom in the list at that place.
    std::optional<std::size_t> found;
    grid.ForEachNear(cell.ToCartesian(image->place), [&](const NeighbourGrid::Neighbour& near) {
      const Vector3 difference = fractional[near.index] - image->place;
      const bool same = std::abs(difference.x) < kTolerance && std::abs(difference.y) < kTolerance &&
                        std::abs(difference.z) < kTolerance;
      if (same && (!found || std::size_t(near.index) < *found)) found = near.index;
    });
    if (!found || *found == i) continue;
    AtomRecord& atom = record.atoms[indices[i]];
    const AtomId lower = record.atoms[indices[*found]].id;
    for (const int b : bondsOfAtom[atom.id]) Retie(bonds[b], atom.id, lower, image->shift);
    if (atom.IsShown(frame)) ++hidden;
    atom.SwitchFrameFlags(AtomFlag::Shown, frame, false);
  }
  return hidden;
}

}  // namespace osprey
