// All pages of the property window, and the plots that they make together.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/plot.h"
#include "property/property_page.h"

namespace osprey {

struct PropertySheet {
  std::vector<Plot> plots;                         // one for every page that is not drawn into the first
  std::vector<int> plotOfPage;                     // which of them shows the page's curves
  std::vector<std::vector<std::string>> readOuts;  // by page and slot
};

// Above the lists of a curve slot.
struct ColumnCaptions {
  std::string classes = "Class:";
  std::string spins = "Spin:";
  std::string rows = "L:";
};

struct PropertyBook {
  // The new page becomes the selected one. The first page, and one that asks for a size, sets the canvas.
  PropertyPage& AddProperty(PropertyItem item, const PreferenceSet& preferences, const void* owner = nullptr);
  // Throws for a size that cannot be drawn.
  void SetCanvasSize(int width, int height);
  void ClosePage(int index);
  void ClosePagesOf(const void* owner);

  int PageCount() const { return static_cast<int>(pages.size()); }
  bool HasPage(int index) const { return index >= 0 && index < PageCount(); }
  // Whether the page's lists match those of the first page.
  bool CanUseFirstSelection(int index) const;
  // The page's own settings, with what it takes over from the first page.
  PageSettings EffectiveSettings(int index) const;

  PropertySheet BuildSheet() const;
  // The range that a page's axis has on the sheet, chosen or found.
  std::optional<Interval> RangeInView(const PropertySheet& sheet, int index, PlotAxisId axis) const;

  // Sets the range to the extent of the curves that are shown.
  void Fit(int index, PlotAxisId axis);
  // Takes the ranges of a mouse zoom in the page's plot.
  void Zoom(int index, const PerAxis<std::optional<Interval>>& ranges);

  std::vector<PropertyPage> pages;
  int selected = 0;
  ColumnCaptions captions;
  bool flipAxes = false;
  int xDim = 300;  // pixels along the x and y data, whichever way they run
  int yDim = 600;
};

}  // namespace osprey
