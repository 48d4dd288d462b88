// Changing the step shown, and bringing a record up to date after its atoms changed.
#pragma once

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

// Shows step `number` (from 1, clamped): its cell, its crystal if it has sites of its own, and its bonds.
void ShowStep(molData& record, int number);

// A grid file that holds snapshots of the run shows the one that belongs to the step shown.
void SelectGridSnapshots(molData& record);

struct RenumberOptions {
  bool showAll = false;  // also show every atom within the display range, with its values
  BondForce force = BondForce::SmallOnly;
};

// Numbers the atoms in list order, gives the element's charge to those without one, and builds the bonds of a single
// step that has none.
void RenumberAtoms(molData& record, const RenumberOptions& options = {});

}  // namespace osprey::inline GeometryTools
