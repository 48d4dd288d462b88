#include "tools/animation/step_rules.h"

#include <algorithm>

namespace osprey {

int StepRules::Clamp(int step, int count) const {
  const int last = std::max(count, 1);
  return std::clamp(step, std::min(ignoreFirst ? 2 : 1, last), last);
}

int StepRules::Neighbour(int step, int direction, int count) {
  const int wanted = step + direction;
  if (wanted == Clamp(wanted, count)) return wanted;
  if (stopAtEnd && !(bounceBack && backward)) return Clamp(wanted, count);
  if (!bounceBack) return Clamp(direction > 0 ? 1 : count, count);
  backward = direction > 0;
  // The turn at the last step goes straight to the one two before it; the turn at the first allowed step goes to
  // the one after it.
  return Clamp(direction > 0 ? count - 2 : step + 1, count);
}

std::optional<int> StepRules::Next(int step, int count) {
  if (stopAtEnd && step >= count) return std::nullopt;
  return Neighbour(step, bounceBack && backward ? -1 : 1, count);
}

}  // namespace osprey
