// Everything that one X/Y plot shows, as a plain value. PlotLayout places it and DrawAll paints it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "plot/plot_curve.h"

namespace osprey {

inline constexpr std::array kPlotAxes{PlotAxisId::X, PlotAxisId::Y, PlotAxisId::X2, PlotAxisId::Y2};

// One value for each of the four axes.
template <class T>
struct PerAxis {
  std::array<T, 4> values{};

  T& operator[](PlotAxisId axis) { return values[static_cast<int>(axis)]; }
  const T& operator[](PlotAxisId axis) const { return values[static_cast<int>(axis)]; }
  bool operator==(const PerAxis&) const = default;
};

// A place on an axis, as the axis shows it (no curve's shift is added).
struct PlotLabel {
  double position = 0;
  std::string text;

  bool operator==(const PlotLabel&) const = default;
};

struct PlotAxis {
  std::string title;
  std::optional<Interval> userRange;  // without one the axis follows the curves
  bool ticksShown = false;
  bool ticksMirrored = false;  // bare tick marks on the opposite side too
  bool endTicksOnly = false;
  std::vector<PlotLabel> tickLabels;  // replace the computed ticks, like the special points of a band path
  std::vector<PlotLabel> lines;       // drawn across the plot, their texts at the right or the top
};

struct ShownMargins {
  bool left = true;
  bool right = true;
  bool top = true;
  bool bottom = true;
};

struct Plot {
  static constexpr int kSmallestCanvas = 100;
  static constexpr int kLargestCanvas = 10000;

  // The size before flipping, in pixels. Throws for one that cannot be drawn.
  void SetCanvasSize(int width, int height);

  // Of the shifted samples and the shown integrals that are drawn against the axis.
  std::optional<Interval> DataExtent(PlotAxisId axis) const;
  // Of the curves that are coloured by weight.
  std::optional<Interval> WeightExtent() const;

  // The curve that passes closest to a point given in the values of the X and Y axes.
  std::optional<int> FindNearestPoint(double x, double y) const;

  int number = 1;  // names the plot in the comments of an exported file
  std::string title;
  std::vector<PlotCurve> curves;
  PerAxis<PlotAxis> axes{{PlotAxis{.ticksShown = true}, PlotAxis{.ticksShown = true}}};
  int canvasWidth = 300;
  int canvasHeight = 600;
  ShownMargins margins;
  bool flipped = false;  // x runs upwards, y to the right
  bool xReversed = false;
  bool yReversed = false;
  bool gridShown = false;
  bool grid2Shown = false;
  int ticDensity = 3;  // 1 to 5
};

}  // namespace osprey
