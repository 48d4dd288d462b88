// The atom window's rules: choosing atoms around reference atoms by a box or a distance shell, giving them an option,
// and the shifts of the shown structure. Positions are those shown in the frame shown: position plus displacement.
#pragma once

#include <optional>
#include <vector>

#include "base/vector3.h"
#include "model/mol_data.h"

namespace osprey {

struct OspreyMolecule;

// The items of "Options", in their order.
enum class AtomOption { Line = 0, BallStick = 1, Spacefill = 2, ModBallStick = 3, Hide = 4, Show = 5, SetTrack = 6,
                        UnsetTrack = 7 };

// A bound that is not used reads as -100000 below, 100000 above.
struct AxisRange {
  std::optional<double> lower;
  std::optional<double> upper;
};

struct AtomRangeRequest {
  std::optional<AtomId> picked;  // "Use Selected Atom as A"; otherwise every atom of `element` is a reference
  std::optional<int> element;
  std::array<AxisRange, 3> axes;
  std::optional<double> minRadius;  // "min dr"
  std::optional<double> maxRadius;  // "max dr"
  bool useAll = false;
  bool exclusive = false;  // "Exlusive Range"
};

// The atoms that Make changes, each once, in list order. Throws with the window's message for a bad range or a
// missing reference.
std::vector<AtomId> AtomsInRange(const molData& record, const AtomRangeRequest& request);
void ApplyAtomOption(molData& record, const std::vector<AtomId>& atoms, AtomOption option);

// "Shift Selected Atom in Origin and the Rest": the document's origin shift that makes the atom the origin.
Vector3 OriginShiftToAtom(const molData& record, AtomId atom);
// "Shift Only Selected Atom in Origin": the displacement of every atom that puts the atom at the origin.
Vector3 DisplacementToOrigin(const molData& record, AtomId atom);
// "Shift Atoms in Center (PBC)": for each atom, half a cell vector along each chosen axis, towards the cell's centre
// (up when the fractional coordinate is at most 1/2, down above). Throws without a cell.
std::vector<Vector3> CentringDisplacements(const molData& record, const std::array<bool, 3>& axes);
// "Shift Atoms in Center": the displacement of every atom that puts the atom at the cell's centre. Throws without a
// cell or an atom.
Vector3 DisplacementToCellCentre(const molData& record, std::optional<AtomId> atom);
// Gives every atom of the record its displacement, replacing earlier ones.
void SetDisplacements(molData& record, const std::vector<Vector3>& displacements);

}  // namespace osprey
