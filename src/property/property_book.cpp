#include "property/property_book.h"

#include <algorithm>

#include "property/curve_builder.h"

namespace osprey {
namespace {

using enum PlotAxisId;

// The secondary energy axis only repeats the primary one.
bool HasOwnRange(const PropertyKind& kind, PlotAxisId axis) { return axis != Y2 || !kind.HasEnergyAxis(); }

// The page whose setting decides the range of an axis.
int RangePage(const PropertyBook& book, int index, PlotAxisId axis) {
  const PageSettings& settings = book.pages[index].settings;
  return settings.drawIntoFirst || (settings.useFirstRange && !CarriesX(axis)) ? 0 : index;
}

void SetUpAxes(Plot& plot, const PropertyKind& kind, const PageSettings& settings) {
  const PerAxis<double> factors = AxisFactors(kind, settings.unitIndex);
  for (const PlotAxisId id : kPlotAxes) {
    const AxisSettings& chosen = settings.axes[id];
    PlotAxis& axis = plot.axes[id];
    if (chosen.showLabel) axis.title = chosen.label;
    if (chosen.range && HasOwnRange(kind, id)) axis.userRange = *chosen.range * factors[id];
    if (chosen.showZero) axis.lines.push_back({0, ""});
    axis.ticksShown = chosen.showTics;
    axis.ticksMirrored = chosen.mirrorTics;
    axis.endTicksOnly = chosen.showMinMax;
  }
  if (settings.axes[X].mirrorTics) plot.axes[X2].ticksShown = false;
  if (settings.axes[Y].mirrorTics) plot.axes[Y2].ticksShown = false;
  plot.xReversed = settings.axes[X].reverse;
  plot.yReversed = settings.axes[Y].reverse;
}

// Without its curves.
Plot MakePlot(const PropertyItem& item, const PageSettings& settings, const std::vector<PlotLabel>& specialPoints) {
  const PropertyKind& kind = KindOf(item.type);
  Plot plot{.title = settings.showTitle ? settings.title : "",
            .gridShown = settings.showGrid,
            .grid2Shown = settings.showGrid2,
            .ticDensity = settings.ticsDensity};
  SetUpAxes(plot, kind, settings);
  plot.axes[X].tickLabels = specialPoints;
  if (settings.axes[X].showZero) {
    for (const PlotLabel& point : specialPoints) plot.axes[X].lines.push_back({point.position, ""});
  }
  if (settings.showEF && kind.HasEnergyAxis() && item.record.fermiEnergy) {
    const double level = *item.record.fermiEnergy - EnergyOrigin(item, settings);
    plot.axes[Y].lines.push_back({level * EnergyFactor(kind, settings.unitIndex), "E_F"});
  }
  return plot;
}

// An integral has a scale of its own, so its axis is drawn, in place of the mirrored ticks of the axis across from it.
void ShowIntegralAxis(Plot& plot) {
  for (const PlotCurve& curve : plot.curves) {
    if (!curve.showIntegral || curve.integral.empty()) continue;
    const PlotAxisId axis = curve.integralAlongX ? Y2 : X2;
    plot.axes[axis].ticksShown = true;
    plot.axes[axis == X2 ? X : Y].ticksMirrored = false;
  }
}

// Removes the margin between two plots.
void Join(Plot& before, Plot& after) {
  (after.flipped ? before.margins.bottom : before.margins.right) = false;
  (after.flipped ? after.margins.top : after.margins.left) = false;
}

// What the y axis shows without a range of the user's: the curves, or the data's window while there is none. The
// sticks of a vibrational spectrum keep a twentieth of the height above them, so that the tallest does not run into
// the frame.
std::optional<Interval> FoundYRange(const Plot& plot, const PropertyItem& item, const PageSettings& settings) {
  constexpr double kRoomAboveSticks = 0.05;
  if (!plot.curves.empty()) {
    std::optional<Interval> extent = plot.DataExtent(Y);
    if (extent && item.type == PropertyType::VibrationalSpectrum) extent->max += kRoomAboveSticks * extent->Length();
    return extent;
  }
  const Interval window{item.record.dataMin, item.record.dataMax};
  if (window.Length() == 0) return std::nullopt;
  return (window + -EnergyOrigin(item, settings)) * EnergyFactor(KindOf(item.type), settings.unitIndex);
}

}  // namespace

PropertyPage& PropertyBook::AddProperty(PropertyItem item, const PreferenceSet& preferences, const void* owner) {
  const bool sized = item.canvasWidth > 0 && item.canvasHeight > 0;
  if (sized || pages.empty()) {
    SetCanvasSize(sized ? item.canvasWidth : KindOf(item.type).canvasWidth,
                  sized ? item.canvasHeight : KindOf(item.type).canvasHeight);
  }
  selected = PageCount();
  pages.emplace_back(std::move(item), preferences).owner = owner;
  return pages.back();
}

void PropertyBook::SetCanvasSize(int width, int height) {
  Plot{}.SetCanvasSize(width, height);
  xDim = width;
  yDim = height;
}

void PropertyBook::ClosePage(int index) {
  pages.erase(pages.begin() + index);
  selected = std::max(0, std::min(selected > index ? selected - 1 : selected, PageCount() - 1));
  if (index != 0) return;
  // What the others took from the first page has gone with it.
  for (PropertyPage& page : pages) {
    page.settings.useFirstRange = page.settings.useFirstSelection = page.settings.drawIntoFirst = false;
  }
  if (!pages.empty()) pages[0].settings.drawBesideFirst = false;
}

void PropertyBook::ClosePagesOf(const void* owner) {
  for (int index = PageCount() - 1; index >= 0; --index) {
    if (pages[index].owner == owner) ClosePage(index);
  }
}

bool PropertyBook::CanUseFirstSelection(int index) const {
  const PropertyItem& first = pages[0].item;
  const PropertyItem& own = pages[index].item;
  return index > 0 && first.type == own.type && first.record.dataSets.size() == own.record.dataSets.size() &&
         first.record.RowCount() == own.record.RowCount() && first.record.ColumnCount() == own.record.ColumnCount();
}

PageSettings PropertyBook::EffectiveSettings(int index) const {
  PageSettings settings = pages[index].settings;
  const PageSettings& first = pages[0].settings;
  const bool sameSelection = settings.useFirstSelection && CanUseFirstSelection(index);
  if (sameSelection) {
    settings.slots = first.slots;
    settings.smooth = first.smooth;
    settings.smoothIndex = first.smoothIndex;
    settings.showEF = first.showEF;
  }
  // An axis that two pages share has one unit and one origin.
  const bool sharesAxis = sameSelection || settings.useFirstRange || settings.drawIntoFirst;
  if (sharesAxis && pages[index].Kind().unitKind == pages[0].Kind().unitKind) {
    SetUnit(settings, pages[index].Kind(), first.unitIndex);
    settings.relativeToEF = first.relativeToEF;
  }
  return settings;
}

PropertySheet PropertyBook::BuildSheet() const {
  PropertySheet sheet;
  for (int index = 0; index < PageCount(); ++index) {
    const PageSettings settings = EffectiveSettings(index);
    PageCurves built = BuildCurves(pages[index].item, settings);
    sheet.readOuts.push_back(std::move(built.readOuts));
    const bool overlay = index > 0 && settings.drawIntoFirst;
    sheet.plotOfPage.push_back(overlay ? 0 : static_cast<int>(sheet.plots.size()));
    if (!overlay) {
      Plot& plot = sheet.plots.emplace_back(MakePlot(pages[index].item, settings, built.specialPoints));
      plot.number = index + 1;
      plot.flipped = flipAxes;
      plot.SetCanvasSize(xDim, yDim);
      if (index > 0 && settings.drawBesideFirst) Join(sheet.plots.end()[-2], plot);
    }
    std::ranges::move(built.curves, std::back_inserter(sheet.plots[sheet.plotOfPage.back()].curves));
  }

  for (Plot& plot : sheet.plots) {
    ShowIntegralAxis(plot);
    const int index = plot.number - 1;
    if (RangePage(*this, index, Y) != index) {
      for (const PlotAxisId axis : {Y, Y2}) plot.axes[axis].userRange = sheet.plots[0].axes[axis].userRange;
    }
    std::optional<Interval>& range = plot.axes[Y].userRange;
    if (!range) range = FoundYRange(plot, pages[index].item, EffectiveSettings(index));
  }
  return sheet;
}

std::optional<Interval> PropertyBook::RangeInView(const PropertySheet& sheet, int index, PlotAxisId axis) const {
  const Plot& plot = sheet.plots[sheet.plotOfPage[index]];
  if (!HasOwnRange(pages[index].Kind(), axis)) axis = Y;
  return plot.axes[axis].userRange ? plot.axes[axis].userRange : plot.DataExtent(axis);
}

void PropertyBook::Fit(int index, PlotAxisId axis) {
  const PropertySheet sheet = BuildSheet();
  PerAxis<std::optional<Interval>> ranges;
  ranges[axis] = sheet.plots[sheet.plotOfPage[index]].DataExtent(axis);
  pages[RangePage(*this, index, axis)].settings.axes[axis].range.reset();
  Zoom(index, ranges);
}

void PropertyBook::Zoom(int index, const PerAxis<std::optional<Interval>>& ranges) {
  for (const PlotAxisId axis : kPlotAxes) {
    if (!ranges[axis] || ranges[axis]->Length() == 0) continue;
    const int target = RangePage(*this, index, axis);
    const double factor = AxisFactors(pages[target].Kind(), EffectiveSettings(target).unitIndex)[axis];
    pages[target].settings.axes[axis].range = *ranges[axis] / factor;
  }
}

}  // namespace osprey
