// Records the samples of a plot's curves as two columns of text, a blank line between curves. The numbers are those
// on the plot's axes, energies relative to the Fermi level included, but not cut to the ranges shown.
#pragma once

#include <string>

#include "plot/plot_surface.h"

namespace osprey {

class XYPlotDC : public PlotSurface {
 public:
  void DrawLines(std::span<const PlotPoint>, const PlotPen&) override {}
  void FillPolygon(std::span<const PlotPoint>, const Colour&) override {}
  void FillCircle(const PlotPoint&, double, const Colour&) override {}
  void DrawText(const PlotText&) override {}
  void BeginPlot(int number) override;
  void BeginCurve(const PlotCurve& curve) override;
  void EndPlot(int number) override;

  // The whole file.
  std::string Text() const { return body_ + "# End of File\n"; }

 private:
  void WriteColumns(const std::vector<double>& x, const std::vector<double>& y, double xShift, double yShift);

  std::string body_;
  bool firstCurve_ = true;
};

}  // namespace osprey
