#include "plot/plot_painter.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "plot/curve_painter.h"

namespace osprey {
namespace {

using enum PlotAxisId;
using enum PlotSide;

constexpr Colour kGridGrey = Colour::FromBytes(160, 160, 160);
constexpr double kCapitalHeight = 0.72;  // in font sizes
constexpr double kDescent = 0.22;

constexpr PlotSide Opposite(PlotSide side) { return static_cast<PlotSide>((static_cast<int>(side) + 2) % 4); }

class PlotPainter {
 public:
  PlotPainter(PlotSurface& surface, const Plot& plot, const PlotLayout& layout)
      : surface_{surface}, plot_{plot}, layout_{layout}, style_{layout.style()}, area_{layout.area()} {}

  void DrawGrid(PlotAxisId axis) const {
    for (const PlotLabel& tick : layout_.Ticks(axis)) DrawAcross(axis, layout_.ToPixel(axis, tick.position), kGridGrey);
  }

  void DrawTicks(PlotAxisId axis) const {
    const PlotAxis& settings = plot_.axes[axis];
    const PlotSide side = layout_.Side(axis);
    std::vector<PlotLabel> ticks = layout_.Ticks(axis);
    const bool computed = settings.tickLabels.empty();
    if (computed && settings.endTicksOnly && ticks.size() > 2) ticks = {ticks.front(), ticks.back()};

    for (const PlotLabel& tick : ticks) {
      const double pixel = layout_.ToPixel(axis, tick.position);
      if (settings.ticksShown) DrawTickMark(side, pixel);
      if (settings.ticksMirrored) DrawTickMark(Opposite(side), pixel);
    }
    if (!settings.ticksShown) return;
    if (!computed) {
      for (const PlacedName& name : Spread(axis, ticks))
        DrawLabel(side, KeptFromNeighbours(side, name.pixel, name.text), kTickLength + kTickTextGap, name.text);
      return;
    }
    for (const PlotLabel& tick : Thinned(axis, ticks)) {
      const double pixel = layout_.ToPixel(axis, tick.position);
      if (KeptFromNeighbours(side, pixel, tick.text) == pixel)
        DrawLabel(side, pixel, kTickLength + kTickTextGap, tick.text);
    }
  }

  void DrawFrameAndTitles() const {
    const auto [left, right] = area_.x;
    const auto [top, bottom] = area_.y;
    const PlotPoint frame[] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}, {left, bottom}};
    surface_.DrawLines(frame, Pen());
    if (!plot_.title.empty() && plot_.margins.top) {
      surface_.DrawText({plot_.title, {(left + right) / 2, TitleBaseline()}, style_.TitleSize()});
    }
    for (const PlotAxisId axis : kPlotAxes) DrawAxisTitle(axis);
  }

  void DrawReferenceLines(PlotAxisId axis) const {
    const PlotAxisId far = CarriesX(axis) ? X2 : Y2;
    const PlotSide side = layout_.Side(far);
    for (const PlotLabel& line : plot_.axes[axis].lines) {
      const double pixel = layout_.ToPixel(axis, line.position);
      if (!(pixel > Span(side).min + 0.5 && pixel < Span(side).max - 0.5)) continue;
      DrawAcross(axis, pixel, {});
      if (line.text.empty() || !HasMargin(side)) continue;
      const double depth = RunsHorizontally(side) ? style_.TickTextSize() : Width(line.text);
      DrawLabel(side, pixel, plot_.axes[far].ticksShown ? layout_.LabelDepth(far) - depth : kTickLength, line.text);
    }
  }

  void DrawColourBar(const Interval& range) const {
    constexpr int kSteps = 256;
    const double left = layout_.picture().x.max - 80 * style_.textScale;
    const double height = std::min<double>(kSteps, area_.y.Length());
    const double bottom = (area_.y.min + area_.y.max + height) / 2;
    // Each step reaches to the top, so that smoothed edges leave no light seams between them.
    for (int step = 0; step < kSteps; ++step) {
      const double from = bottom - height * step / kSteps;
      const PlotPoint box[] = {{left, from}, {left + 8, from}, {left + 8, bottom - height}, {left, bottom - height}};
      surface_.FillPolygon(box, PaletteColour((step + 0.5) / kSteps));
    }
    const double size = style_.TickTextSize();
    const auto label = [&](double weight, double fraction) {
      const PlotPoint at{left + 12, bottom - height * fraction + size * kCapitalHeight / 2};
      surface_.DrawText({Sprintf("%.4f", weight), at, size, TextAnchor::Start});
    };
    label(range.min, 0);
    label(range.max, 1);
    const double zero = -range.min / range.Length();
    if (zero * height > size && (1 - zero) * height > size) label(0, zero);
  }

 private:
  PlotPen Pen(const Colour& colour = {}) const { return {colour, style_.lineWidth}; }
  double Width(const std::string& text) const { return EstimateTextWidth(text, style_.TickTextSize()); }
  const Interval& Span(PlotSide side) const { return RunsHorizontally(side) ? area_.x : area_.y; }

  bool HasMargin(PlotSide side) const {
    const ShownMargins& shown = plot_.margins;
    return side == Left ? shown.left : side == Right ? shown.right : side == Top ? shown.top : shown.bottom;
  }

  // The place at `along` on a side of the frame, moved outwards by `out`.
  PlotPoint Outside(PlotSide side, double along, double out) const {
    switch (side) {
      case Bottom: return {along, area_.y.max + out};
      case Top: return {along, area_.y.min - out};
      case Left: return {area_.x.min - out, along};
      case Right: break;
    }
    return {area_.x.max + out, along};
  }

  void DrawAcross(PlotAxisId axis, double pixel, const Colour& colour) const {
    const PlotSide side = layout_.Side(axis);
    const PlotPoint ends[] = {Outside(side, pixel, 0), Outside(Opposite(side), pixel, 0)};
    surface_.DrawLines(ends, Pen(colour));
  }

  void DrawTickMark(PlotSide side, double pixel) const {
    const PlotPoint ends[] = {Outside(side, pixel, 0), Outside(side, pixel, kTickLength)};
    if (HasMargin(side)) surface_.DrawLines(ends, Pen());
  }

  void DrawLabel(PlotSide side, double pixel, double out, const std::string& text) const {
    if (!HasMargin(side) || text.empty()) return;
    const double size = style_.TickTextSize();
    PlotPoint at = Outside(side, pixel, out);
    if (side != Top) at.y += size * kCapitalHeight / (side == Bottom ? 1 : 2);
    const TextAnchor anchor = side == Left ? TextAnchor::End : side == Right ? TextAnchor::Start : TextAnchor::Middle;
    surface_.DrawText({text, at, size, anchor});
  }

  // The room that a label takes along its axis.
  double Extent(PlotSide side, const std::string& text) const {
    return RunsHorizontally(side) ? Width(text) : style_.TickTextSize();
  }

  // Plots that are joined without a margin keep their labels to themselves: a name moves in, a number is left out.
  double KeptFromNeighbours(PlotSide side, double pixel, const std::string& text) const {
    const double half = Extent(side, text) / 2;
    const PlotSide low = RunsHorizontally(side) ? Left : Top;
    if (!HasMargin(low)) pixel = std::max(pixel, Span(side).min + half);
    return HasMargin(Opposite(low)) ? pixel : std::min(pixel, Span(side).max - half);
  }

  // Where numbers would touch, only every second, fifth or tenth tick gets one.
  std::vector<PlotLabel> Thinned(PlotAxisId axis, std::vector<PlotLabel> ticks) const {
    if (ticks.size() < 3) return ticks;
    double needed = 0;
    for (const PlotLabel& tick : ticks) needed = std::max(needed, Extent(layout_.Side(axis), tick.text) + kTickTextGap);
    const double room = std::abs(layout_.ToPixel(axis, ticks[1].position) - layout_.ToPixel(axis, ticks[0].position));
    const int stride = room >= needed ? 1 : 2 * room >= needed ? 2 : 5 * room >= needed ? 5 : 10;
    const double step = layout_.Scale(axis)->step;
    std::erase_if(ticks,
                  [&](const PlotLabel& tick) { return std::fmod(std::round(tick.position / step), stride) != 0; });
    return ticks;
  }

  struct PlacedName {
    double pixel;
    std::string text;
    double tick = pixel;  // where its tick stands
  };

  // Names at one place, as at a jump of a band path that a file gives so, become one: "U|K". Names of ticks that
  // are merely close, as at the ends of a short segment, are each drawn: where they would touch, a run of them is
  // spread about its middle, just far enough apart, while the ticks stay where they are. A run stays between the
  // first and the last tick, so that the name of a path's end stands at the frame's corner, not beyond it. A run that
  // cannot be spread so that each name stays nearer its own tick than any other keeps its names at their ticks, and
  // leaves out each that would touch the one kept before it.
  std::vector<PlacedName> Spread(PlotAxisId axis, const std::vector<PlotLabel>& ticks) const {
    const PlotSide side = layout_.Side(axis);
    std::vector<PlacedName> names;
    for (const PlotLabel& tick : ticks) {
      const double pixel = layout_.ToPixel(axis, tick.position);
      if (!names.empty() && std::abs(pixel - names.back().pixel) < 0.5) {
        if (names.back().text != tick.text) names.back().text += "|" + tick.text;
      } else {
        names.push_back({pixel, tick.text});
      }
    }
    std::ranges::sort(names, {}, &PlacedName::pixel);
    if (names.empty()) return names;
    const double lowest = names.front().pixel, highest = names.back().pixel;
    std::vector<double> tickPixels;
    for (const PlacedName& name : names) tickPixels.push_back(name.tick);
    const auto needed = [&](std::size_t i) {
      return (Extent(side, names[i - 1].text) + Extent(side, names[i].text)) / 2 + kTickTextGap;
    };
    for (std::size_t first = 0; first < names.size();) {
      // The run that touches: each laid at the least distance from the one before it, about their middle.
      std::size_t end = first + 1;
      while (end < names.size() && names[end].pixel - names[end - 1].pixel < needed(end)) ++end;
      if (end - first > 1) {
        std::vector<double> laid{0};
        for (std::size_t i = first + 1; i < end; ++i) laid.push_back(laid.back() + needed(i));
        double middle = 0, laidMiddle = 0;
        for (std::size_t i = first; i < end; ++i) {
          middle += names[i].pixel / static_cast<double>(end - first);
          laidMiddle += laid[i - first] / static_cast<double>(end - first);
        }
        double origin = middle - laidMiddle;
        const double floor = first > 0 ? names[first - 1].pixel + needed(first) : lowest;
        if (floor + laid.back() <= highest) origin = std::clamp(origin, floor, highest - laid.back());
        const auto nearestTick = [&](double pixel) {
          return std::ranges::min(tickPixels, {}, [&](double tick) { return std::abs(tick - pixel); });
        };
        bool nearOwn = true;
        for (std::size_t i = first; i < end; ++i) nearOwn &= nearestTick(origin + laid[i - first]) == names[i].tick;
        for (std::size_t i = first; i < end; ++i) names[i].pixel = nearOwn ? origin + laid[i - first] : names[i].tick;
        if (!nearOwn) {
          for (std::size_t i = first + 1; i < end; ++i) {
            if (names[i].pixel - names[i - 1].pixel < needed(i)) names.erase(names.begin() + i--), --end;
          }
        }
      }
      first = end;
    }
    return names;
  }

  double TitleBaseline() const {
    const PlotAxisId top = plot_.flipped ? Y2 : X2;
    const double axisTitle = plot_.axes[top].title.empty() ? 0 : 1.4 * style_.AxisTitleSize();
    const double above = area_.y.min - layout_.LabelDepth(top) - axisTitle - 0.5 * style_.TitleSize();
    return std::max(above, layout_.picture().y.min + 0.8 * style_.TitleSize());
  }

  void DrawAxisTitle(PlotAxisId axis) const {
    const PlotSide side = layout_.Side(axis);
    if (plot_.axes[axis].title.empty() || !HasMargin(side)) return;
    const double size = style_.AxisTitleSize();
    // Only the title at the bottom turns its head to the frame.
    const double out = layout_.LabelDepth(axis) + size * (0.35 + (side == Bottom ? kCapitalHeight : kDescent));
    const TextDirection direction = side == Left    ? TextDirection::Up
                                    : side == Right ? TextDirection::Down
                                                    : TextDirection::Right;
    const double middle = (Span(side).min + Span(side).max) / 2;
    surface_.DrawText({plot_.axes[axis].title, Outside(side, middle, out), size, TextAnchor::Middle, direction});
  }

  PlotSurface& surface_;
  const Plot& plot_;
  const PlotLayout& layout_;
  const PlotStyle& style_;
  const PlotRectangle& area_;
};

}  // namespace

void DrawAll(PlotSurface& surface, const Plot& plot, const PlotLayout& layout) {
  const PlotPainter painter{surface, plot, layout};
  const std::optional<Interval> weights = plot.WeightExtent();
  surface.BeginPlot(plot.number);
  for (const PlotAxisId axis : kPlotAxes) {
    if (axis == X || axis == Y ? plot.gridShown : plot.grid2Shown) painter.DrawGrid(axis);
  }
  for (const PlotCurve& curve : plot.curves) DrawCurve(surface, curve, layout, weights.value_or(Interval{}));
  if (weights) painter.DrawColourBar(*weights);
  for (const PlotAxisId axis : kPlotAxes) painter.DrawTicks(axis);
  painter.DrawFrameAndTitles();
  for (const PlotAxisId axis : kPlotAxes) painter.DrawReferenceLines(axis);
  surface.EndPlot(plot.number);
}

void DrawSheet(PlotSurface& surface, std::span<const Plot> plots, std::span<const PlotLayout> layouts) {
  for (std::size_t i = 0; i < plots.size(); ++i) DrawAll(surface, plots[i], layouts[i]);
}

}  // namespace osprey
