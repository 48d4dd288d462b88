// Histograms of the angles A-B-C and the dihedrals A-B-C-D over the steps of a trajectory, from 0 to 180 degrees.
// The arms A-B and B-C (angles), or A-B and C-D (dihedrals), must lie strictly inside the distance window; every
// distance is to the nearest periodic image in the step's cell.
#pragma once

#include <array>
#include <optional>

#include "base/error.h"
#include "tools/trajectory/frames.h"

namespace osprey {

struct DistributionOptions {
  std::array<std::optional<int>, 4> sorts;  // elements of A, B, C and D; D only for dihedrals
  double minDistance = 0.0;                 // angstrom
  double maxDistance = 2.2;
  int bins = 700;
  StepWindow steps;
};

// Raw counts, at the lower edges of the bins. An angle of exactly 0 or 180 degrees falls in the first or last bin.
// When sort C is sort A, the two arms of a vertex are counted once, not once each way.
PropertyItem AngleDistribution(const molData& record, const DistributionOptions& options,
                               const Progress& progress = {});
// A dihedral above 180 degrees counts as 360 minus it. When (A, B) are the sorts of (D, C), a chain and its reverse
// are one chain.
PropertyItem DihedralDistribution(const molData& record, const DistributionOptions& options,
                                  const Progress& progress = {});

}  // namespace osprey
