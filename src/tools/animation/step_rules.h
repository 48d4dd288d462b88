// Which step of a trajectory comes next. Steps count from 1.
#pragma once

#include <optional>

namespace osprey {

struct StepRules {
  bool ignoreFirst = false;
  bool stopAtEnd = false;
  bool bounceBack = false;
  bool backward = false;  // the present direction of a bouncing play

  // The nearest step that may be shown.
  int Clamp(int step, int count) const;
  // One step in `direction` (+1 or -1): wrapping, turning or staying at the ends.
  int Neighbour(int step, int direction, int count);
  // While playing; nothing when the play has come to its end.
  std::optional<int> Next(int step, int count);
};

}  // namespace osprey
