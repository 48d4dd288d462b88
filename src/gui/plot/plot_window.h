// The canvas that shows a sheet of plots. Dragging zooms, a right click reads out the position, and a middle click
// turns the nearest curve red or black.
#pragma once

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <functional>
#include <optional>
#include <vector>

#include "plot/plot_layout.h"

namespace osprey {

class plotwin : public wxScrolledCanvas {
 public:
  using ZoomHandler = std::function<void(const Plot&, const PerAxis<std::optional<Interval>>&)>;

  // The plots must outlive the window. Call PlotsChanged after changing them.
  plotwin(wxWindow* parent, std::vector<Plot>& plots, ZoomHandler onZoom);

  void PlotsChanged();
  void ScrollToPlot(int index);
  const std::vector<PlotLayout>& layouts() const { return layouts_; }

 private:
  struct Drag {
    int plot;
    PlotPoint from;
    PlotPoint to;
  };

  void OnPaint();
  void DrawView(const wxRect& view);
  void OnMouse(const wxMouseEvent& event);
  void FinishDrag();
  void Highlight(int index, const PlotPoint& at);
  std::optional<int> PlotAt(const PlotPoint& point) const;

  std::vector<Plot>& plots_;
  std::vector<PlotLayout> layouts_;
  ZoomHandler onZoom_;
  std::optional<Drag> drag_;
  wxBitmap picture_;  // so that the rubber band can move without the curves being drawn again
  wxRect pictured_;   // the part of the sheet that it shows; empty when it is out of date
};

}  // namespace osprey
