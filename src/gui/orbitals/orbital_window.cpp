#include "gui/orbitals/orbital_window.h"

#include "base/text.h"
#include "gui/app/features.h"
#include "gui/widgets/convert.h"
#include "model/value_units.h"
#include "tools/animation/orbital_shapes.h"
#include "volume/orbital_lobes.h"

namespace osprey {
namespace {

constexpr int kPercent = 100;
constexpr int kMostScale = 100, kMostLevel = 100;

class OrbitalWindow : public ToolWindow {
 public:
  explicit OrbitalWindow(const ToolContext& context) : ToolWindow{context} {
    // Orbital surfaces come from the extended-Hueckel engine's orbital lines; its own records show nothing else.
    const Binding<bool> simple{[this] { return view().form == OrbitalView::Form::Simple; }, [this](bool on) {
                                 view().form = on ? OrbitalView::Form::Simple : OrbitalView::Form::Surface;
                               }};
    form.Check("Use Simple Orbitals", simple).EnabledIf([this] {
      return HasSurface() && record().source.formatCode != Format::Eht;
    });
    form.Slider("Scale-Factor:", Member(&OrbitalView::scale), 1, kMostScale);
    form.Separator();
    form.Slider("Surf-Level:", Member(&OrbitalView::level), 1, kMostLevel).EnabledIf([this] {
      return HasSurface() && view().form == OrbitalView::Form::Surface;
    });
    const Binding<int> opacity{[this] { return static_cast<int>(record().display.orbitalOpacity * kPercent + 0.5); },
                               [this](int percent) { record().display.orbitalOpacity = percent / double{kPercent}; }};
    form.Slider("Opactity:", opacity, 1, kPercent);
    AddSetControls();
    AddOrbitalControls();
    AddColourButtons();
    form.Buttons().Button("Close", [this] { Hide(); });
    form.OnAnyChange([this] { Refresh(); });
  }

  void OnOpen() override {
    view().shown = true;
    if (!HasSurface()) view().form = OrbitalView::Form::Simple;
    else if (record().source.formatCode == Format::Eht) view().form = OrbitalView::Form::Surface;
    Refresh();
  }

  void OnNotice(Notice notice) override {
    if (notice == Notice::Changed) Refresh();
    ToolWindow::OnNotice(notice);
  }

 private:
  wxButton* previous_ = nullptr;
  wxButton* next_ = nullptr;
  wxButton* homo_ = nullptr;
  wxButton* lumo_ = nullptr;

  OrbitalView& view() const { return record().orbitalView; }
  bool HasSurface() const { return !record().moLines.empty(); }
  int SetCount() const { return static_cast<int>(record().orbitalSets.size()); }
  const OrbitalSet* CurrentSet() const {
    return view().set < SetCount() ? &record().orbitalSets[view().set] : nullptr;
  }
  int OrbitalCount() const { return CurrentSet() ? static_cast<int>(CurrentSet()->orbitals.size()) : 0; }

  Binding<int> Member(int OrbitalView::*member) {
    return {[this, member] { return view().*member; }, [this, member](int value) { view().*member = value; }};
  }

  // Sliders count from 1.
  Binding<int> Counted(int OrbitalView::*member) {
    return {[this, member] { return view().*member + 1; }, [this, member](int value) { view().*member = value - 1; }};
  }

  void AddSetControls() {
    SliderSpin* sets = form.Slider("Orb.-Set:", Counted(&OrbitalView::set), 1, 2)
                           .EnabledIf([this] { return SetCount() >= 2; });
    form.OnLoad([this, sets] { sets->SetRange(1, std::max(SetCount(), 2)); });
    Form row = form.Row();
    const auto many = [this] { return SetCount() >= 2; };
    row.Button("Prev", [this] { Go(&OrbitalView::set, view().set - 1); }).Named("Previous Set").EnabledIf(many);
    row.Button("Next", [this] { Go(&OrbitalView::set, view().set + 1); })
        .Named("Next Set")
        .EnabledIf(many);
  }

  void AddOrbitalControls() {
    const auto many = [this] { return OrbitalCount() >= 2; };
    // Orbitals are shown by the program's numbers, which need not start at 1.
    const auto first = [this] { return CurrentSet() ? CurrentSet()->firstNumber : 1; };
    const Binding<int> number{[this, first] { return view().index + first(); },
                              [this, first](int value) { view().index = value - first(); }};
    SliderSpin* orbitals =
        form.Slider("Orb.Num.:", number, 1, 2).EnabledIf(many).OnChange([this] { next_->SetDefault(); });
    form.OnLoad([this, orbitals, first] { orbitals->SetRange(first(), first() + std::max(OrbitalCount(), 2) - 1); });
    Form row = form.Row();
    previous_ = row.Button("Prev", [this] { Step(previous_, -1); }).EnabledIf(many);
    next_ = row.Button("Next", [this] { Step(next_, 1); }).EnabledIf(many);
    Form fields = form.Row();
    fields.Output("Orb.Sym.", [this] {
      const MolecularOrbital* orbital = SelectedOrbital(record(), view());
      return !orbital ? std::string{} : orbital->label.empty() ? "NA" : orbital->label;
    });
    fields.Output("Orb.Energy", [this] {
      const MolecularOrbital* orbital = SelectedOrbital(record(), view());
      if (!orbital) return std::string{};
      const std::string_view unit = OrbitalEnergyUnit(record().source.formatCode);
      return unit.empty() ? Sprintf("%.3f", orbital->energy) : Sprintf("%.3f %s", orbital->energy, unit);
    });
    Form column = fields.Column();
    homo_ = column.Button("HOMO", [this] { Jump(lumo_, HomoIndex(*CurrentSet(), view().index)); }).EnabledIf(many);
    lumo_ = column.Button("LUMO", [this] { Jump(homo_, LumoIndex(*CurrentSet(), view().index)); }).EnabledIf(many);
    // Without occupations from the file the buttons take the first orbital above zero energy as the LUMO, which
    // a charged or open-shell molecule need not bear out.
    form.Output("HOMO/LUMO:", [this] {
      if (!CurrentSet()) return std::string{};
      return std::string{CurrentSet()->homo ? "from the file's occupations"
                                            : "guessed from the energies: the file gives no occupations"};
    });
  }

  void AddColourButtons() {
    Form row = form.Row();
    wxButton* positive = row.Button("Pos.Color", [this] { ChooseColour(context().preferences().surfacecolor); });
    wxButton* negative = row.Button("Neg.Color", [this] { ChooseColour(context().preferences().negsurfacecolor); });
    form.OnLoad([this, positive, negative] {
      positive->SetBackgroundColour(ToWx(context().preferences().surfacecolor));
      negative->SetBackgroundColour(ToWx(context().preferences().negsurfacecolor));
    });
  }

  // The lobes of either phase, in the view and here alike.
  void ChooseColour(Colour& colour) {
    const std::optional<Colour> chosen = AskColour(this, {.title = kBondColourTitle, .start = colour});
    if (chosen) colour = *chosen;
    Refresh();
  }

  // Buttons are no edits of a value, so they refresh by themselves. The view keeps the value in range.
  void Go(int OrbitalView::*member, int value) {
    view().*member = value;
    Refresh();
  }

  // The default button follows the steps through the orbitals: after HOMO it is LUMO, and the other way round.
  void Step(wxButton* pressed, int by) {
    pressed->SetDefault();
    Go(&OrbitalView::index, view().index + by);
  }
  void Jump(wxButton* following, int index) {
    following->SetDefault();
    Go(&OrbitalView::index, index);
  }

  void Refresh() {
    ClampOrbitalView(record(), view());
    SimpleOrbitalShapes(record(), view());
    if (HasSurface() && view().form == OrbitalView::Form::Surface) RebuildSurface();
    context().Redraw();
  }

  // The lobes of the orbital shown, from the record's orbital lines; an orbital that they do not hold has none.
  void RebuildSurface() {
    molData& shown = record();
    shown.orbitalSurface.clear();
    const OrbitalModel model = ReadMoLines(shown.moLines, shown);
    const std::optional<int> block = BlockOfOrbital(model, view().index + 1);
    if (!block) return;
    const PreferenceSet& preferences = context().preferences();
    shown.orbitalSurface = BuildOrbitalLobes(model, *block,
                                             {.level = SurfaceLevelOfSlider(view().level),
                                              .positive = preferences.surfacecolor,
                                              .negative = preferences.negsurfacecolor});
  }
};

bool HasOrbitals(const molData& record) { return !record.orbitalSets.empty() || !record.moLines.empty(); }

}  // namespace

void RegisterOrbitalWindow(Features& features) {
  features.windows.Add(
      {.command = Command::OrbitalControl, .title = "Orbital: ", .when = HasOrbitals, .make = Make<OrbitalWindow>});
}

}  // namespace osprey
