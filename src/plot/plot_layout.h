// Where a plot lies in its picture, and the one mapping between values and pixels. Curves, ticks, grids, the read-out
// and the zoom all go through it, so they agree however the plot is flipped or reversed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plot/axis_scale.h"
#include "plot/clipping.h"
#include "plot/plot.h"

namespace osprey {

// Sizes that differ between the screen, a presentation and large print.
struct PlotStyle {
  double TickTextSize() const { return 12 * textScale; }
  double AxisTitleSize() const { return 16 * textScale; }
  double TitleSize() const { return 24 * textScale; }

  double lineWidth = 1;
  double textScale = 1;
};

inline constexpr double kTickLength = 10;
inline constexpr double kTickTextGap = 3;

enum class PlotSide { Bottom, Left, Top, Right };

constexpr bool RunsHorizontally(PlotSide side) { return side == PlotSide::Bottom || side == PlotSide::Top; }

class PlotLayout {
 public:
  // `corner` is the top left of the picture. The left and right margins grow when their labels need it.
  explicit PlotLayout(const Plot& plot, const PlotStyle& style = {}, const PlotPoint& corner = {});

  const PlotStyle& style() const { return style_; }
  const PlotRectangle& picture() const { return picture_; }
  const PlotRectangle& area() const { return area_; }

  // Nothing for an axis that has no range.
  const std::optional<AxisScale>& Scale(PlotAxisId axis) const { return scales_[axis]; }
  // Those within the range: the axis's own labels, or else the computed ones.
  const std::vector<PlotLabel>& Ticks(PlotAxisId axis) const { return ticks_[axis]; }
  PlotSide Side(PlotAxisId axis) const;
  // How far the ticks and texts of an axis reach out from the frame, its title aside.
  double LabelDepth(PlotAxisId axis) const { return labelDepths_[axis]; }

  // These give NaN for an axis without a range.
  double ToPixel(PlotAxisId axis, double value) const;
  PlotPoint DataToPixel(double x, double y, PlotAxisId xAxis = PlotAxisId::X, PlotAxisId yAxis = PlotAxisId::Y) const;
  double PixelToData(PlotAxisId axis, const PlotPoint& pixel) const;

  // The values under the mouse as text; empty outside the plot area.
  std::string ReadOut(const PlotPoint& pixel) const;
  // The ranges of a dragged rectangle, for the axes that have one. Nothing for a drag too short to be meant.
  std::optional<PerAxis<std::optional<Interval>>> Zoom(const PlotPoint& from, const PlotPoint& to) const;

 private:
  void ScaleAxes(const Plot& plot);
  void MeasureLabels(const Plot& plot);
  double Margin(const Plot& plot, PlotSide side, double least) const;
  // The pixels of the axis's minimum and maximum.
  Interval Ends(PlotAxisId axis) const;

  PlotStyle style_;
  bool flipped_;
  bool xReversed_;
  bool yReversed_;
  PerAxis<std::optional<AxisScale>> scales_;
  PerAxis<std::vector<PlotLabel>> ticks_;
  PerAxis<double> labelDepths_;
  PlotRectangle picture_;
  PlotRectangle area_;
};

// Places plots side by side, or one below the other when they are flipped, with their frames in line.
std::vector<PlotLayout> ArrangePlots(std::span<const Plot> plots, const PlotStyle& style = {});

// The bottom right corner of all pictures.
PlotPoint SheetSize(std::span<const PlotLayout> layouts);

}  // namespace osprey
