// The mean-square displacement of the atoms of one element from one reference step. Each atom is followed from step
// to step by its nearest image, so the displacement is the unwrapped one and keeps growing across the cell's faces.
#pragma once

#include <optional>

#include "base/error.h"
#include "tools/trajectory/frames.h"

namespace osprey {

struct DisplacementOptions {
  std::optional<int> element;  // empty: each element of the structure ("Calc It All")
  StepWindow steps;            // start is the reference step
  bool squareRoot = false;     // the mean length of the displacements instead of the mean square
};

// Entry i is for the lag of i steps, at x = i + 1; steps that the stride skips are left out. Square angstrom, or
// angstrom with squareRoot.
PropertySeries MeanSquareDisplacement(const molData& record, int element, const DisplacementOptions& options,
                                      const Progress& progress = {});

// One curve, "MSD", or with no element one a element, "MSD " and its symbol.
PropertyItem PlotMeanSquareDisplacement(const molData& record, const DisplacementOptions& options,
                                        const Progress& progress = {});

}  // namespace osprey
