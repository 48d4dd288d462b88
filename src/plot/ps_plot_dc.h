// Records plots as Encapsulated PostScript, one pixel a point.
#pragma once

#include <optional>
#include <string>

#include "plot/plot_surface.h"

namespace osprey {

class PSPlotDC : public PlotSurface {
 public:
  // `fontProcedure` is one of the prologue's, such as "CFH". Large print is set in Arial.
  PSPlotDC(std::string fontProcedure, bool largePrint);

  void DrawLines(std::span<const PlotPoint> points, const PlotPen& pen) override;
  void FillPolygon(std::span<const PlotPoint> corners, const Colour& colour) override;
  void FillCircle(const PlotPoint& centre, double radius, const Colour& colour) override;
  void DrawText(const PlotText& text) override;
  void BeginPlot(int number) override;
  void EndPlot(int number) override;

  // The whole file.
  std::string Text() const;

 private:
  void AddBoxPoint(const PlotPoint& point, double reach = 0);
  void AddTextBox(const PlotText& text);
  void WritePath(std::span<const PlotPoint> points);
  void SetColour(const Colour& colour);
  std::string Prologue() const;
  int FontFactor() const { return largePrint_ ? 3 : 2; }

  std::string fontProcedure_;
  bool largePrint_;
  std::string body_;
  PlotPen pen_;  // as PostScript has it at the end of the body
  std::optional<Interval> boxX_;
  std::optional<Interval> boxY_;
};

}  // namespace osprey
