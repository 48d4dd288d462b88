// Small services of the records: orbital counts, the lookup table, warnings once per run.
#include <algorithm>

#include "eht/engine.h"

namespace osprey {

int EhtAtom::OrbitalCount() const {
  if (IsDummy()) return 0;
  int count = 0;
  for (int l = 0; l < kShellKinds; ++l)
    if (shells[l].n != 0) count += kShellSize[l];
  return count;
}

void EhtRun::Warn(const std::string& text) {
  if (std::find(shownMessages.begin(), shownMessages.end(), text) != shownMessages.end()) return;
  shownMessages.push_back(text);
  ShowMessage(text);
}

}  // namespace osprey
