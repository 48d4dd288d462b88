// Surrounds a model with solvent molecules on a lattice: in a rectangular periodic box, or in a sphere held by the
// boundary potential. The solvent is a small model given by the caller or a built-in water. A lattice site is left
// empty when an atom that was there before the call lies within 0.175 nm of it, so a second call adds no clash.
#pragma once

#include <memory>

#include "mm/model/hydrogens.h"

namespace osprey::mm {

inline constexpr float kSolventClashDistance = 0.175f;  // nm

// Water: O-H 0.095 nm, H-O-H 109.5 degrees, two single bonds.
std::unique_ptr<model> MakeBuiltInWater();

// The edge (nm) of the cube that one solvent molecule fills at `density` (g/cm^3); -1 for a solvent without atoms or
// mass. Builds the water into an empty slot.
float GetSolventSpacing(std::unique_ptr<model>& solvent, float density);

// Half-sizes in nm; the box spans minus to plus each. With a positive density the box is filled and then scaled so
// that the model reaches that density. `export_solvent` asks for the solvent's own energy (pure solvents only).
void SolvateBox(model& m, std::unique_ptr<model> solvent, bool export_solvent, float half_x, float half_y,
                float half_z, float density, RandomGenerator& random);

// Radius 1 holds the solute and radius 2 the solvent (nm).
void SolvateSphere(model& m, std::unique_ptr<model> solvent, float radius1, float radius2, float density,
                   RandomGenerator& random);

}  // namespace osprey::mm
