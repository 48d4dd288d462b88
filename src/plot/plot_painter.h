// Paints plots on any surface. From the bottom up: grids, curves, ticks, frame and titles, reference lines.
#pragma once

#include <span>

#include "plot/plot_layout.h"
#include "plot/plot_surface.h"

namespace osprey {

void DrawAll(PlotSurface& surface, const Plot& plot, const PlotLayout& layout);

// All plots, each with its layout from ArrangePlots.
void DrawSheet(PlotSurface& surface, std::span<const Plot> plots, std::span<const PlotLayout> layouts);

}  // namespace osprey
