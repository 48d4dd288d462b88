#include "gui/volume/page_controls.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

using PageAccess = std::function<SurfacePage&()>;

constexpr int kPerCent = 100;
constexpr int kPerMille = 1000;

template <class Owner, class Value>
Binding<Value> Member(const std::function<Owner&()>& owner, Value Owner::*member) {
  return {[=] { return owner().*member; }, [=](Value value) { owner().*member = value; }};
}

// A control that counts in parts of the value's unit.
Binding<int> InParts(const Binding<double>& value, int parts) {
  return {[=] { return static_cast<int>(std::lround(value.get() * parts)); },
          [=](int count) { value.set(static_cast<double>(count) / parts); }};
}

std::function<SurfaceSettings&()> SettingsOf(const PageAccess& page) {
  return [page]() -> SurfaceSettings& { return page().settings; };
}

std::function<bool()> IsLoaded(const PageAccess& page) {
  return [page] { return page().ActiveSet() != nullptr; };
}

std::vector<std::string> DataSetNames(const SurfacePage& page) {
  std::vector<std::string> names;
  for (const auto& dataSet : page.dataSets) names.push_back(dataSet->name.empty() ? page.PageTitle() : dataSet->name);
  if (names.empty()) names.emplace_back("No DataSet loaded! (Will load on the fly)");
  return names;
}

std::string LevelText(const SurfacePage& page) {
  if (!page.ActiveSet()) return {};
  const double level = IsoLevel(page);
  return page.ActiveSet()->isSigned ? Sprintf("at ±%.6g", std::abs(level)) : Sprintf("at %.6g", level);
}

void AddSurfaceControls(Form& form, const PageAccess& page) {
  const auto settings = SettingsOf(page);
  Form shown = form.Row();
  shown.Check("Show Isosurface", Member(settings, &SurfaceSettings::showIsosurface)).EnabledIf(IsLoaded(page));
  shown.Output("", [page] { return LevelText(page()); }).Named("Level").Width(18);
  form.Slider("Isosurface value (%)", InParts(Member(settings, &SurfaceSettings::isoFraction), kPerCent), 0, kPerCent);
  form.Label("For both surfaces:");
  form.Slider("Opacity value (%)", InParts(Member(settings, &SurfaceSettings::opacity), kPerCent), 0, kPerCent);
}

void AddSliceControls(Form& form, const PageAccess& page) {
  const std::function<SliceSettings&()> slice = [page]() -> SliceSettings& {
    return page().settings.slices.at(page().settings.currentSlice);
  };
  Form which = form.Row();
  which.Choice("Slice Nr. ", Member(SettingsOf(page), &SurfaceSettings::currentSlice), {"0", "1", "2", "3", "4", "5"});
  which.Check("Show Slice", Member(slice, &SliceSettings::active)).EnabledIf(IsLoaded(page));
  which.Check("HighQual", Member(slice, &SliceSettings::highQuality));
  Form contours = form.Row();
  contours.Check("Contourplot", Member(slice, &SliceSettings::contourPlot)).EnabledIf([slice] {
    return slice().active;
  });
  contours.Spin(" # of contours ", Member(slice, &SliceSettings::contourCount), 1, 20);
  form.Slider("Azimuthal angle", InParts(Member(slice, &SliceSettings::azimuthAngle), 1), 0, 360);
  form.Slider("Polar angle", InParts(Member(slice, &SliceSettings::polarAngle), 1), 0, 360);
  form.Slider("Offset", InParts(Member(slice, &SliceSettings::offset), kPerMille), 0, kPerMille);
}

void AddRangeControls(Form& form, const PageAccess& page) {
  const auto settings = SettingsOf(page);
  Form limits = form.Row();
  limits.Label("Data Range:");
  limits.Output("Min/Max Data Value", [page] {
    const Interval range = DisplayRange(page());
    return page().ActiveSet() ? Sprintf("%.6f    %.6f", range.min, range.max) : "";
  });
  // Neither end can pass the other.
  const Binding<double> low{
      [settings] { return settings().lowFraction; },
      [settings](double value) { settings().lowFraction = std::min(value, settings().highFraction); }};
  const Binding<double> high{
      [settings] { return settings().highFraction; },
      [settings](double value) { settings().highFraction = std::max(value, settings().lowFraction); }};
  form.Slider("Minimum (‰)", InParts(low, kPerMille), 0, kPerMille);
  form.Slider("Maximum (‰)", InParts(high, kPerMille), 0, kPerMille);

  const std::function<ColourScale&()> scale = [settings]() -> ColourScale& { return settings().colourScale; };
  Form switches = form.Grid(2);
  switches.Check("Hide outside Values", Member(scale, &ColourScale::hideOutside));
  switches.Check("Max Range", Member(scale, &ColourScale::maxRange));
  switches.Check("Black-White Scale", Member(scale, &ColourScale::blackWhiteScale));
  switches.Check("Invert B&W Scale", Member(scale, &ColourScale::invertBlackWhite));
}

}  // namespace

void AddPageControls(Form form, const PageAccess& page) {
  form.Label(page().source.file.empty() ? "Generated" : "File: " + page().PageTitle());
  form.Choice("DataSet:", Member(SettingsOf(page), &SurfaceSettings::activeSet),
              [page] { return DataSetNames(page()); });
  AddSurfaceControls(form, page);
  AddSliceControls(form, page);
  AddRangeControls(form, page);
}

}  // namespace osprey
