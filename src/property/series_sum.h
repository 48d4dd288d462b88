// The sum of densities or populations, which are functions of the energy in their `y`.
#pragma once

#include "model/property_item.h"

namespace osprey {

struct SeriesSum {
  // On the energies of the first series that is added.
  SeriesSum() = default;
  explicit SeriesSum(const std::vector<double>& energies);

  // A null or empty series adds nothing. One on another grid, as after a merge, is interpolated.
  void Add(const PropertySeries* series);

  PropertySeries total;
  int count = 0;
  bool allHaveIntegrals = true;
};

}  // namespace osprey
