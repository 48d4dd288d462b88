// What a plot is painted on: a window, a bitmap or a file. Places are in pixels, with y pointing down.
#pragma once

#include <span>
#include <string>

#include "plot/plot_curve.h"

namespace osprey {

struct PlotPoint {
  double x = 0;
  double y = 0;

  bool operator==(const PlotPoint&) const = default;
};

struct PlotPen {
  Colour colour;
  double width = 1;
  bool dashed = false;

  bool operator==(const PlotPen&) const = default;
};

enum class TextAnchor { Start, Middle, End };
enum class TextDirection { Right, Up, Down };

struct PlotText {
  std::string text;
  PlotPoint at;      // on the baseline
  double size = 12;  // of the font, in pixels
  TextAnchor anchor = TextAnchor::Middle;
  TextDirection direction = TextDirection::Right;
};

// The part of a text's width that lies before its anchor.
constexpr double AnchorFraction(TextAnchor anchor) { return static_cast<int>(anchor) / 2.0; }

// The width in a sans-serif font, roughly. Layout uses it in place of a device's measure, so that a plot is arranged
// alike on the screen and in a file.
double EstimateTextWidth(const std::string& text, double size);

class PlotSurface {
 public:
  virtual ~PlotSurface() = default;

  virtual void DrawLines(std::span<const PlotPoint> points, const PlotPen& pen) = 0;
  virtual void FillPolygon(std::span<const PlotPoint> corners, const Colour& colour) = 0;
  virtual void FillCircle(const PlotPoint& centre, double radius, const Colour& colour) = 0;
  virtual void DrawText(const PlotText& text) = 0;

  // For surfaces that record more than the picture. Every curve is announced before it is drawn.
  virtual void BeginPlot(int /*number*/) {}
  virtual void BeginCurve(const PlotCurve& /*curve*/) {}
  virtual void EndPlot(int /*number*/) {}
};

}  // namespace osprey
