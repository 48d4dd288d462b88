// One curve of an X/Y plot: its samples, its integral and how it is drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/colour.h"
#include "base/interval.h"

namespace osprey {

// Unless the plot is flipped, X is at the bottom, Y at the left, X2 at the top and Y2 at the right.
enum class PlotAxisId { X = 0, Y = 1, X2 = 2, Y2 = 3 };

constexpr bool CarriesX(PlotAxisId axis) { return axis == PlotAxisId::X || axis == PlotAxisId::X2; }

enum class CurveStyle {
  Line = 1,
  FatBand = 5,        // as thick as its weights
  WeightColours = 6,  // coloured by its weights, with a colour bar beside the plot
};

struct CurveReading {
  double value = 0;
  double integral = 0;
};

struct PlotCurve {
  void AddPoint(double pointX, double pointY, double pointWeight = 0);

  // Added to every value when it is drawn, such as minus the Fermi energy.
  void SetShift(double alongX, double alongY);

  // The running integral by right-end rectangles, in the direction that `integralAlongX` gives.
  void ComputeIntegral();

  // Interpolates at `position`, which is sought among the y values when `byY`. Before the first sample that sample is
  // the answer, beyond the last one 0.
  CurveReading ValueAtX(bool byY, double position) const;

  // The first interval that holds `atX` and whose left sample lies within a tenth of `atY`, as drawn.
  std::optional<int> FindSegmentNear(double atX, double atY) const;

  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> integral;  // one a sample, or empty
  std::vector<double> weight;    // one a sample; only the two weighted styles need it
  std::vector<std::string> pointLabels;  // one a sample, or empty; a text shown beside its sample, as a reflection
  // Samples that no line leads to: each begins a run of its own, as the first point after a jump of a band path.
  std::vector<std::size_t> breaks;
  // True for y(x). False for x(y), as in a density of states. It decides towards which axis the curve is filled, and
  // whether the integral is drawn against Y2 or against X2.
  bool integralAlongX = true;
  double xShift = 0;
  double yShift = 0;
  bool showIntegral = false;
  bool fill = false;
  bool dashed = false;
  CurveStyle style = CurveStyle::Line;
  Colour colour;        // of the line and the fill
  Colour weightColour;  // of a fat band
  PlotAxisId xAxis = PlotAxisId::X;
  PlotAxisId yAxis = PlotAxisId::Y;

  bool operator==(const PlotCurve&) const = default;
};

// Red through magenta to blue for fractions from 0 to 1, in 256 steps.
Colour PaletteColour(double fraction);

}  // namespace osprey
