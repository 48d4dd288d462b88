// Analyses of an open trajectory for the selected atoms (model order): positional fluctuations with their B-factors,
// and mean squared displacement over time with the diffusion constant. Every frame is read into set 0 in turn, so
// the model ends at the last frame.
#pragma once

#include <vector>

#include "mm/model/model.h"

namespace osprey::mm {

struct AtomFluctuation {
  int atom;                   // index in the model's list
  double mean_square = 0;     // nm^2, about the atom's mean position
  double b_factor = 0;        // A^2: 8 pi^2 / 3 x 100 x mean_square
};
std::vector<AtomFluctuation> EvaluateBFact(model& m);

struct AtomDiffusion {
  int atom;
  double value = 0;      // squared displacement over elapsed time, averaged over the frames after the first, cm^2/s
  double constant = 0;   // cm^2/s: value / 6
};
// `dt` is the time between two stored frames (fs). A trajectory of one frame is refused.
std::vector<AtomDiffusion> EvaluateDiffConst(model& m, double dt);

}  // namespace osprey::mm
