#include "workspace/pick_actions.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"
#include "geometry/measure.h"

namespace osprey {
namespace {

template <class Item, class Same>
void Toggle(std::vector<Item>& items, const Item& item, ToggleMode mode, const Same& same) {
  const auto found = std::ranges::find_if(items, same);
  if (found == items.end() && mode != ToggleMode::RemoveOnly) {
    items.push_back(item);
  } else if (found != items.end() && mode != ToggleMode::AddOnly) {
    items.erase(found);
  }
}

template <class Mark>
void ToggleChain(std::vector<Mark>& marks, const Mark& mark, ToggleMode mode) {
  Mark reversed = mark;
  std::ranges::reverse(reversed.atoms);
  Toggle(marks, mark, mode, [&](const Mark& other) { return other == mark || other == reversed; });
}

// `behind` leads from the middle of the face to the point from which it is shaded.
template <int kCorners>
void ToggleFace(const molData& record, std::vector<FaceRecord<kCorners>>& faces, FaceRecord<kCorners> face,
                const Vector3& behind) {
  face.drawKind = FaceDrawKind::Outlined;
  std::ranges::transform(face.atoms, face.vertices.begin(), [&](AtomId id) { return ShownPosition(record, id); });
  face.SetCorners(std::array{face.vertices}, face.GetCentre() + behind);
  Toggle(faces, face, ToggleMode::Toggle,
         [&](const FaceRecord<kCorners>& other) { return std::ranges::is_permutation(other.atoms, face.atoms); });
}

// Atoms that the cell's translations take onto each other become one site.
std::vector<AtomRecord> SitesInCell(const molData& record, const Vector3& origin, const CellRecord& cell) {
  constexpr double kTolerance = 0.001;  // of a cell edge
  std::vector<AtomRecord> sites;
  NeighbourGrid taken{kTolerance * cell.LongestLength(), cell.Vectors()};
  for (const AtomRecord& atom : record.atoms) {
    const Vector3 position = ShownPosition(record, atom) - origin;
    const auto sameElement = [&](int site) { return sites[site].element == atom.element; };
    if (!atom.HasPosition(record.Frame()) || taken.FindNearest(position, sameElement)) continue;
    taken.Add(position);

    AtomRecord& site = sites.emplace_back(atom.CopyFrame(record.Frame()));
    // Rounding must not carry an atom on a lower face round to the upper one.
    constexpr Vector3 kRounding{1e-9, 1e-9, 1e-9};
    const Vector3 fractional = cell.ToFractional(position);
    site.SetPosition(0, WrapIntoCell(fractional + kRounding) - kRounding);
    site.ResetExtra(&AtomExtras::displacement);
    site.parentNumber.reset();
    site.isLatticeImage = false;
    site.SwitchFrameFlags(AtomFlag::OutOfRange, 0, false);
    site.AddFrameFlags(AtomFlag::Shown, 0);
  }
  return sites;
}

}  // namespace

void ToggleDistanceMark(molData& record, const std::array<AtomId, 2>& atoms, ToggleMode mode) {
  Toggle(record.distanceMarks, BondRecord{atoms[0], atoms[1], BondType::DistanceMark}, mode,
         [&](const BondRecord& mark) { return mark.Joins(atoms[0], atoms[1]); });
}

void ToggleAngleMark(molData& record, const std::array<AtomId, 3>& atoms, ToggleMode mode) {
  ToggleChain(record.angleMarks, {atoms}, mode);
}

void ToggleDihedralMark(molData& record, const std::array<AtomId, 4>& atoms, ToggleMode mode) {
  ToggleChain(record.dihedralMarks, {atoms}, mode);
}

// Picked faces are shaded as seen from a point this far from their centre along z (in Å): below a triangle, above a
// plane.
constexpr double kShadingDistance = 10;

void TogglePickedTriangle(molData& record, const std::array<AtomId, 3>& atoms, const std::optional<Colour>& colour) {
  ToggleFace(record, record.triangles, {.atoms = atoms, .colour = colour}, {0, 0, -kShadingDistance});
}

void TogglePickedPlane(molData& record, const std::array<AtomId, 4>& atoms, const std::optional<Colour>& colour) {
  ToggleFace(record, record.quads, {.atoms = atoms, .colour = colour}, {0, 0, kShadingDistance});
}

std::optional<Vector3> NormalOf(const OspreyMolecule& document, const FaceRef& face) {
  if (face.record >= std::ssize(document.records)) return std::nullopt;
  std::optional<Vector3> normal;
  const auto search = [&](const auto& faces) {
    for (const auto& candidate : faces) {
      if (std::ranges::equal(candidate.vertices, face.corners)) normal = candidate.normal.Normalized();
    }
  };
  const molData& record = document.records[face.record];
  search(record.triangles);
  search(record.quads);
  search(record.planeFaces);
  return normal;
}

void SwitchInEveryStep(const molData& record, AtomRecord& atom, AtomFlag flag, bool on) {
  for (int frame = 0; frame < std::max(record.NumberOfSteps(), 1); ++frame) atom.SwitchFrameFlags(flag, frame, on);
}

void ApplyAtomAction(const molData& record, AtomRecord& atom, Command action) {
  switch (action) {
    case Command::SelectionLines: atom.drawStyle = DrawStyle::Lines; break;
    case Command::SelectionBallAndStick: atom.drawStyle = DrawStyle::BallStick; break;
    case Command::SelectionModifiedBallAndStick: atom.drawStyle = DrawStyle::ModBallStick; break;
    case Command::SelectionSpacefill: atom.drawStyle = DrawStyle::Spacefill; break;
    case Command::SelectionRealAtom: atom.drawStyle = DrawStyle::Special; break;
    default: atom.SwitchFrameFlags(AtomFlag::Shown, record.Frame(), !atom.IsShown(record.Frame()));
  }
}

void RedefineCell(molData& record, const Vector3& origin, Matrix3 edges) {
  constexpr double kFlattest = 1e-3;  // the volume, against that of a right-angled cell with the same edges
  if (std::abs(edges.Determinant()) <= kFlattest * edges[0].Length() * edges[1].Length() * edges[2].Length()) {
    throw Error{"These four atoms lie in one plane, so they define no cell."};
  }
  // Each new axis points along the positive side of the old one of its name: an x atom picked at -x gives the axis
  // +x. The lattice stays the same; its angles are those of the axes so turned.
  for (int axis = 0; axis < 3; ++axis) {
    if (edges[axis][axis] < 0) edges[axis] = -edges[axis];
  }
  if (edges.Determinant() < 0) edges[2] = -edges[2];
  const CellRecord cell{edges};

  StepData step = record.CurrentStep();
  step.baseAtoms = SitesInCell(record, origin, cell);
  step.lattice.reset();
  record.steps = {std::move(step)};
  record.stepCount = 1;
  record.vibration = {};
  record.source.dataKind.Clear({Kind::Molecule, Kind::Dynamics});
  record.source.dataKind.Set(Kind::Crystal);
  record.display.showCell = true;
  ApplyCellToStructure(record, cell);
  if (!record.surfacePages.empty()) ShowMessage("The volume data still belong to the former cell and origin.");
}

}  // namespace osprey
