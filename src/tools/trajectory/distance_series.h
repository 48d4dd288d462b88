// Distances, angles and the dihedral between two to four picked atoms, step by step.
#pragma once

#include <vector>

#include "base/error.h"
#include "tools/trajectory/frames.h"

namespace osprey {

struct DistanceOptions {
  StepWindow steps;
  bool observePbc = false;  // every value between nearest images in the step's cell
};

// `atoms` are indices, A first. Two atoms give "DistancePlot A-B", three four curves and four eleven, at x = frame.
PropertyItem DistanceSeries(const molData& record, const std::vector<int>& atoms, const DistanceOptions& options,
                            const Progress& progress = {});

}  // namespace osprey
