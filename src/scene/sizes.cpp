#include "scene/sizes.h"

#include <algorithm>
#include <cmath>

namespace osprey {
namespace {

double BondRadiusOfStyle(DrawStyle style) {
  switch (style) {
    case DrawStyle::Hide:
    case DrawStyle::Lines: return kLineRadius;
    case DrawStyle::Spacefill: return 0.2;
    default: return 0.1;
  }
}

DrawStyle StyleOf(const molData& record, const BondRecord& bond) {
  const DrawStyle first = record.atoms.Find(bond.atom1)->drawStyle;
  const DrawStyle second = record.atoms.Find(bond.atom2)->drawStyle;
  if (first == DrawStyle::Default && second == DrawStyle::Default) return record.display.displayStyle;
  return std::max(first, second);
}

}  // namespace

bool IsAtomDrawn(const molData& record, const AtomRecord& atom, int frame) {
  const DisplayState& display = record.display;
  if (!atom.drawn || !IsElement(atom.element) || !atom.IsShown(frame)) return false;
  if (atom.IsGhost()) return display.showXAtom || display.showXCube;
  return atom.element != kHydrogen || !display.ignoreH;
}

DrawStyle StyleOf(const molData& record, const AtomRecord& atom) {
  return atom.drawStyle == DrawStyle::Default ? record.display.displayStyle : atom.drawStyle;
}

double AtomRadius(const molData& record, const AtomRecord& atom) {
  const double radius = record.elements[atom.element].radius * atom.Extras().radius.value_or(1);
  switch (StyleOf(record, atom)) {
    case DrawStyle::Hide:
    case DrawStyle::Default: return 0;
    case DrawStyle::Lines: return radius * 0.1;
    case DrawStyle::BallStick: return radius * 0.5;
    case DrawStyle::ModBallStick: {
      const auto second = record.secondRadii.find(atom.element);
      return second == record.secondRadii.end() ? radius * 0.8 : second->second * atom.Extras().radius.value_or(1);
    }
    default: return radius;
  }
}

Colour AtomColour(const molData& record, const AtomRecord& atom) {
  return atom.Extras().colour.value_or(record.elements[atom.element].colour);
}

double BondRadius(const molData& record, const BondRecord& bond) {
  double radius = kLineRadius;
  if (bond.type >= BondType::Single) {
    radius = BondRadiusOfStyle(StyleOf(record, bond)) * (bond.style.Has(BondStyle::Line) ? kLineBondThickness : 1);
  }
  if (bond.thickness > 0.001) radius *= bond.thickness;
  return radius * record.display.bondThickness;
}

double ThinningAt(double sceneScale) { return sceneScale < 1 ? 1 : 0.2; }

std::optional<Matrix3> EllipsoidAxes(const TensorRecord& tensor) {
  const auto [values, vectors] = SolveSymmetric(tensor);
  if (!(values.x > 0)) return std::nullopt;
  return Matrix3::Diagonal({std::sqrt(values.x), std::sqrt(values.y), std::sqrt(values.z)}) * vectors;
}

}  // namespace osprey
