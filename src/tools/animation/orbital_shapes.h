// A molecular orbital drawn as simple shapes: for every atom a sphere, p pair, sp hybrid or d shape made from the
// sums of its s, p and d coefficients. The lobe of a positive coefficient takes the positive colour.
#pragma once

#include <optional>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

// The sums of one atom: s, px, py, pz, dz2, dx2-y2, dxy, dxz, dyz.
using AtomOrbitalSums = std::array<double, 9>;

// The builders of the shapes; m scales every size.
OrbitalShape SOrbitalShape(double s, double m);
OrbitalShape POrbitalOnAxis(int axis, double p, double m);  // axis 1 to 3: x, y, z
// plane 1 to 3: xy, xz, yz, with (a, b) the two p sums in it.
OrbitalShape POrbitalInPlane(int plane, double a, double b, double m);
OrbitalShape POrbitalInSpace(double px, double py, double pz, double m);
OrbitalShape SpHybridOnAxis(int axis, double s, double p, double m);
OrbitalShape SpHybridInPlane(int plane, double s, double a, double b, double m);
OrbitalShape DOrbitalShape(int kind, double value, double m);  // kind 1 to 5: dz2, dx2-y2, dxy, dxz, dyz

// The d shape of the first d sum beyond 0.1, then the s/p shape of the kinds that hold more than a tenth of the
// atom's s and p weight.
std::vector<OrbitalShape> ShapesOfAtom(const AtomOrbitalSums& sums, double m);

// The orbital that the view selects; null when the record has none there.
const MolecularOrbital* SelectedOrbital(const molData& record, const OrbitalView& view);

// Gives every atom the shapes of the selected orbital, or none.
void SimpleOrbitalShapes(molData& record, const OrbitalView& view);

// Where HOMO and LUMO lead from `current`. Without a stored HOMO the first orbital above zero energy is the LUMO;
// without any, the index stays. A stored HOMO without a LUMO has the LUMO next to it.
int HomoIndex(const OrbitalSet& set, int current);
int LumoIndex(const OrbitalSet& set, int current);

// Brings the set and the index into the record's ranges, as after a change of set.
void ClampOrbitalView(const molData& record, OrbitalView& view);

}  // namespace osprey
