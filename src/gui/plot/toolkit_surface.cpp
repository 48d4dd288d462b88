#include "gui/plot/toolkit_surface.h"

#include <wx/brush.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "base/constants.h"
#include "base/error.h"
#include "gui/widgets/convert.h"
#include "plot/plot_painter.h"
#include "plot/polyline.h"

namespace osprey {
namespace {

constexpr double kLargestImageSide = 32000;  // the drawing library's limit
// Time grows with the points of a stroke; those nearer than this to the line through their neighbours are not seen.
constexpr double kUnseenDeviation = 0.1;  // pixels of the device

// Frames, ticks and grids. Off the middle of a pixel they would be blurred over two.
bool IsRuled(std::span<const PlotPoint> points) {
  const auto slanted = [](const PlotPoint& a, const PlotPoint& b) { return a.x != b.x && a.y != b.y; };
  return std::ranges::adjacent_find(points, slanted) == points.end();
}

}  // namespace

ToolkitSurface::ToolkitSurface(wxGraphicsContext& context) : context_{context} {
  context.DisableOffset();
  double a = 1, b = 0, c = 0, d = 1;
  context.GetTransform().Get(&a, &b, &c, &d);
  const double pixelsPerUnit = std::sqrt(std::abs(a * d - b * c));
  unseenDeviation_ = pixelsPerUnit > 0 ? kUnseenDeviation / pixelsPerUnit : 0;
}

ToolkitSurface::~ToolkitSurface() { StrokePendingLines(); }

void ToolkitSurface::DrawLines(std::span<const PlotPoint> points, const PlotPen& pen) {
  if (points.empty()) return;
  std::vector<PlotPoint> shown;
  if (IsRuled(points)) {
    for (const PlotPoint& point : points) shown.push_back({std::round(point.x) + 0.5, std::round(point.y) + 0.5});
  } else {
    shown = ThinPolyline(points, unseenDeviation_);
  }
  if (pendingPen_ != pen) {
    StrokePendingLines();
    pendingLines_ = context_.CreatePath();
    pendingPen_ = pen;
  }
  AddTo(pendingLines_, shown);
}

void ToolkitSurface::StrokePendingLines() {
  if (!pendingPen_) return;
  const PlotPen pen = *std::exchange(pendingPen_, std::nullopt);
  const wxPenStyle style = pen.dashed ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_SOLID;
  context_.SetPen(context_.CreatePen(
      wxGraphicsPenInfo{ToWx(pen.colour), pen.width, style}.Join(wxJOIN_BEVEL).Cap(wxCAP_PROJECTING)));
  context_.StrokePath(pendingLines_);
}

void ToolkitSurface::FillPolygon(std::span<const PlotPoint> corners, const Colour& colour) {
  if (corners.empty()) return;
  wxGraphicsPath path = context_.CreatePath();
  AddTo(path, corners);
  Fill(path, colour);
}

void ToolkitSurface::FillCircle(const PlotPoint& centre, double radius, const Colour& colour) {
  wxGraphicsPath path = context_.CreatePath();
  path.AddCircle(centre.x, centre.y, radius);
  Fill(path, colour);
}

void ToolkitSurface::DrawText(const PlotText& text) {
  StrokePendingLines();
  const wxString shown = ToWx(text.text);
  context_.SetFont(context_.CreateFont(text.size, "Helvetica"));
  double width = 0;
  double height = 0;
  double descent = 0;
  context_.GetTextExtent(shown, &width, &height, &descent);
  context_.PushState();
  context_.Translate(std::round(text.at.x), std::round(text.at.y));
  if (text.direction != TextDirection::Right) context_.Rotate(text.direction == TextDirection::Up ? -kPi / 2 : kPi / 2);
  context_.DrawText(shown, std::round(-AnchorFraction(text.anchor) * width), descent - height);
  context_.PopState();
}

void ToolkitSurface::AddTo(wxGraphicsPath& path, std::span<const PlotPoint> points) const {
  path.MoveToPoint(points[0].x, points[0].y);
  for (const PlotPoint& point : points.subspan(1)) path.AddLineToPoint(point.x, point.y);
}

void ToolkitSurface::Fill(const wxGraphicsPath& path, const Colour& colour) {
  StrokePendingLines();
  context_.SetBrush(wxBrush{ToWx(colour)});
  context_.FillPath(path, wxWINDING_RULE);
}

wxImage DrawPlotImage(std::span<const Plot> plots, int scale) {
  const std::vector<PlotLayout> layouts = ArrangePlots(plots);
  const PlotPoint size = SheetSize(layouts);
  if (std::max(size.x, size.y) * scale > kLargestImageSide) throw Error{"The plots are too large for one image."};
  wxImage image{static_cast<int>(size.x + 1) * scale, static_cast<int>(size.y + 1) * scale};
  image.Clear(255);
  {
    // The image is written when the context goes.
    const std::unique_ptr<wxGraphicsContext> context{wxGraphicsContext::Create(image)};
    context->Scale(scale, scale);
    ToolkitSurface surface{*context};
    DrawSheet(surface, plots, layouts);
  }
  return image;
}

}  // namespace osprey
