// Records plots in the FIG 3.2 format, one pixel a point, to be edited in a drawing program.
#pragma once

#include <map>
#include <string>

#include "plot/plot_surface.h"

namespace osprey {

class FIGPlotDC : public PlotSurface {
 public:
  // The font is named by its procedure in our PostScript files, such as "CFH".
  FIGPlotDC(const std::string& fontProcedure, bool landscape);

  void DrawLines(std::span<const PlotPoint> points, const PlotPen& pen) override;
  void FillPolygon(std::span<const PlotPoint> corners, const Colour& colour) override;
  void FillCircle(const PlotPoint& centre, double radius, const Colour& colour) override;
  void DrawText(const PlotText& text) override;
  void BeginPlot(int number) override;
  void BeginCurve(const PlotCurve& curve) override;
  void EndPlot(int number) override;

  // The whole file.
  std::string Text() const;

 private:
  int ColourNumber(const Colour& colour);
  void WritePoints(std::span<const PlotPoint> points);

  int font_;
  bool landscape_;
  int depth_;
  std::map<int, int> colourNumbers_;  // by 0xRRGGBB
  std::string body_;
};

}  // namespace osprey
