// The range of an axis as it is drawn, and the search for tick steps whose labels fit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/plot.h"

namespace osprey {

struct AxisScale {
  // The multiples of the step within the range, with their texts.
  std::vector<PlotLabel> Ticks() const;

  Interval range;
  double step = 1;
  int decimals = 0;
  bool exponential = false;
};

struct AxisRoom {
  PlotAxisId axis = PlotAxisId::X;
  int pixels = 0;
  bool vertical = false;
  int density = 3;
};

// Sorts the range, widens it a little, and takes the smallest step of 1, 2 or 5 times a power of ten that leaves room
// for the labels. Nothing for a range that is empty or not finite.
std::optional<AxisScale> ComputeTics(const Interval& range, const AxisRoom& room);

}  // namespace osprey
