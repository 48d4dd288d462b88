// How large atoms and bonds are drawn, in angstrom: one rule for the view and for every exported picture.
#pragma once

#include <optional>

#include "model/mol_data.h"

namespace osprey {

inline constexpr double kLineRadius = 0.03;  // of marks and cell edges
inline constexpr double kLineBondThickness = 0.15;  // of a line bond, as a factor on its style's bond radius

// False for an atom that is hidden in that frame, cut away, or a hydrogen or ghost that the record leaves out.
bool IsAtomDrawn(const molData& record, const AtomRecord& atom, int frame);

// The atom's own style, or else the record's.
DrawStyle StyleOf(const molData& record, const AtomRecord& atom);

// Not above 0 when the atom's style gives it no sphere.
double AtomRadius(const molData& record, const AtomRecord& atom);
Colour AtomColour(const molData& record, const AtomRecord& atom);

// Both atoms of the bond must exist.
double BondRadius(const molData& record, const BondRecord& bond);

// The factor on the radius of bonds and lines: a fifth once the view is magnified to scale 1.
double ThinningAt(double sceneScale);

// The semi-axes of a displacement ellipsoid as rows, right-handed; nothing unless the tensor is positive definite.
std::optional<Matrix3> EllipsoidAxes(const TensorRecord& tensor);

}  // namespace osprey
