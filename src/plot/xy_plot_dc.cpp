#include "plot/xy_plot_dc.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text.h"

namespace osprey {
namespace {

std::string Number(double value) { return Sprintf(value != 0 && std::abs(value) < 0.001 ? "%g" : "%f", value + 0.0); }

}  // namespace

void XYPlotDC::BeginPlot(int number) {
  body_ += Sprintf("# Start of Property %d\n", number);
  firstCurve_ = true;
}

void XYPlotDC::BeginCurve(const PlotCurve& curve) {
  if (!std::exchange(firstCurve_, false)) body_ += '\n';
  WriteColumns(curve.x, curve.y, curve.xShift, curve.yShift);
  if (!curve.showIntegral || curve.integral.empty()) return;
  body_ += "\n# End of Data\n# Start of Integral\n";
  if (curve.integralAlongX) {
    WriteColumns(curve.x, curve.integral, curve.xShift, 0);
  } else {
    WriteColumns(curve.integral, curve.y, 0, curve.yShift);
  }
  body_ += "\n# End of Integral\n";
}

void XYPlotDC::EndPlot(int number) { body_ += Sprintf("\n\n# End of Property %d\n\n", number); }

void XYPlotDC::WriteColumns(const std::vector<double>& x, const std::vector<double>& y, double xShift, double yShift) {
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
    body_ += Number(x[i] + xShift) + ' ' + Number(y[i] + yShift) + '\n';
}

}  // namespace osprey
