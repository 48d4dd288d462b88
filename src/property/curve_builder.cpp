#include "property/curve_builder.h"

#include <cmath>
#include <numeric>

#include "base/text.h"
#include "property/band_builder.h"
#include "property/property_page.h"
#include "property/series_sum.h"
#include "property/smoothing.h"

namespace osprey {
namespace {

using enum PlotAxisId;

// Standard deviations, in points, of the kinds that offer no choice of width.
constexpr double kColumnSigma = 0.7071;
constexpr double kRadialDistributionSigma = 5.424;

void Scale(std::vector<double>& values, double factor) {
  for (double& value : values) value *= factor;
}

double SmoothingWidthOf(const PropertyKind& kind, const PageSettings& settings) {
  return SmoothingWidthsOf(kind.plotClass)[settings.smoothIndex].width;
}

std::vector<int> UsedClasses(const PropertyItem& item, const SlotSettings& slot) {
  std::vector<int> classes = UsedLines(slot.classes, static_cast<int>(item.record.dataSets.size()));
  if (KindOf(item.type).SingleSelection() && classes.size() > 1) classes.resize(1);
  return classes;
}

// The sum of the selected densities or populations.
std::vector<PlotCurve> BuildEnergyCurve(const PropertyItem& item, const PageSettings& settings,
                                        const SlotSettings& slot) {
  const PropertyKind& kind = KindOf(item.type);
  const PropertyRecord& record = item.record;
  const std::vector<int> classes = UsedClasses(item, slot);
  const std::vector<int> rows = UsedLines(slot.rows, record.RowCount());
  const std::vector<int> spins = UsedLines(slot.spins, record.ColumnCount());
  SeriesSum sum;
  for (const int set : classes) {
    for (const int row : rows) {
      for (const int spin : spins) sum.Add(record.dataSets[set].GetSeries(row, spin));
    }
  }
  if (sum.count == 0) return {};

  PlotCurve curve{.x = std::move(sum.total.x),
                  .y = std::move(sum.total.y),
                  .integral = std::move(sum.total.integral),
                  .integralAlongX = false};
  if (settings.smooth) {
    const double sigma = SmoothingWidthOf(kind, settings) / kind.evPerUnit / kFullWidthPerSigma;
    curve.x = SmoothGaussian(curve.y, curve.x, sigma);
  }
  if (!sum.allHaveIntegrals) curve.ComputeIntegral();

  double factor = (kind.builder == CurveBuilder::HamiltonPopulations) != slot.flip ? -1 : 1;
  if (slot.average) factor /= sum.count;
  if (settings.unitPerAtom) factor /= static_cast<double>(classes.size());
  Scale(curve.x, factor);
  Scale(curve.integral, factor);
  return {std::move(curve)};
}

PlotCurve ColumnCurve(const PropertySeries& series, double sigma) {
  PlotCurve curve{.x = series.x, .y = SmoothByIndex(series.y, sigma), .integral = series.integral};
  if (curve.integral.empty()) curve.ComputeIntegral();
  if (series.pointLabels.size() == series.x.size()) curve.pointLabels = series.pointLabels;
  return curve;
}

// One curve for every series of the selected data sets.
std::vector<PlotCurve> BuildColumns(const PropertyItem& item, const SlotSettings& slot, double sigma) {
  std::vector<PlotCurve> curves;
  for (const int set : UsedClasses(item, slot)) {
    for (const PropertySeries& series : item.record.dataSets[set].series) {
      if (!series.x.empty()) curves.push_back(ColumnCurve(series, sigma));
    }
  }
  return curves;
}

std::vector<PlotCurve> BuildLineSpectrum(const PropertyItem& item, const PageSettings& settings,
                                         const SlotSettings& slot) {
  std::vector<PlotCurve> curves = BuildColumns(item, slot, 0);
  if (!settings.smooth) return curves;
  PropertySeries lines;
  std::optional<Interval> extent;
  for (const PlotCurve& curve : curves) {
    for (std::size_t i = 0; i < std::min(curve.x.size(), curve.y.size()); ++i) {
      lines.x.push_back(curve.x[i]);
      lines.y.push_back(curve.y[i]);
      Widen(extent, curve.x[i]);
    }
  }
  if (!extent) return {};
  const Interval range = settings.axes[X].range.value_or(*extent);
  const double width = SmoothingWidthOf(KindOf(item.type), settings);
  return {ColumnCurve(BroadenLines(lines, Interval::Between(range.min, range.max), width), 0)};
}

// In the unit of the data.
std::vector<PlotCurve> BuildSlot(const PropertyItem& item, const PageSettings& settings, const SlotSettings& slot,
                                 std::vector<PlotLabel>& specialPoints) {
  switch (KindOf(item.type).builder) {
    case CurveBuilder::Densities:
    case CurveBuilder::HamiltonPopulations:
    case CurveBuilder::OverlapPopulations: return BuildEnergyCurve(item, settings, slot);
    case CurveBuilder::Bands: return BuildBands(item.record, settings, slot, specialPoints);
    case CurveBuilder::FatBands: return BuildFatBands(item.record, slot);
    case CurveBuilder::KspaceCohpBands: return BuildKspaceCohpBands(item.record, slot);
    case CurveBuilder::LineSpectrum: return BuildLineSpectrum(item, settings, slot);
    case CurveBuilder::RadialDistribution:
      return BuildColumns(item, slot, settings.smooth ? kRadialDistributionSigma : 0);
    case CurveBuilder::Columns: break;
  }
  return BuildColumns(item, slot, settings.smooth ? kColumnSigma : 0);
}

void Finish(PlotCurve& curve, const PropertyItem& item, const PageSettings& settings, std::size_t slotIndex) {
  const PropertyKind& kind = KindOf(item.type);
  const PerAxis<double> factors = AxisFactors(kind, settings.unitIndex);
  Scale(curve.x, factors[X]);
  Scale(curve.y, factors[Y]);
  Scale(curve.integral, factors[curve.integralAlongX ? Y2 : X2]);
  curve.SetShift(0, -EnergyOrigin(item, settings) * factors[Y]);

  const SlotSettings& slot = settings.slots[slotIndex];
  const Colour colour = slot.colour && slotIndex < kSlotColours.size() ? kSlotColours[slotIndex].colour : Colour{};
  if (kind.IsBands()) {
    curve.weightColour = colour;
    return;
  }
  curve.colour = colour;
  curve.fill = slot.fill;
  curve.dashed = slot.dashed;
  curve.showIntegral = slot.integral;
}

std::string ReadOut(const PropertyItem& item, const PageSettings& settings, const PlotCurve* curve) {
  const PropertyKind& kind = KindOf(item.type);
  if (kind.IsBands()) return {};
  if (!curve) return "Real (Integ.) Value at Treshold: NA";
  const bool byY = kind.IsEnergyCurve();
  const double threshold =
      settings.threshold ? *settings.threshold + EnergyOrigin(item, settings) : item.record.fermiEnergy.value_or(0);
  const CurveReading reading = curve->ValueAtX(byY, threshold * AxisFactors(kind, settings.unitIndex)[byY ? Y : X]);
  const auto format = [](double value) {
    return Sprintf(value != 0 && std::abs(value) < 1e-8 ? "%.4e" : "%.4f", value + 0.0);
  };
  return "Real (Integ.) Value at Treshold: " + format(reading.value) +
         (curve->showIntegral ? " (" + format(reading.integral) + ")" : "");
}

}  // namespace

std::vector<int> UsedLines(const Selection& selection, int count) {
  if (!selection.empty()) return {selection.lower_bound(0), selection.lower_bound(count)};
  std::vector<int> lines(count);
  std::iota(lines.begin(), lines.end(), 0);
  return lines;
}

PageCurves BuildCurves(const PropertyItem& item, const PageSettings& settings) {
  PageCurves page;
  page.readOuts.resize(settings.slots.size());
  for (std::size_t index = 0; index < settings.slots.size(); ++index) {
    if (!settings.slots[index].visible) continue;
    std::vector<PlotCurve> curves = BuildSlot(item, settings, settings.slots[index], page.specialPoints);
    for (PlotCurve& curve : curves) Finish(curve, item, settings, index);
    page.readOuts[index] = ReadOut(item, settings, curves.empty() ? nullptr : &curves.back());
    std::ranges::move(curves, std::back_inserter(page.curves));
  }
  return page;
}

}  // namespace osprey
