// What picking does to a record. None of these pushes an undo entry.
#pragma once

#include <array>
#include <optional>

#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "workspace/command.h"

namespace osprey {

// A mark is the same read backwards.
void ToggleDistanceMark(molData& record, const std::array<AtomId, 2>& atoms, ToggleMode mode = ToggleMode::Toggle);
void ToggleAngleMark(molData& record, const std::array<AtomId, 3>& atoms, ToggleMode mode = ToggleMode::Toggle);
void ToggleDihedralMark(molData& record, const std::array<AtomId, 4>& atoms, ToggleMode mode = ToggleMode::Toggle);

// A face is the same with its atoms in any order.
void TogglePickedTriangle(molData& record, const std::array<AtomId, 3>& atoms, const std::optional<Colour>& colour);
void TogglePickedPlane(molData& record, const std::array<AtomId, 4>& atoms, const std::optional<Colour>& colour);

// Of unit length; nothing for a face that has gone.
std::optional<Vector3> NormalOf(const OspreyMolecule& document, const FaceRef& face);

void SwitchInEveryStep(const molData& record, AtomRecord& atom, AtomFlag flag, bool on);
// `action` is an entry of the Selection menu.
void ApplyAtomAction(const molData& record, AtomRecord& atom, Command action);

// Makes the step shown a crystal of group P1 with that origin and those edges (as rows); the third is reversed when
// they are left-handed. Throws for edges that lie in one plane.
void RedefineCell(molData& record, const Vector3& origin, Matrix3 edges);

}  // namespace osprey
