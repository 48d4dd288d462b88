// New data from loaded grids: sums and differences, and averages over lattice planes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/iso_data_set.h"
#include "model/property_item.h"

namespace osprey {

enum class GridOperation { Add, Subtract };

struct Combination {
  GridOperation operation = GridOperation::Add;
  double factor = 1;  // 0 counts as 1
  std::string name;
};

// (first + second) * factor or (first - second) * factor, as a signed set. Refuses grids whose points differ.
IsoDataSet GenerateNewDataSet(const IsoDataSet& first, const IsoDataSet& second, const Combination& combination);

struct Profile {
  double length = 0;  // of the cell edge, in angstrom
  double step = 0;    // plane n lies at n * step
  std::vector<double> means;
};

// Along a, b and c. A far plane that repeats the first one counts once in the means.
std::array<Profile, 3> PlaneAverages(const IsoDataSet& grid, const GridBox& box);
// The three as curves, c first.
PropertyItem PlotWorkFunction(const IsoDataSet& grid, const GridBox& box);

}  // namespace osprey
