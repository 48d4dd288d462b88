// A large grid for the benchmarks of surfaces and slices.
#pragma once

#include <cmath>

#include "base/constants.h"
#include "volume/page_refresh.h"

namespace osprey {

inline constexpr GridBox kTenAngstromCube{{}, Matrix3::Diagonal({10, 10, 10})};
inline constexpr GridFrame kThreeCellsEachWay{kTenAngstromCube, kTenAngstromCube, {{}, {3, 3, 3}}};

// A maximum on each corner and face centre of the cell.
inline SurfacePage DensityPage() {
  constexpr int kPoints = 200;
  IsoDataSet grid;
  grid.countA = grid.countB = grid.countC = kPoints;
  const auto wave = [](int index) { return std::cos(2 * kPi * index / kPoints); };
  for (int k = 0; k < kPoints; ++k) {
    for (int j = 0; j < kPoints; ++j) {
      for (int i = 0; i < kPoints; ++i) grid.values.push_back(wave(i) * wave(j) * wave(k));
    }
  }
  grid.UpdateRange();
  SurfacePage page;
  SetDataSets(page, {grid});
  return page;
}

}  // namespace osprey
