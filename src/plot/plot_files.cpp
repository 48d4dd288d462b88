#include "plot/plot_files.h"

#include "plot/fig_plot_dc.h"
#include "plot/plot_painter.h"
#include "plot/ps_plot_dc.h"
#include "plot/xy_plot_dc.h"

namespace osprey {
namespace {

constexpr PlotStyle kLargePrint{.lineWidth = 4, .textScale = 1.5};

template <class Device>
std::string Record(Device device, std::span<const Plot> plots, const PlotStyle& style = {}) {
  DrawSheet(device, plots, ArrangePlots(plots, style));
  return device.Text();
}

}  // namespace

std::string WritePlots(std::span<const Plot> plots, PlotFileFormat format, const std::string& fontProcedure) {
  switch (format) {
    case PlotFileFormat::PostScript: return Record(PSPlotDC{fontProcedure, false}, plots);
    case PlotFileFormat::LargePostScript: return Record(PSPlotDC{fontProcedure, true}, plots, kLargePrint);
    case PlotFileFormat::Fig: return Record(FIGPlotDC{fontProcedure, !plots.empty() && plots[0].flipped}, plots);
    case PlotFileFormat::Xy: break;
  }
  return Record(XYPlotDC{}, plots);
}

}  // namespace osprey
