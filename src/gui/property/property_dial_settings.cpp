// The "Settings" tab of a page.
#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "gui/property/property_dial.h"

namespace osprey {
namespace {

using enum PlotAxisId;

constexpr int kNumberWidth = 7;
constexpr std::size_t kShownDigits = 8;  // what a box of that width shows whole
constexpr PerAxis<const char*> kAxisNames{{"X", "Y", "X2", "Y2"}};

// Captions name the direction on the screen.
PlotAxisId Turned(PlotAxisId axis, bool flipped) { return static_cast<PlotAxisId>(static_cast<int>(axis) ^ flipped); }

// An empty box stands for no value; a text that is no number is refused by the box's name.
Binding<std::string> OptionalNumber(const std::string& name, std::function<std::optional<double>()> get,
                                    std::function<void(std::optional<double>)> set) {
  const auto shown = [](double value) {
    // Large values lose decimals rather than their leading digits, as in cm-1.
    const std::string text = FormatRangeValue(value);
    return text.size() <= kShownDigits ? text : Sprintf("%.*g", static_cast<int>(kShownDigits) - 2, value);
  };
  return {[get = std::move(get), shown] { return get() ? shown(*get()) : ""; },
          [name, set = std::move(set)](const std::string& text) {
            if (IsBlank(text)) return set(std::nullopt);
            const std::optional<double> value = ReadTypedNumber(text);
            if (!value) throw RefusedText{NotANumberMessage(name, text)};
            set(value);
          }};
}

template <class Row>
std::vector<std::string> Choices(std::span<const Row> rows) {
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.emplace_back(row.choice);
  return texts;
}

}  // namespace

bool PropDial::HasOwnEnergyAxis() const {
  return HasOwnSelection() && !settings().useFirstRange && !settings().drawIntoFirst;
}

void PropDial::AddSettingsTab(Form tab) {
  Form columns = tab.Row();
  AddPageColumn(columns.Column());
  AddRanges(columns.Column());
  AddUnitColumn(columns.Column());
  AddTextsAndTics(tab.Row());
  AddFitButtons(tab.Buttons());
}

void PropDial::AddPageColumn(Form column) {
  const bool later = index_ > 0;
  column.Check("Use Range from first Prop", Setting(&PageSettings::useFirstRange)).EnabledIf([=, this] {
    return later && HasOwnSelection();
  });
  column.Check("Use Selection from first Prop.", Setting(&PageSettings::useFirstSelection)).EnabledIf([this] {
    return frame_.book().CanUseFirstSelection(index_) || !HasOwnSelection();
  });
  column.Check("Draw into first Prop.", Setting(&PageSettings::drawIntoFirst))
      .EnabledIf([=, this] { return later && (settings().drawIntoFirst || !settings().drawBesideFirst); })
      .OnChange([this] { settings().useFirstRange |= settings().drawIntoFirst; });
  column.Check("Draw beside first Prop.", Setting(&PageSettings::drawBesideFirst)).EnabledIf([=, this] {
    return later && !settings().drawIntoFirst;
  });

  Form mark = column.Row();
  mark.Check("Mark selected Atom", Setting(&PageSettings::markAtom)).EnabledIf([this] {
    return page().Kind().builder == CurveBuilder::Bands && !page().item.record.bandWeights.values.empty();
  });
  mark.Choice({}, Setting(&PageSettings::orbital),
              std::vector<std::string>(std::begin(kProjectionNames), std::end(kProjectionNames)))
      .Named("Orbital")
      .EnabledIf([this] { return settings().markAtom; });

  Form buttons = column.Grid(2);
  AddCommand(buttons, later ? "Merge" : "Save Prop", [=, this] { later ? MergeProperties() : SaveProperty(); });
  buttons.Button("Save Settings", [this] { SaveScript(); });
  AddCommand(buttons, "Sync with Display", [this] { SyncWithDisplay(); });
  buttons.Button("Save SingleProp", [this] { SaveProperty(); });
}

void PropDial::AddCaption(Form grid, PlotAxisId axis, const std::string& ending) {
  grid.Output({}, [=, this] { return kAxisNames[Turned(axis, frame_.book().flipAxes)] + ending; });
}

// The boxes show the range in view, also where it follows the curves. Emptying one makes it do so again.
void PropDial::AddRange(Form grid, PlotAxisId axis) {
  for (const auto& [ending, member] : {std::pair{"min=", &Interval::min}, {"max=", &Interval::max}}) {
    const auto inView = [=, this] { return frame_.book().RangeInView(frame_.sheet(), index_, axis); };
    const auto get = [inView, end = member]() -> std::optional<double> {
      const std::optional<Interval> range = inView();
      return range ? std::optional{(*range).*end} : std::nullopt;
    };
    const auto set = [=, this, end = member](std::optional<double> value) {
      Interval range = inView().value_or(Interval{});
      range.*end = value.value_or(0);
      // A half-typed number may equal the other end.
      if (!value || range.Length() != 0) page().SetShownRange(axis, value ? std::optional{range} : std::nullopt);
    };
    AddCaption(grid, axis, ending);
    grid.Text({}, OptionalNumber(kAxisNames[axis] + std::string{ending, 3}, get, set))
        .Named(kAxisNames[axis] + std::string{ending})
        .Width(kNumberWidth)
        .EnabledIf([=, this] {
          if (CarriesX(axis)) return !settings().drawIntoFirst;
          return !settings().useFirstRange && !settings().drawIntoFirst &&
                 (axis == Y || !page().Kind().HasEnergyAxis());
        });
  }
}

void PropDial::AddRanges(Form column) {
  const PropertyKind& kind = page().Kind();
  Form grid = column.Grid(4);
  AddRange(grid, X);
  AddRange(grid, X2);
  AddRange(grid, Y);
  AddRange(grid, Y2);
  const auto threshold = OptionalNumber("Treshold", [this] { return page().ShownThreshold(); },
                                        [this](std::optional<double> value) { page().SetShownThreshold(value); });
  grid.Text("Treshold=", threshold).Width(kNumberWidth).EnabledIf([&kind] { return !kind.IsBands(); });
  if (!kind.IsBands()) return;
  const auto fermi = OptionalNumber("Fermienergy", [this] { return page().ShownFermiEnergy(); },
                                    [this](std::optional<double> value) { page().SetShownFermiEnergy(value); });
  column.Text("Fermienergy:", fermi).Width(kNumberWidth);
}

void PropDial::AddUnitColumn(Form column) {
  const PropertyKind& kind = page().Kind();
  const Binding<int> unit{[this] { return settings().unitIndex; },
                          [this](int index) { SetUnit(settings(), page().Kind(), index); }};
  column.Choice({}, unit, Choices(UnitsOf(kind.unitKind))).Named("Unit").EnabledIf([this] {
    return HasOwnEnergyAxis();
  });
  if (kind.HasEnergyAxis()) {
    const auto hasFermi = [this] { return page().item.record.fermiEnergy.has_value(); };
    const Binding<bool> relative{
        [=, this] { return hasFermi() && frame_.book().EffectiveSettings(index_).relativeToEF; },
        [this](bool on) { page().SetRelativeToEF(on); }};
    const Binding<bool> shown{[=, this] { return hasFermi() && settings().showEF; },
                              [this](bool on) { settings().showEF = on; }};
    column.Check("Relative to E_F", relative).EnabledIf([=, this] { return hasFermi() && HasOwnEnergyAxis(); });
    column.Check("Show E_F", shown).EnabledIf([=, this] { return hasFermi() && HasOwnSelection(); });
  }
  const Binding<bool> perAtom{[this] { return settings().unitPerAtom; },
                              [this](bool on) { page().SetUnitPerAtom(on); }};
  column.Check("Unit/Atom", perAtom).EnabledIf([&kind] { return kind.IsEnergyCurve(); });
  const auto canSmooth = [this, &kind] { return !kind.IsBands() && HasOwnSelection(); };
  Form smoothing = column.Row();
  smoothing.Check("Smooth", Setting(&PageSettings::smooth)).EnabledIf(canSmooth);
  smoothing.Choice({}, Setting(&PageSettings::smoothIndex), Choices(SmoothingWidthsOf(kind.plotClass)))
      .Named("Width")
      .EnabledIf(canSmooth);
}

void PropDial::AddTextsAndTics(Form row) {
  Form texts = row.Grid(3);
  texts.Text("Title=", Setting(&PageSettings::title));
  texts.Check("Show", Setting(&PageSettings::showTitle)).Named("Show Title");
  for (const PlotAxisId axis : kPlotAxes) {
    const std::string name = kAxisNames[axis] + std::string{"Label"};
    AddCaption(texts, axis, "Label=");
    texts.Text({}, Setting(axis, &AxisSettings::label)).Named(name + "=");
    texts.Check("Show", Setting(axis, &AxisSettings::showLabel)).Named("Show " + name);
  }

  for (const auto& [axis, secondary] : {std::pair{X, X2}, {Y, Y2}}) {
    Form column = row.Column();
    const auto add = [&](const char* format, PlotAxisId of, bool AxisSettings::*member) {
      return column.Check(Sprintf(format, kAxisNames[of]), Setting(of, member));
    };
    add("Show %s tics", axis, &AxisSettings::showTics);
    add("Mirror %s tics", axis, &AxisSettings::mirrorTics);
    add("Show %s Zero", axis, &AxisSettings::showZero);
    add("Show %s tics", secondary, &AxisSettings::showTics).EnabledIf([this, primary = axis] {
      return !settings().axes[primary].mirrorTics;
    });
    add("Show %s Zero", secondary, &AxisSettings::showZero);
    add("Reverse %s", axis, &AxisSettings::reverse);
  }
  Form more = row.Column();
  more.Check("Show X MinMax", Setting(X, &AxisSettings::showMinMax));
  more.Check("Show Y MinMax", Setting(Y, &AxisSettings::showMinMax));
  more.Check("Show Grid", Setting(&PageSettings::showGrid));
  more.Check("Show Grid 2", Setting(&PageSettings::showGrid2));
  more.Label("Tics Density");
  more.Spin({}, Setting(&PageSettings::ticsDensity), 1, 5).Named("Tics Density").Width(1);
}

void PropDial::AddFitButtons(Form row) {
  row.Button("Fit All", [this] { frame_.FitAll(index_); });
  for (const PlotAxisId axis : {X2, Y2, X, Y}) {
    AddCommand(row, Sprintf("Fit %s", kAxisNames[axis]),
               [=, this] { frame_.book().Fit(index_, Turned(axis, frame_.book().flipAxes)); });
  }
  AddCommand(row, "Redraw", [] {});
  AddCommand(row, "Reset Range", [this] {
    for (AxisSettings& axis : settings().axes.values) axis.range.reset();
  });
}

}  // namespace osprey
