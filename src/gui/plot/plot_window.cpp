#include "gui/plot/plot_window.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <cmath>
#include <memory>
#include <utility>

#include "base/error.h"
#include "base/guard.h"
#include "gui/plot/toolkit_surface.h"
#include "plot/plot_painter.h"

namespace osprey {
namespace {

constexpr int kScrollStep = 10;

wxPoint Rounded(const PlotPoint& point) { return {wxRound(point.x), wxRound(point.y)}; }

wxRect Rounded(const PlotRectangle& box) {
  return {Rounded(PlotPoint{box.x.min, box.y.min}), Rounded(PlotPoint{box.x.max, box.y.max})};
}

}  // namespace

plotwin::plotwin(wxWindow* parent, std::vector<Plot>& plots, ZoomHandler onZoom)
    : wxScrolledCanvas{parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxScrolledWindowStyle, "plots"},
      plots_{plots},
      onZoom_{std::move(onZoom)} {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(kScrollStep, kScrollStep);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN}) {
    Bind(type, [this](wxMouseEvent& event) { Guarded([&] { OnMouse(event); }); });
  }
}

void plotwin::PlotsChanged() {
  layouts_ = ArrangePlots(plots_);
  drag_.reset();
  pictured_ = {};
  const wxPoint size = Rounded(SheetSize(layouts_));
  SetVirtualSize(size.x, size.y);
  Refresh();
}

void plotwin::ScrollToPlot(int index) {
  const wxRect plot = Rounded(layouts_.at(index).picture());
  const wxRect view{CalcUnscrolledPosition(wxPoint{}), GetClientSize()};
  if (!view.Contains(plot.Deflate(kScrollStep, kScrollStep))) Scroll(plot.x / kScrollStep, plot.y / kScrollStep);
}

void plotwin::OnPaint() {
  wxPaintDC dc{this};
  const wxRect view{CalcUnscrolledPosition(wxPoint{}), GetClientSize()};
  if (view.IsEmpty()) return;
  if (view != pictured_) DrawView(view);
  dc.DrawBitmap(picture_, 0, 0);
  if (!drag_) return;
  dc.SetPen(wxPen{*wxBLUE, 1, wxPENSTYLE_SHORT_DASH});
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(wxRect{CalcScrolledPosition(Rounded(drag_->from)), CalcScrolledPosition(Rounded(drag_->to))});
}

void plotwin::DrawView(const wxRect& view) {
  picture_.CreateWithDIPSize(view.GetSize(), GetContentScaleFactor(), 24);
  wxMemoryDC dc{picture_};
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const std::unique_ptr<wxGraphicsContext> context{wxGraphicsContext::Create(dc)};
  context->Translate(-view.x, -view.y);
  ToolkitSurface surface{*context};
  for (std::size_t i = 0; i < layouts_.size(); ++i) {
    if (view.Intersects(Rounded(layouts_[i].picture()))) DrawAll(surface, plots_[i], layouts_[i]);
  }
  pictured_ = view;
}

void plotwin::OnMouse(const wxMouseEvent& event) {
  const wxPoint pixel = CalcUnscrolledPosition(event.GetPosition());
  const PlotPoint at{static_cast<double>(pixel.x), static_cast<double>(pixel.y)};
  if (drag_) {
    drag_->to = at;
    Refresh();
    if (event.LeftUp() || (event.Moving() && !event.LeftIsDown())) FinishDrag();
    return;
  }
  const std::optional<int> index = PlotAt(at);
  if (!index) return;
  if (event.LeftDown()) drag_ = {*index, at, at};
  if (event.MiddleDown()) Highlight(*index, at);
  if (!event.RightDown()) return;
  if (const std::string text = layouts_[*index].ReadOut(at); !text.empty()) ShowMessage(text);
}

void plotwin::FinishDrag() {
  const Drag drag = *std::exchange(drag_, std::nullopt);
  if (const auto ranges = layouts_[drag.plot].Zoom(drag.from, drag.to)) onZoom_(plots_[drag.plot], *ranges);
}

void plotwin::Highlight(int index, const PlotPoint& at) {
  const PlotLayout& layout = layouts_[index];
  if (!layout.area().Contains(at)) return;
  Plot& plot = plots_[index];
  const auto curve =
      plot.FindNearestPoint(layout.PixelToData(PlotAxisId::X, at), layout.PixelToData(PlotAxisId::Y, at));
  if (!curve) return;
  Colour& colour = plot.curves[*curve].colour;
  colour = colour == Colour{} ? Colour{1, 0, 0} : Colour{};
  PlotsChanged();
}

std::optional<int> plotwin::PlotAt(const PlotPoint& point) const {
  for (std::size_t i = 0; i < layouts_.size(); ++i) {
    if (layouts_[i].picture().Contains(point)) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace osprey
