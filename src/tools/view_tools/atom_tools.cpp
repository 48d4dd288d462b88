#include "tools/view_tools/atom_tools.h"

#include <unordered_map>

#include "base/error.h"
#include "base/neighbour_grid.h"

namespace osprey {
namespace {

constexpr double kUnbounded = 100000;
// Shells wider than this are searched atom by atom: a grid of such cells holds everything anyway.
constexpr double kLargestGridRadius = 50;

struct Range {
  std::array<bool, 3> axisActive{};
  std::array<double, 3> lower{}, upper{};
  bool shell = false;
  double rmin = 0, rmax = kUnbounded;

  bool Inside(const Vector3& d) const {
    if (shell) {
      const double r = d.Length();
      return rmin < r && r < rmax;
    }
    for (int axis = 0; axis < 3; ++axis)
      if (axisActive[axis] && !(lower[axis] < std::abs(d[axis]) && std::abs(d[axis]) < upper[axis])) return false;
    return true;
  }
  bool Any() const { return shell || axisActive[0] || axisActive[1] || axisActive[2]; }
};

Range ReadRange(const AtomRangeRequest& request) {
  Range range;
  constexpr std::array<const char*, 3> kMessages{"X POS: max_x is smaller than min_x",
                                                  "Y POS: max_y is smaller than min_y",
                                                  "Z POS: max_z is smaller than min_z"};
  for (int axis = 0; axis < 3; ++axis) {
    const AxisRange& given = request.axes[axis];
    range.axisActive[axis] = given.lower || given.upper;
    range.lower[axis] = given.lower.value_or(-kUnbounded);
    range.upper[axis] = given.upper.value_or(kUnbounded);
    if (range.axisActive[axis] && range.lower[axis] > range.upper[axis]) throw Error{kMessages[axis]};
  }
  range.rmin = request.minRadius.value_or(0);
  range.rmax = request.maxRadius.value_or(kUnbounded);
  if (request.minRadius) {
    if (range.rmin < 0) throw Error{"Min r is lower than 0!"};
    range.shell = true;
  }
  if (request.maxRadius) {
    if (range.rmax < 0) throw Error{"Max r is lower than 0!"};
    if (range.rmin > range.rmax) throw Error{"Max r is lower than Min r!"};
    range.shell = true;
  } else if (range.shell && range.rmin > kUnbounded) {
    throw Error{"Max r is lower than Min r!"};
  }
  if (range.shell) range.axisActive = {};
  if (request.useAll) range = Range{};
  return range;
}

Vector3 Shown(const AtomRecord& atom, int frame) { return atom.GetPosition(frame) + atom.Extras().displacement; }

// For each atom, how many reference atoms other than itself have it inside their range.
std::vector<int> CountInside(const molData& record, const std::vector<int>& references, const Range& range) {
  const int frame = record.Frame();
  std::vector<Vector3> shown;
  for (const AtomRecord& atom : record.atoms) shown.push_back(Shown(atom, frame));
  std::vector<int> inside(shown.size(), 0);
  if (range.shell && range.rmax <= kLargestGridRadius) {
    const NeighbourGrid grid{shown, range.rmax};
    for (const int p : references)
      grid.ForEachNear(shown[p], [&](const NeighbourGrid::Neighbour& n) {
        if (n.index != p && range.Inside(n.offset)) ++inside[n.index];
      });
    return inside;
  }
  for (const int p : references)
    for (int q = 0; q < static_cast<int>(shown.size()); ++q)
      if (q != p && range.Inside(shown[q] - shown[p])) ++inside[q];
  return inside;
}

}  // namespace

std::vector<AtomId> AtomsInRange(const molData& record, const AtomRangeRequest& request) {
  const Range range = ReadRange(request);
  std::vector<int> references;
  if (request.picked) {
    const std::optional<int> index = record.atoms.IndexOf(*request.picked);
    if (!index) throw Error{"Select Atom A First!"};
    references.push_back(*index);
  } else {
    if (!request.element) throw Error{"Select Atom Sort A First!\n"};
    for (int i = 0; i < record.atoms.size(); ++i)
      if (record.atoms[i].element == *request.element) references.push_back(i);
  }
  std::vector<bool> isReference(record.atoms.size(), false);
  for (const int i : references) isReference[i] = true;
  std::vector<AtomId> targets;
  if (request.useAll) {
    // With a picked atom, every other atom; with a type, the atoms of the type themselves.
    for (int i = 0; i < record.atoms.size(); ++i)
      if (request.picked ? !isReference[i] : isReference[i]) targets.push_back(record.atoms[i].id);
    return targets;
  }
  if (!range.Any()) return targets;
  const std::vector<int> inside = CountInside(record, references, range);
  for (int q = 0; q < record.atoms.size(); ++q) {
    if (request.picked && isReference[q]) continue;  // atom A itself is never changed
    const int others = static_cast<int>(references.size()) - (isReference[q] ? 1 : 0);
    // Passed for some reference: inside one, or (exclusive) outside one.
    const bool passes = request.exclusive ? inside[q] < others : inside[q] > 0;
    if (passes) targets.push_back(record.atoms[q].id);
  }
  return targets;
}

void ApplyAtomOption(molData& record, const std::vector<AtomId>& atoms, AtomOption option) {
  const int frame = record.Frame();
  for (const AtomId id : atoms) {
    AtomRecord* atom = record.atoms.Find(id);
    if (!atom) continue;
    switch (option) {
      case AtomOption::Line: atom->drawStyle = DrawStyle::Lines; break;
      case AtomOption::BallStick: atom->drawStyle = DrawStyle::BallStick; break;
      case AtomOption::Spacefill: atom->drawStyle = DrawStyle::Spacefill; break;
      case AtomOption::ModBallStick: atom->drawStyle = DrawStyle::ModBallStick; break;
      case AtomOption::Hide: atom->SwitchFrameFlags(AtomFlag::Shown, frame, false); break;
      case AtomOption::Show: atom->AddFrameFlags(AtomFlag::Shown, frame); break;
      case AtomOption::SetTrack: atom->tracked = true; break;
      case AtomOption::UnsetTrack: atom->tracked = false; break;
    }
  }
}

namespace {

const AtomRecord& PickedAtom(const molData& record, AtomId atom) {
  const AtomRecord* found = record.atoms.Find(atom);
  if (!found) throw Error{"Don't know what atom to shift in the origin.\nPlease select an atom first!"};
  return *found;
}

}  // namespace

Vector3 OriginShiftToAtom(const molData& record, AtomId atom) {
  return -PickedAtom(record, atom).GetPosition(record.Frame());
}

Vector3 DisplacementToOrigin(const molData& record, AtomId atom) {
  return -PickedAtom(record, atom).GetPosition(record.Frame());
}

std::vector<Vector3> CentringDisplacements(const molData& record, const std::array<bool, 3>& axes) {
  const std::optional<CellRecord> cell = record.CellOfFrame(record.Frame());
  if (!cell) throw Error{"Sorry, no crystallographic definition found!"};
  const Matrix3& vectors = cell->Vectors();
  std::vector<Vector3> displacements;
  for (const AtomRecord& atom : record.atoms) {
    // In fractional coordinates, so that an oblique cell keeps its atoms together.
    const Vector3 f = cell->ToFractional(atom.GetPosition(record.Frame()));
    Vector3 d;
    for (int axis = 0; axis < 3; ++axis)
      if (axes[axis]) d += vectors[axis] * (f[axis] > 0.5 ? -0.5 : 0.5);
    displacements.push_back(d);
  }
  return displacements;
}

Vector3 DisplacementToCellCentre(const molData& record, std::optional<AtomId> atom) {
  const std::optional<CellRecord> cell = record.CellOfFrame(record.Frame());
  const AtomRecord* found = atom ? record.atoms.Find(*atom) : nullptr;
  if (!cell || !found) throw Error{"Sorry, no crystallographic definition found!\nOr no Atom selected!"};
  const Matrix3& v = cell->Vectors();
  return (v[0] + v[1] + v[2]) * 0.5 - found->GetPosition(record.Frame());
}

void SetDisplacements(molData& record, const std::vector<Vector3>& displacements) {
  for (int i = 0; i < record.atoms.size() && i < static_cast<int>(displacements.size()); ++i) {
    // A plain atom keeps no block for a zero displacement.
    AtomRecord& atom = record.atoms[i];
    if (displacements[i] == Vector3{}) atom.ResetExtra(&AtomExtras::displacement);
    else atom.MutableExtras().displacement = displacements[i];
  }
}

}  // namespace osprey
