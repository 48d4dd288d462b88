// Paints plots with the toolkit: on the screen, into an image or on paper.
#pragma once

#include <wx/graphics.h>
#include <wx/image.h>

#include <span>

#include "plot/plot.h"
#include "plot/plot_surface.h"

namespace osprey {

class ToolkitSurface : public PlotSurface {
 public:
  explicit ToolkitSurface(wxGraphicsContext& context);

  void DrawLines(std::span<const PlotPoint> points, const PlotPen& pen) override;
  void FillPolygon(std::span<const PlotPoint> corners, const Colour& colour) override;
  void FillCircle(const PlotPoint& centre, double radius, const Colour& colour) override;
  void DrawText(const PlotText& text) override;

 private:
  wxGraphicsPath PathOf(std::span<const PlotPoint> points) const;
  void Fill(const wxGraphicsPath& path, const Colour& colour);

  wxGraphicsContext& context_;
};

// The plots on white, arranged as on the screen and enlarged by `scale`. Throws when the image would be too large.
wxImage DrawPlotImage(std::span<const Plot> plots, int scale = 1);

}  // namespace osprey
