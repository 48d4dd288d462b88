// The bond windows' rules: the distance window, changing the looks of bonds between two elements, rebuilding the
// automatic bonds, and widening a crystal while hiding the atoms made from others.
#pragma once

#include <optional>

#include "model/bond.h"
#include "model/mol_data.h"

namespace osprey {

struct DistanceWindow {
  double min = 0;  // angstrom; a bond's length lies strictly between
  double max = 0;
};
// The window's fields, raised to at least 0.1 and lowered to at most 50. Throws when they cross.
DistanceWindow ClampDistanceWindow(double min, double max);

struct BondOptionsRequest {
  int elementA = 0;
  int elementB = 0;
  DistanceWindow window;
  bool lines = false;                // "Make Lines": line bonds, else single ones
  bool dynamic = false;              // "Set Dynamic for Selected": set or cleared on every bond that matches
  std::optional<Colour> colour;      // "Set Color for Selected" with a colour chosen
  std::optional<double> thickness;   // "Set Thickness for Selected"
};
// "Apply Options": every bond of the step shown of that type between the two elements whose present length is in the
// window. The step's bonds then count as set by hand, and the other steps' are built again when shown. Returns how
// many bonds changed.
int ApplyBondOptions(molData& record, const BondOptionsRequest& request);

// The automatic-bond window's Draw: bonds where the squared distance is below `factor` times the squared sum of the
// radii, built even for large structures and for a record whose file gave its bonds. With `lines`, the step's other
// bonds become lines too, except in a crystal or a trajectory, whose bonds stay single.
void RebuildAutomaticBonds(molData& record, double factor, bool dynamic, bool lines);

// "Dangling": one more cell on every side, then every atom made from another is hidden in the frame shown.
// Throws for a structure without a cell.
void WidenAndHideImages(molData& record);

}  // namespace osprey
