// What belongs to one step of a record and is not stored on the atoms.
#pragma once

#include <optional>
#include <vector>

#include "base/segment.h"
#include "model/atom.h"
#include "model/bond.h"

namespace osprey {

struct StepData {
  // The sites from which a crystal is filled, in fractional coordinates and always as their frame 0. Empty for
  // molecules and trajectories, whose atoms are the record's own.
  std::vector<AtomRecord> baseAtoms;
  // The step's lattice vectors, where the cell changes from step to step.
  std::optional<Matrix3> lattice;

  // Bonds from distances exist only while their step is shown, unless `bondsSetByHand` keeps them.
  std::vector<BondRecord> bonds;
  bool bondsSetByHand = false;

  std::vector<Segment> zoneEdges;  // of a Brillouin zone; drawn like the cell's

  // None where the file gives no energy for the step.
  std::optional<double> energy1;
  std::optional<double> energy2;
  std::optional<double> temperature;
  int stepIncrement = 0;  // time steps since the stored step before

  bool operator==(const StepData&) const = default;
};

}  // namespace osprey
