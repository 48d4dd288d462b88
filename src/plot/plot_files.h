// Plots as the text of a file.
#pragma once

#include <span>
#include <string>

#include "plot/plot.h"

namespace osprey {

enum class PlotFileFormat {
  PostScript = 1,
  Fig = 2,
  Xy = 3,
  LargePostScript = 8,  // thick lines and large texts, for a figure that will be scaled down
};

// `fontProcedure` names the font as PSPlotDC does.
std::string WritePlots(std::span<const Plot> plots, PlotFileFormat format, const std::string& fontProcedure = "CFH");

}  // namespace osprey
