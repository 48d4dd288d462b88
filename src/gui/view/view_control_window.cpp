#include "gui/view/view_control_window.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "document/osprey_molecule.h"
#include "geometry/outline.h"
#include "geometry/species.h"
#include "gui/app/tool_windows.h"
#include "preferences/elements.h"
#include "tools/view_tools/view_control.h"

namespace osprey {
namespace {

// Every control shows the record's present value whenever the window loads: when shown and after a change.
class ViewControlWindow : public ToolWindow {
 public:
  explicit ViewControlWindow(const ToolContext& context) : ToolWindow{context} {
    // Rounded, not cut: a zoom of 29 % is 0.28999... and would show as 28 the moment it is set.
    const Binding<int> zoom{[this] { return static_cast<int>(std::lround(record().view.zoom * 100)); },
                            [this](int percent) { record().view.zoom = percent / 100.0; }};
    const auto redraw = [this] { this->context().Redraw(); };
    form.Slider("Zoom (%)", zoom, 1, 500).OnChange(redraw);
    const Binding<int> angle{[this] { return static_cast<int>(record().view.viewDistance); },
                             [this](int degrees) { record().view.viewDistance = degrees; }};
    form.Slider("View Distance", angle, 1, 100).OnChange(redraw);
    const Binding<int> axes{[this] { return static_cast<int>(record().display.coordSystemSize); },
                            [this](int size) { record().display.coordSystemSize = size; }};
    form.Slider("Coord.System Size", axes, 1, 100).OnChange(redraw);
    AddFrameSize();
    form.Choice("View along: ", direction_, {"1 0 0", "0 1 0", "0 0 1", "1 1 0", "1 0 1", "0 1 1", "1 1 1"})
        .OnChange([this] { LookAlongChosen(); });
    Form origin = form.Column();
    wxButton* shift = origin.Button("Shift Origin into Cellcenter", [this] { ShiftOrigin(); }).Named("Shift Origin");
    form.OnLoad([this, shift] { shift->SetLabel(wxString::FromUTF8(OriginButtonLabel(document()))); });
    origin.Button("Save Settings", [this] { SaveSettings(); });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  void OnOpen() override {
    const ViewSize size = context().CurrentViewSize();
    width_ = size.width;
    height_ = size.height;
  }

 private:
  void AddFrameSize() {
    Form row = form.Row("Size of Frame");
    wxTextCtrl* width = row.Integer("X: ", width_).Width(5);
    wxTextCtrl* height = row.Integer("Y: ", height_).Width(5);
    row.Button("Set Size", [this, width, height] {
      width_ = static_cast<int>(RoundFrameSize(width_));
      height_ = static_cast<int>(RoundFrameSize(height_));
      width->ChangeValue(wxString::Format("%d", width_));
      height->ChangeValue(wxString::Format("%d", height_));
      // Text that is no number reads as 0, which is written back; no window is given a size of 0 or less.
      if (width_ <= 0 || height_ <= 0) throw Error{"The size of the frame must be a positive number of pixels!"};
      if (width_ > kMostFramePixels || height_ > kMostFramePixels) {
        throw Error{Sprintf("The size of the frame can be at most %ld pixels!", kMostFramePixels)};
      }
      context().parent()->SetSize(width_, height_);
      context().Redraw();
    });
  }

  void LookAlongChosen() {
    record().view.rotation = LookAlong(kViewDirections.at(direction_));
    context().Redraw();
  }

  void ShiftOrigin() {
    ToggleOriginShift(document(), record());
    ComputeStructureExtent(record());
    form.Load();
    context().Changed();
  }

  void SaveSettings() {
    const std::optional<Path> file = AskFileToSave(this, {"Save Zoomsettings"});
    if (file) WriteFileSafely(*file, ViewSettingsText(record()));
  }

  int direction_ = 0;
  int width_ = 0, height_ = 0;
};

// The three arrow windows differ in their scale, their switch and controls of their own: one row each.
enum class ArrowKind { Force, Moment, General };

struct ArrowRow {
  ArrowKind kind;
  Command command;
  const char* title;
  const char* scaleLabel;
  double DisplayState::*scale;
  bool DisplayState::*shown;
};

constexpr std::array kArrowRows{
    ArrowRow{ArrowKind::Force, Command::ForceScale, "Force", "Zoom (%)", &DisplayState::forceScale,
             &DisplayState::showForces},
    ArrowRow{ArrowKind::Moment, Command::MagMomScale, "Mag.Moments", "Zoom (%)", &DisplayState::magmomScale,
             &DisplayState::showMagmoms},
    // the general arrows that the view draws are those of the display menu's arrow item
    ArrowRow{ArrowKind::General, Command::ArrowScale, "Arrows", "Zoom (/10%)", &DisplayState::arrowScale,
             &DisplayState::showVibrationArrows},
};

// There is one window of each kind for the program, and only its building sets the scale to 10; each acts on the
// structure shown, with that record's own scale. The moment and arrow windows stay shown when another structure is,
// the force window hides. Without a structure shown, the controls are disabled.
// What the force arrows draw: a force of some step (it holds for the later steps too), or a field gradient's axes.
bool HoldsForceArrows(const molData& record) {
  return std::ranges::any_of(record.atoms, [](const AtomRecord& atom) {
    return !atom.forces.empty() || !atom.Extras().efg.empty();
  });
}

class ArrowWindow : public ToolWindow {
 public:
  ArrowWindow(const ToolContext& context, const ArrowRow& row) : ToolWindow{context}, row_{row} {
    record().display.*row_.scale = 10;  // as the window has always started
    following_ = context.workspace().Subscribe([this](Notice notice, OspreyMolecule*) {
      // Without a structure shown there is nothing to reload; a hidden window reloads when it is shown.
      if (notice == Notice::Switched && IsShown() && this->context().ShownRecord()) Reload();
    });
    const auto redraw = [this] { this->context().Redraw(); };
    const Binding<int> scale{[this] { return static_cast<int>(shown().display.*row_.scale); },
                             [this](int value) { shown().display.*row_.scale = value; }};
    form.Slider(row_.scaleLabel, scale, 1, 1000).OnChange(redraw).EnabledIf([this] { return HasRecord(); });
    switch (row_.kind) {
      case ArrowKind::Force: AddDirections(); break;
      case ArrowKind::Moment: AddOrientation(); break;
      case ArrowKind::General: AddFilter(); break;
    }
    Form buttons = form.Buttons();
    wxButton* show = buttons.Button("Show", [this] { Toggle(); }).Named("Show").EnabledIf([this] { return HasRecord(); });
    form.OnLoad([this, show] { show->SetLabel(shown().display.*row_.shown ? "Hide" : "Show"); });
    buttons.Button("Close", [this] { Hide(); });
  }

  void OnOpen() override { species_ = CollectSpecies(shown()); }
  void OnNotice(Notice notice) override {
    species_ = CollectSpecies(shown());  // the type list follows the structure
    ToolWindow::OnNotice(notice);
  }

 private:
  bool HasRecord() const { return context().ShownRecord() != nullptr; }
  molData& shown() const {
    molData* current = context().ShownRecord();
    return current ? *current : record();
  }
  void Reload() {
    species_ = CollectSpecies(shown());
    form.Load();
  }

  void Toggle() {
    bool& flag = shown().display.*row_.shown;
    flag = !flag;
    if (flag && row_.kind == ArrowKind::Force && !HoldsForceArrows(shown()))
      ShowMessage("The structure holds no forces and no field gradients: there are no force arrows to draw.");
    form.Load();
    context().Redraw();
  }

  void AddDirections() {
    Form row = form.Row("Directions:");
    for (const auto& [label, flag] : {std::pair{"X", &DisplayState::forceAxisX}, {"Y", &DisplayState::forceAxisY},
                                      {"Z", &DisplayState::forceAxisZ}, {"Major", &DisplayState::forceMajor}}) {
      const Binding<bool> box{[this, flag] { return shown().display.*flag; },
                              [this, flag](bool on) { shown().display.*flag = on; }};
      row.Check(label, box).OnChange([this] { context().Redraw(); });
    }
  }

  void AddOrientation() {
    form.Radio("Pos/Neg-Orientation", context().scene().momentAxis, {"X", "Y", "Z"}, 3)
        .OnChange([this] { context().Redraw(); });
    const Binding<bool> values{[this] { return shown().display.showMomentValues; },
                               [this](bool on) { shown().display.showMomentValues = on; }};
    form.Check("Show Value", values).OnChange([this] { context().Redraw(); }).EnabledIf([this] { return HasRecord(); });
  }

  void AddFilter() {
    ArrowFilter& filter = context().scene().arrowFilter;
    const auto redraw = [this] { context().Redraw(); };
    form.Radio("", filter.atoms, {"Show All Arrows", "Show on selected Atoms", "Show on following Atomtypes:"})
        .Named("Arrows on")
        .OnChange(redraw);
    const Binding<std::vector<int>> rows{[this] { return ChosenRows(); }, [this](std::vector<int> chosen) {
                                           std::vector<int>& elements = context().scene().arrowFilter.elements;
                                           elements.clear();
                                           for (const int r : chosen)
                                             if (r < std::ssize(species_)) elements.push_back(species_[r].element);
                                         }};
    form.Label("Atomtype");
    form.MultiList(rows, [this] { return Symbols(); }, 6)
        .Named("Atomtype")
        .OnChange(redraw)
        .EnabledIf([this] { return HasRecord(); });
    const Binding<bool> above{[this] { return context().scene().arrowFilter.threshold > 0; },
                              [this](bool on) { context().scene().arrowFilter.threshold = on ? threshold_ / 100.0 : -1; }};
    form.Check("Show only above treshold:", above).OnChange(redraw);
    const Binding<int> level{[this] { return threshold_; }, [this](int value) {
                               threshold_ = value;
                               double& threshold = context().scene().arrowFilter.threshold;
                               if (threshold > 0) threshold = value / 100.0;
                             }};
    form.Slider("", level, 10, 1000)
        .Named("treshold")
        .EnabledIf([this] { return context().scene().arrowFilter.threshold > 0; })
        .OnChange(redraw);
  }

  std::vector<std::string> Symbols() const {
    std::vector<std::string> symbols;
    for (const Species& s : species_) symbols.emplace_back(ElementSymbol(s.element));
    return symbols;
  }
  std::vector<int> ChosenRows() const {
    std::vector<int> chosen;
    const std::vector<int>& elements = context().scene().arrowFilter.elements;
    for (int r = 0; r < std::ssize(species_); ++r)
      if (std::ranges::find(elements, species_[r].element) != elements.end()) chosen.push_back(r);
    return chosen;
  }

  ArrowRow row_;
  Workspace::Subscription following_;
  std::vector<Species> species_;
  int threshold_ = 50;
};

}  // namespace

void RegisterViewControlWindows(ToolWindows& windows) {
  windows.Add({.command = Command::ViewControl, .title = "Zoom", .make = Make<ViewControlWindow>});
  for (const ArrowRow& row : kArrowRows) {
    // One each for all structures; the force window hides when another structure is shown, the other two stay.
    windows.Add({.command = row.command, .title = row.title,
                 .make = [row](const ToolContext& context) -> ToolWindow* { return new ArrowWindow{context, row}; },
                 .staysOnSwitch = row.kind != ArrowKind::Force,
                 .onePerProgram = true});
  }
}

}  // namespace osprey
