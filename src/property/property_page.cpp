#include "property/property_page.h"

#include <algorithm>
#include <cmath>

#include "base/characters.h"
#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"

namespace osprey {
namespace {

using enum PlotAxisId;

constexpr std::size_t kFewestSlots = 4;
constexpr std::size_t kMostSlots = 20;
constexpr std::size_t kTabCharacters = 25;

double Factor(const PropertyPage& page, PlotAxisId axis) {
  return AxisFactors(page.Kind(), page.settings.unitIndex)[axis];
}
PlotAxisId UnitAxis(const PropertyKind& kind) { return kind.HasEnergyAxis() ? Y : X; }

std::optional<double> Scaled(std::optional<double> value, double factor) {
  return value ? std::optional{*value * factor} : std::nullopt;
}

const PlotSettings* ClassPreferences(const PropertyKind& kind, const PreferenceSet& preferences) {
  if (kind.plotClass == PlotClass::Dos) return &preferences.dosPlot;
  if (kind.plotClass == PlotClass::Cohp) return &preferences.cohpPlot;
  return kind.IsBands() ? &preferences.bandsPlot : nullptr;
}

void ApplySwitches(PageSettings& settings, const PlotSettings& preferred, PlotClass plotClass) {
  settings.relativeToEF = preferred.relativeToFermi;
  settings.showEF = preferred.showFermi;
  settings.showTitle = preferred.showTitle;
  settings.axes[X].showLabel = preferred.showXLabel;
  settings.axes[Y].showLabel = preferred.showYLabel;
  settings.axes[X].showTics = preferred.showXTics;
  settings.axes[Y].showTics = preferred.showYTics;
  settings.axes[X].showZero = preferred.showXZero;
  settings.axes[Y].showZero = preferred.showYZero;
  settings.smooth = preferred.sParameter > 0;
  settings.smoothIndex = std::clamp<int>(preferred.sParameter, 1, std::ssize(SmoothingWidthsOf(plotClass))) - 1;
}

// The built-in ranges know nothing of the data at hand, so only those that the user has changed are taken.
void ApplyRanges(PropertyPage& page, const PlotSettings& preferred) {
  constexpr PlotSettings kBuiltIn;
  if (preferred.xMin != kBuiltIn.xMin || preferred.xMax != kBuiltIn.xMax) {
    const bool wholePath = page.Kind().IsBands() && preferred.xMin == kBuiltIn.xMin;
    if (!wholePath) page.SetShownRange(X, Interval{preferred.xMin, preferred.xMax});
  }
  if (preferred.yMin != kBuiltIn.yMin || preferred.yMax != kBuiltIn.yMax) {
    page.SetShownRange(Y, Interval{preferred.yMin, preferred.yMax});
  }
}

// The number in "Ga12" or "N2[2p]".
int AtomNumber(std::string_view label) {
  while (!label.empty() && !IsDigit(label[0])) label.remove_prefix(1);
  int number = 0;
  ScanInt(label.data(), label.data() + label.size(), number);
  return number;
}

}  // namespace

PropertyPage::PropertyPage(PropertyItem data, const PreferenceSet& preferences) : item{std::move(data)} {
  const PropertyKind& kind = Kind();
  settings.title = item.title.value_or(std::string{kind.title});
  const auto primary = [](std::string label, bool minMax) {
    return AxisSettings{
        .label = std::move(label), .showLabel = true, .showTics = true, .showZero = true, .showMinMax = minMax};
  };
  settings.axes[X] = primary(item.xLabel.value_or(std::string{kind.xLabel}), preferences.tics_s_x_minmax);
  settings.axes[Y] = primary(item.yLabel.value_or(std::string{kind.yLabel}), preferences.tics_s_y_minmax);
  std::string& unitLabel = settings.axes[UnitAxis(kind)].label;
  if (unitLabel.empty() || (kind.HasEnergyAxis() && unitLabel == "Energy"))
    unitLabel = UnitsOf(kind.unitKind)[0].axisLabel;
  settings.ticsDensity = std::clamp(preferences.tics_dens, 1, 5);

  const PlotSettings* preferred = ClassPreferences(kind, preferences);
  if (preferred) ApplySwitches(settings, *preferred, kind.plotClass);
  settings.axes[X].range = item.record.xRange;
  if (item.record.yRange) settings.axes[Y].range = *item.record.yRange + -EnergyOrigin(item, settings);
  if (preferred) ApplyRanges(*this, *preferred);
  if (kind.plotClass == PlotClass::Bands) {
    settings.axes[X].showZero = true;  // also stands for the lines at the special points
    settings.axes[Y].showZero = false;
  }
  UpdateSlotCount();
}

std::string PropertyPage::TabText() const {
  std::size_t start = item.name.size();
  for (std::size_t characters = 0; start > 0 && characters < kTabCharacters;) {
    if (!ContinuesCharacter(item.name[--start])) ++characters;
  }
  // A path cut in a folder's name reads as a different path: "s/vasp/dos_si/vasprun.xml". The tab starts after the
  // cut folder, so that what it shows is whole, the file name at least.
  if (start > 0 && item.name[start - 1] != '/') {
    if (const std::size_t slash = item.name.find('/', start); slash != std::string::npos) start = slash + 1;
  }
  return item.name.substr(start);
}

std::optional<Interval> PropertyPage::ShownRange(PlotAxisId axis) const {
  const std::optional<Interval>& range = settings.axes[axis].range;
  return range ? std::optional{*range * Factor(*this, axis)} : std::nullopt;
}

void PropertyPage::SetShownRange(PlotAxisId axis, std::optional<Interval> range) {
  const bool usable = range && range->Length() != 0 && std::isfinite(range->Length());
  settings.axes[axis].range = usable ? std::optional{*range / Factor(*this, axis)} : std::nullopt;
}

std::optional<double> PropertyPage::ShownThreshold() const {
  return Scaled(settings.threshold, Factor(*this, UnitAxis(Kind())));
}

void PropertyPage::SetShownThreshold(std::optional<double> threshold) {
  settings.threshold = Scaled(threshold, 1 / Factor(*this, UnitAxis(Kind())));
}

std::optional<double> PropertyPage::ShownFermiEnergy() const {
  return Scaled(item.record.fermiEnergy, Factor(*this, Y));
}

void PropertyPage::SetShownFermiEnergy(std::optional<double> energy) {
  item.record.fermiEnergy = Scaled(energy, 1 / Factor(*this, Y));
}

void PropertyPage::SetRelativeToEF(bool relative) {
  const double originBefore = EnergyOrigin(item, settings);
  settings.relativeToEF = relative;
  const double shift = originBefore - EnergyOrigin(item, settings);
  if (std::optional<Interval>& range = settings.axes[Y].range) range = *range + shift;
  if (settings.threshold) *settings.threshold += shift;
}

void PropertyPage::SetUnitPerAtom(bool perAtom) {
  settings.unitPerAtom = perAtom;
  std::string& label = settings.axes[X].label;
  if (label == "DOS" || label == "DOS / atom") label = perAtom ? "DOS / atom" : "DOS";
}

void PropertyPage::ShowSlot(int slot) {
  if (item.record.dataSets.empty()) throw Error{"Select X and Y Row!"};
  settings.slots.at(slot).visible = true;
}

void PropertyPage::ShowEachDataSet() {
  for (int slot = 0; slot < std::min(std::ssize(item.record.dataSets), std::ssize(settings.slots)); ++slot) {
    settings.slots[slot] = {.visible = true, .classes = {slot}, .colour = true};
  }
}

void PropertyPage::UpdateSlotCount() {
  const PropertyRecord& record = item.record;
  const std::size_t seriesCount = record.dataSets.size() * record.RowCount() * record.ColumnCount();
  const std::size_t needed = item.type == PropertyType::Phonons ? kMostSlots : seriesCount + seriesCount % 2;
  settings.slots.resize(std::max(settings.slots.size(), std::clamp(needed, kFewestSlots, kMostSlots)));
}

bool PropertyPage::SelectInteractions(int slot, std::span<const std::pair<int, int>> pairs) {
  SlotSettings& chosen = settings.slots.at(slot);
  chosen.classes.clear();
  for (int index = 0; index < std::ssize(item.record.dataSets); ++index) {
    const std::string_view atoms = After(item.record.dataSets[index].name, ":");
    if (!Contains(atoms, "->")) continue;
    const int first = AtomNumber(Before(atoms, "->"));
    const int second = AtomNumber(After(atoms, "->"));
    if (std::ranges::count(pairs, std::pair{first, second}) + std::ranges::count(pairs, std::pair{second, first}) > 0) {
      chosen.classes.insert(index);
    }
  }
  if (chosen.classes.empty()) return false;
  chosen.visible = chosen.colour = true;
  return true;
}

void SetUnit(PageSettings& settings, const PropertyKind& kind, int unitIndex) {
  const std::span<const PlotUnit> units = UnitsOf(kind.unitKind);
  if (unitIndex < 0 || unitIndex >= std::ssize(units)) return;
  const std::string_view before = units[settings.unitIndex].axisLabel;
  const std::string_view after = units[unitIndex].axisLabel;
  std::string& label = settings.axes[UnitAxis(kind)].label;
  if (label == before) {
    label = after;
  } else if (!before.empty()) {
    label = ReplaceAll(label, After(before, " "), After(after, " "));
  }
  settings.unitIndex = unitIndex;
}

double EnergyOrigin(const PropertyItem& item, const PageSettings& settings) {
  return settings.relativeToEF && KindOf(item.type).HasEnergyAxis() ? item.record.fermiEnergy.value_or(0) : 0;
}

std::string FormatRangeValue(double value) {
  return Sprintf(value != 0 && std::abs(value) < 0.01 ? "%.4g" : "%.4f", value + 0.0);
}

}  // namespace osprey
