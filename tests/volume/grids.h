// Grids sampled from a formula.
#pragma once

#include <functional>
#include <memory>

#include "model/iso_data_set.h"

namespace osprey {

inline const GridBox kTriclinicBox{{1, -2, 0.5}, {{6, 0, 0}, {1.5, 6.5, 0}, {-1, 1.2, 7}}};

// `field` is given fractional coordinates.
inline std::shared_ptr<IsoDataSet> SampledGrid(std::array<int, 3> counts, GridLayout layout,
                                               const std::function<double(const Vector3&)>& field) {
  auto grid = std::make_shared<IsoDataSet>();
  grid->countA = counts[0];
  grid->countB = counts[1];
  grid->countC = counts[2];
  grid->layout = layout;
  const auto at = [&](int index, int axis) { return static_cast<double>(index) / grid->Divisions(axis); };
  for (int k = 0; k < counts[2]; ++k) {
    for (int j = 0; j < counts[1]; ++j) {
      for (int i = 0; i < counts[0]; ++i) grid->values.push_back(field({at(i, 0), at(j, 1), at(k, 2)}));
    }
  }
  grid->UpdateRange();
  return grid;
}

}  // namespace osprey
