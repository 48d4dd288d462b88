#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "geometry/measure.h"
#include "geometry/outline.h"
#include "scene/record_scene.h"
#include "scene/sizes.h"

namespace osprey {
namespace {

// The factor on the radius of every bond and mark.
double Slimming(const RecordContext& context) {
  return ThinningAt(context.camera.scale) * (context.ShowsEllipsoids() ? 0.5 : 1);
}

// Even, and about one for each 0.4 angstrom.
int DashCount(double length) {
  constexpr double kMost = 1000;
  const int count = static_cast<int>(std::min(std::ceil(length / 0.4), kMost));
  return count + count % 2;
}

Segment Part(const Segment& whole, double from, double to) {
  return {whole.from.Lerp(whole.to, from), whole.from.Lerp(whole.to, to)};
}

// Dashes and gaps are equally long, with half a gap at each end.
void AddDashes(Rod rod, int count, const Colour& secondHalf, RecordScene& scene) {
  const Segment whole = rod.axis;
  rod.capped = true;
  for (int dash = 0; dash < count; ++dash) {
    rod.axis = Part(whole, (dash + 0.25) / count, (dash + 0.75) / count);
    if (2 * dash >= count) rod.colour = secondHalf;
    scene.rods.push_back(rod);
  }
}

// The strands of a multiple bond lie side by side in the xy plane, as far as the bond's direction allows.
void AddStrands(const Rod& rod, BondType type, RecordScene& scene) {
  const auto strand = [&rod](double radii) {
    const Vector3 along = rod.axis.to - rod.axis.from;
    Vector3 side = std::hypot(along.x, along.y) > 1e-8 ? Vector3{-along.y, along.x, 0} : Vector3{1, 0, 0};
    side = side.WithLength(radii * rod.radius);
    return Rod{{rod.axis.from + side, rod.axis.to + side}, rod.radius, rod.colour, true, rod.target, rod.bondThickness};
  };
  switch (type) {
    case BondType::Triple: scene.rods.insert(scene.rods.end(), {strand(3), rod, strand(-3)}); break;
    case BondType::Double: scene.rods.insert(scene.rods.end(), {strand(1.5), strand(-1.5)}); break;
    case BondType::Conjugated:
      scene.rods.push_back(strand(1.5));
      AddDashes(strand(-1.5), DashCount(rod.axis.Length()) / 2, rod.colour, scene);
      break;
    default: scene.rods.push_back(rod);
  }
}

// Each atom's colour reaches as far as its share of the two radii. The halves of a periodic bond do not meet: each
// points from its atom at the nearest image of the other.
void AddHalves(const molData& record, const BondRecord& bond, const Rod& whole, RecordScene& scene) {
  const AtomRecord& first = *record.atoms.Find(bond.atom1);
  const AtomRecord& second = *record.atoms.Find(bond.atom2);
  const double radii = record.elements[first.element].radius + record.elements[second.element].radius;
  const double share = radii > 0 ? record.elements[first.element].radius / radii : 0.5;
  const Vector3 along = whole.axis.to - whole.axis.from;
  const auto add = [&](const AtomRecord& atom, const Segment& axis) {
    if (!IsAtomDrawn(record, atom, record.Frame())) return;
    const bool capped = whole.capped || bond.style.Has(BondStyle::Periodic);
    const Colour colour = bond.colour.value_or(record.elements[atom.element].colour);
    AddStrands({axis, whole.radius, colour, capped, whole.target, whole.bondThickness}, bond.type, scene);
  };
  const Vector3 end = ShownPosition(record, second);
  add(first, {whole.axis.from, whole.axis.from + along * share});
  add(second, {end - along * (1 - share), end});
}

bool IsBondDrawn(const molData& record, const BondRecord& bond, const AtomRecord& first, const AtomRecord& second) {
  if (record.display.ignoreH && (first.element == kHydrogen || second.element == kHydrogen)) return false;
  if (bond.style.Has(BondStyle::Periodic)) return true;
  return bond.shown && IsAtomDrawn(record, first, record.Frame()) && IsAtomDrawn(record, second, record.Frame());
}

void DrawBond(const RecordContext& context, const BondRecord& bond, const PickTarget& target, RecordScene& scene) {
  const molData& record = context.record;
  const AtomRecord* first = record.atoms.Find(bond.atom1);
  const AtomRecord* second = record.atoms.Find(bond.atom2);
  if (!first || !second || !IsBondDrawn(record, bond, *first, *second)) return;
  const double radius = BondRadius(record, bond) * Slimming(context);
  if (radius <= 0) return;

  const bool endsCovered = !context.ShowsEllipsoids() && !context.document.realAtomSize && !first->IsGhost() &&
                           !second->IsGhost() &&
                           std::min(AtomRadius(record, *first), AtomRadius(record, *second)) > radius;
  Rod rod{BondSegment(record, bond), radius, bond.colour.value_or(record.display.bondColour), !endsCovered, target};
  const double thickness = bond.thickness > 0.001 ? bond.thickness : 1;  // as BondRadius reads it
  rod.bondThickness = bond.style.Has(BondStyle::Line) ? kLineBondThickness : thickness;
  const bool coloured = record.display.colourBonds && !bond.colour;
  if (bond.style.Has(BondStyle::Dashed)) {
    const Colour secondColour = coloured ? record.elements[second->element].colour : rod.colour;
    if (coloured) rod.colour = record.elements[first->element].colour;
    AddDashes(rod, DashCount(rod.axis.Length()), secondColour, scene);
  } else if (coloured || bond.style.Has(BondStyle::Periodic)) {
    AddHalves(record, bond, rod, scene);
  } else {
    AddStrands(rod, bond.type, scene);
  }
}

void AddMarkLine(const RecordContext& context, const Segment& line, const BondRecord& looks, RecordScene& scene) {
  const DisplayState& display = context.record.display;
  const double radius = kLineRadius * looks.thickness * display.bondThickness * Slimming(context);
  scene.rods.push_back({line, radius, looks.colour.value_or(display.bondColour)});
}

void AddMarkValue(const Segment& line, std::string text, bool degrees, RecordScene& scene) {
  scene.labels.push_back({line.from.Lerp(line.to, 0.55), std::move(text), true, 0, degrees});
}

void DrawAngleLines(const RecordContext& context, const MarkLines& lines, RecordScene& scene) {
  for (const Segment& line : {lines.legs[0], lines.legs[1], lines.chord}) AddMarkLine(context, line, {}, scene);
  AddMarkValue(lines.chord, Sprintf(context.record.display.labelUnits ? "%.3f'" : "%.3f", lines.degrees), true,
               scene);
}

template <std::size_t kCount>
bool AreMarkable(const molData& record, const std::array<AtomId, kCount>& atoms) {
  return std::ranges::all_of(atoms, [&](AtomId id) {
    const AtomRecord* atom = record.atoms.Find(id);
    return atom && atom->HasPosition(record.Frame()) && !(record.display.ignoreH && atom->element == kHydrogen);
  });
}

// Just thicker than a bond of the record's style, so that a guide along a bond stays in sight.
double GuideRadius(const molData& record) {
  switch (record.display.displayStyle) {
    case DrawStyle::Hide:
    case DrawStyle::Lines: return 0.031;
    case DrawStyle::BallStick:
    case DrawStyle::ModBallStick: return 0.11;
    case DrawStyle::Spacefill: return 0.21;
    default: return 0.1;
  }
}

}  // namespace

void DrawBonds(const RecordContext& context, RecordScene& scene) {
  if (context.record.display.noBonds) return;
  const std::vector<BondRecord>& bonds = context.record.CurrentStep().bonds;
  scene.rods.reserve(scene.rods.size() + bonds.size());
  for (int index = 0; index < std::ssize(bonds); ++index) {
    DrawBond(context, bonds[index], {PickTarget::Kind::Bond, index}, scene);
  }
}

void DrawMarks(const RecordContext& context, RecordScene& scene) {
  const molData& record = context.record;
  const DisplayState& display = record.display;
  if (display.bondThickness <= 0) return;
  for (const BondRecord& mark : record.distanceMarks) {
    if (!display.showDistance || !mark.shown || !AreMarkable(record, std::array{mark.atom1, mark.atom2})) continue;
    const Segment line = BondSegment(record, mark);
    AddMarkLine(context, line, mark, scene);
    AddMarkValue(line, Sprintf(display.labelUnits ? "%.3fA" : "%.3f", line.Length()), false, scene);
  }
  for (const AngleMarkRecord& mark : record.angleMarks) {
    if (display.showAngle && AreMarkable(record, mark.atoms))
      DrawAngleLines(context, AddAngleMark(record, mark), scene);
  }
  for (const DihedralMarkRecord& mark : record.dihedralMarks) {
    if (!display.showDihedral || !AreMarkable(record, mark.atoms)) continue;
    DrawAngleLines(context, AddDihedralMark(record, mark), scene);
  }
}

void DrawCellLines(const RecordContext& context, RecordScene& scene) {
  const molData& record = context.record;
  for (const std::vector<Segment>& lines : {BuildCellEdgeLines(record), record.CurrentStep().zoneEdges}) {
    for (const Segment& line : lines) {
      scene.rods.push_back({line, kLineRadius * ThinningAt(context.camera.scale), record.display.ghostBondColour});
    }
  }
}

void DrawArrowList(const RecordContext& context, RecordScene& scene) {
  constexpr Colour kRed{1, 0, 0};
  if (context.recordIndex != context.document.currentRecord) return;
  const double radius = GuideRadius(context.record) * context.record.display.bondThickness * Slimming(context);
  for (const Segment& line : context.document.overlayBonds) {
    scene.arrows.push_back({Part(line, 0, 1 / (1 + Arrow::kHeadLength)), radius, kRed});
  }
}

}  // namespace osprey
