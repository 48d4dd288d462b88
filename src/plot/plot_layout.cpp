#include "plot/plot_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text.h"

namespace osprey {
namespace {

using enum PlotAxisId;

constexpr double kSideMargin = 70;
constexpr double kTopMargin = 80;
constexpr double kBottomMargin = 60;
constexpr double kColourBarWidth = 70;
constexpr double kShortestDrag = 20;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::vector<PlotLabel> TicksWithin(const PlotAxis& axis, const AxisScale& scale) {
  std::vector<PlotLabel> ticks = axis.tickLabels.empty() ? scale.Ticks() : axis.tickLabels;
  const double slack = scale.range.Length() * 1e-9;
  const Interval shown{scale.range.min - slack, scale.range.max + slack};
  std::erase_if(ticks, [&](const PlotLabel& tick) { return !shown.Contains(tick.position); });
  return ticks;
}

double WidestText(const std::vector<PlotLabel>& labels, double size) {
  double widest = 0;
  for (const PlotLabel& label : labels) widest = std::max(widest, EstimateTextWidth(label.text, size));
  return widest;
}

// Three decimals would show an energy in erg as 0.
std::string FormatPosition(double value) {
  return Sprintf(value != 0 && std::abs(value) < 1e-6 ? "%.3e" : "%.3f", value);
}

}  // namespace

PlotLayout::PlotLayout(const Plot& plot, const PlotStyle& style, const PlotPoint& corner)
    : style_{style}, flipped_{plot.flipped}, xReversed_{plot.xReversed}, yReversed_{plot.yReversed} {
  ScaleAxes(plot);
  MeasureLabels(plot);
  const ShownMargins& shown = plot.margins;
  const double left = shown.left ? Margin(plot, PlotSide::Left, kSideMargin) : 0;
  const double right = shown.right ? Margin(plot, PlotSide::Right, kSideMargin) : 0;
  const double top = shown.top ? kTopMargin * style.textScale : 0;
  const double bottom = shown.bottom ? kBottomMargin * style.textScale : 0;
  const double colourBar = plot.WeightExtent() ? kColourBarWidth * style.textScale : 0;

  area_.x = Interval{0, static_cast<double>(flipped_ ? plot.canvasHeight : plot.canvasWidth)} + (corner.x + left);
  area_.y = Interval{0, static_cast<double>(flipped_ ? plot.canvasWidth : plot.canvasHeight)} + (corner.y + top);
  picture_ = {{corner.x, area_.x.max + right + colourBar}, {corner.y, area_.y.max + bottom}};
}

void PlotLayout::ScaleAxes(const Plot& plot) {
  const auto scale = [&](PlotAxisId axis, const Interval& range) {
    return ComputeTics(range, {.axis = axis,
                               .pixels = CarriesX(axis) ? plot.canvasWidth : plot.canvasHeight,
                               .vertical = !RunsHorizontally(Side(axis)),
                               .density = plot.ticDensity});
  };
  for (const PlotAxisId axis : kPlotAxes) {
    const auto& userRange = plot.axes[axis].userRange;
    if (const auto range = userRange ? userRange : plot.DataExtent(axis)) scales_[axis] = scale(axis, *range);
  }
  // A secondary axis with nothing of its own repeats the primary one, when it is asked for or its partner is in use.
  const bool secondaryInUse = scales_[X2] || scales_[Y2] || plot.grid2Shown;
  for (const auto& [secondary, primary] : {std::pair{X2, X}, {Y2, Y}}) {
    if (!scales_[secondary] && (secondaryInUse || plot.axes[secondary].ticksShown)) {
      scales_[secondary] = scales_[primary];
    }
  }
  for (const PlotAxisId axis : kPlotAxes) {
    if (scales_[axis]) ticks_[axis] = TicksWithin(plot.axes[axis], *scales_[axis]);
  }
}

void PlotLayout::MeasureLabels(const Plot& plot) {
  const double size = style_.TickTextSize();
  for (const PlotAxisId axis : kPlotAxes) {
    const bool labelled = plot.axes[axis].ticksShown && !ticks_[axis].empty();
    const double text = RunsHorizontally(Side(axis)) ? size : WidestText(ticks_[axis], size);
    labelDepths_[axis] = kTickLength + (labelled ? kTickTextGap + text : 0);
  }
  // The texts of reference lines stand at the right and the top, outside the tick labels there.
  for (const PlotAxisId axis : kPlotAxes) {
    const double widest = WidestText(plot.axes[axis].lines, size);
    if (widest == 0) continue;
    const PlotAxisId far = CarriesX(axis) ? X2 : Y2;
    labelDepths_[far] += kTickTextGap + (RunsHorizontally(Side(axis)) ? size : widest);
  }
}

double PlotLayout::Margin(const Plot& plot, PlotSide side, double least) const {
  const PlotAxisId axis = *std::ranges::find(kPlotAxes, side, [&](PlotAxisId candidate) { return Side(candidate); });
  const double title = plot.axes[axis].title.empty() ? 0 : 1.5 * style_.AxisTitleSize();
  return std::max(least, std::ceil(labelDepths_[axis] + title + 4));
}

PlotSide PlotLayout::Side(PlotAxisId axis) const {
  if (axis == X || axis == Y) return CarriesX(axis) != flipped_ ? PlotSide::Bottom : PlotSide::Left;
  return CarriesX(axis) != flipped_ ? PlotSide::Top : PlotSide::Right;
}

Interval PlotLayout::Ends(PlotAxisId axis) const {
  const Interval ends = CarriesX(axis) != flipped_ ? area_.x : Interval{area_.y.max, area_.y.min};
  return (CarriesX(axis) ? xReversed_ : yReversed_) ? Interval{ends.max, ends.min} : ends;
}

double PlotLayout::ToPixel(PlotAxisId axis, double value) const {
  if (!scales_[axis]) return kNan;
  const Interval& range = scales_[axis]->range;
  const Interval ends = Ends(axis);
  return ends.min + (value - range.min) / range.Length() * ends.Length();
}

PlotPoint PlotLayout::DataToPixel(double x, double y, PlotAxisId xAxis, PlotAxisId yAxis) const {
  const double alongX = ToPixel(xAxis, x);
  const double alongY = ToPixel(yAxis, y);
  return flipped_ ? PlotPoint{alongY, alongX} : PlotPoint{alongX, alongY};
}

double PlotLayout::PixelToData(PlotAxisId axis, const PlotPoint& pixel) const {
  if (!scales_[axis]) return kNan;
  const Interval& range = scales_[axis]->range;
  const Interval ends = Ends(axis);
  return range.min + ((RunsHorizontally(Side(axis)) ? pixel.x : pixel.y) - ends.min) / ends.Length() * range.Length();
}

std::string PlotLayout::ReadOut(const PlotPoint& pixel) const {
  if (!area_.Contains(pixel)) return {};
  const auto line = [&](int number, PlotAxisId xAxis, PlotAxisId yAxis) -> std::string {
    if (!scales_[xAxis] || !scales_[yAxis]) return {};
    return Sprintf("Position%d: %s %s\n", number, FormatPosition(PixelToData(xAxis, pixel)),
                   FormatPosition(PixelToData(yAxis, pixel)));
  };
  return line(1, X, Y) + line(2, X2, Y2);
}

std::optional<PerAxis<std::optional<Interval>>> PlotLayout::Zoom(const PlotPoint& from, const PlotPoint& to) const {
  if (std::abs(to.x - from.x) <= kShortestDrag || std::abs(to.y - from.y) <= kShortestDrag) return std::nullopt;
  PerAxis<std::optional<Interval>> ranges;
  for (const PlotAxisId axis : kPlotAxes) {
    if (scales_[axis]) ranges[axis] = Interval::Between(PixelToData(axis, from), PixelToData(axis, to));
  }
  for (const auto& [secondary, primary] : {std::pair{X2, X}, {Y2, Y}}) {
    if (ranges[secondary] == ranges[primary]) ranges[secondary].reset();  // goes on repeating the primary axis
  }
  return ranges;
}

std::vector<PlotLayout> ArrangePlots(std::span<const Plot> plots, const PlotStyle& style) {
  std::vector<PlotLayout> layouts;
  double leftEdge = 0;
  for (const Plot& plot : plots) leftEdge = std::max(leftEdge, layouts.emplace_back(plot, style).area().x.min);

  PlotPoint next;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const bool stacked = plots[i].flipped;
    const PlotPoint corner{stacked ? leftEdge - layouts[i].area().x.min : next.x, next.y};
    if (corner != PlotPoint{}) layouts[i] = PlotLayout{plots[i], style, corner};
    next = stacked ? PlotPoint{0, layouts[i].picture().y.max} : PlotPoint{layouts[i].picture().x.max, 0};
  }
  return layouts;
}

PlotPoint SheetSize(std::span<const PlotLayout> layouts) {
  PlotPoint size;
  for (const PlotLayout& layout : layouts) {
    size = {std::max(size.x, layout.picture().x.max), std::max(size.y, layout.picture().y.max)};
  }
  return size;
}

}  // namespace osprey
