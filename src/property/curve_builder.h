// Turns the slots of a page into curves, in the unit that is shown.
#pragma once

#include <string>
#include <vector>

#include "model/property_item.h"
#include "plot/plot.h"
#include "property/page_settings.h"

namespace osprey {

struct PageCurves {
  std::vector<PlotCurve> curves;         // of the visible slots, in order
  std::vector<PlotLabel> specialPoints;  // along a band path
  std::vector<std::string> readOuts;     // one a slot: its value at the threshold
};

PageCurves BuildCurves(const PropertyItem& item, const PageSettings& settings);

// The selected lines of a list of `count` lines, or all when none is selected.
std::vector<int> UsedLines(const Selection& selection, int count);

}  // namespace osprey
