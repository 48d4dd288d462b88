// Paints plots with the toolkit: on the screen, into an image or on paper.
#pragma once

#include <wx/graphics.h>
#include <wx/image.h>

#include <optional>
#include <span>

#include "plot/plot.h"
#include "plot/plot_surface.h"

namespace osprey {

// Lines of one pen that follow each other are stroked together, which costs little more than one of them; the
// painting is complete when the surface goes.
class ToolkitSurface : public PlotSurface {
 public:
  explicit ToolkitSurface(wxGraphicsContext& context);
  ~ToolkitSurface() override;
  ToolkitSurface(const ToolkitSurface&) = delete;
  ToolkitSurface& operator=(const ToolkitSurface&) = delete;

  void DrawLines(std::span<const PlotPoint> points, const PlotPen& pen) override;
  void FillPolygon(std::span<const PlotPoint> corners, const Colour& colour) override;
  void FillCircle(const PlotPoint& centre, double radius, const Colour& colour) override;
  void DrawText(const PlotText& text) override;

 private:
  void AddTo(wxGraphicsPath& path, std::span<const PlotPoint> points) const;
  void Fill(const wxGraphicsPath& path, const Colour& colour);
  void StrokePendingLines();

  wxGraphicsContext& context_;
  wxGraphicsPath pendingLines_;
  std::optional<PlotPen> pendingPen_;  // none while no line waits
  double unseenDeviation_ = 0;         // in the units of the drawing
};

// The plots on white, arranged as on the screen and enlarged by `scale`. Throws when the image would be too large.
wxImage DrawPlotImage(std::span<const Plot> plots, int scale = 1);

}  // namespace osprey
