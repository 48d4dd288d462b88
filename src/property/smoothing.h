// Gaussian smoothing of curves and broadening of line spectra.
#pragma once

#include <span>
#include <vector>

#include "base/interval.h"
#include "model/property_item.h"

namespace osprey {

// A Gaussian's full width at half maximum over its standard deviation.
inline constexpr double kFullWidthPerSigma = 2.3548200450309493;

// Spreads every value by a Gaussian of standard deviation `sigma`. The area under the curve stays the same: what would
// leave the grid is mirrored back at its ends. The positions rise or fall, in steps that need not be equal.
std::vector<double> SmoothGaussian(std::span<const double> positions, std::span<const double> values, double sigma);

// The same on the point numbers, for columns whose x may be in any order.
std::vector<double> SmoothByIndex(std::span<const double> values, double sigma);

// Replaces lines (x in cm^-1, y their heights) by Gaussians that fall to 1/e at `width`, on a grid over `range` and a
// margin. The highest point becomes 1.
PropertySeries BroadenLines(const PropertySeries& lines, const Interval& range, double width);

}  // namespace osprey
