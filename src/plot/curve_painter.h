// Draws one curve with its fill, its weights and its integral.
#pragma once

#include "plot/plot_layout.h"
#include "plot/plot_surface.h"

namespace osprey {

// `weightRange` is what the palette spans.
void DrawCurve(PlotSurface& surface, const PlotCurve& curve, const PlotLayout& layout, const Interval& weightRange);

}  // namespace osprey
