#include "geometry/orbital_lists.h"

#include <algorithm>

namespace osprey::inline GeometryTools {

OrbitalLists ResetOrbitalLists(int count) {
  OrbitalLists lists;
  lists.fill(std::vector<double>(std::max(count, 0)));
  return lists;
}

OrbitalLists SumOrbitalByType(const MolecularOrbital& orbital, int atomCount) {
  constexpr int kLastShell = 8;
  constexpr int kUnusedKind = 4;  // between the p and the d kinds
  OrbitalLists lists = ResetOrbitalLists(atomCount);
  for (const OrbitalTerm& term : orbital.terms) {
    const int shell = term.code / 10, kind = term.code % 10;
    const int firstShell = kind == 0 ? 1 : kind < kUnusedKind ? 2 : 3;
    if (kind == kUnusedKind || shell < firstShell || shell > kLastShell || term.atomIndex < 0 ||
        term.atomIndex >= atomCount)
      continue;
    lists[kind < kUnusedKind ? kind : kind - 1][term.atomIndex] += term.coefficient;
  }
  return lists;
}

}  // namespace osprey::inline GeometryTools
