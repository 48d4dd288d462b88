#include "gui/picture/print_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <array>
#include <chrono>

#include "base/files.h"
#include "gui/app/features.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/prompts.h"
#include "picture/picture.h"
#include "scene/scene_builder.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

constexpr int kButtonBorder = 15;
constexpr int kRadioBorder = 5;

// The choices start from the display set every time and are never written back.
class PrintOptionsDialog : public wxDialog {
 public:
  PrintOptionsDialog(wxWindow* parent, const PrintOptions& start)
      : wxDialog{parent, wxID_ANY, "Print Options", wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxCLIP_CHILDREN | wxFRAME_FLOAT_ON_PARENT} {
    auto* column = new wxBoxSizer{wxVERTICAL};
    auto* checks = new wxBoxSizer{wxVERTICAL};
    perspective_ = AddCheck(checks, "Perspective", start.perspective);
    shaded_ = AddCheck(checks, "Shaded Balls", start.shadedBalls);
    reduced_ = AddCheck(checks, "Reduced Radii", start.reducedRadii);
    fill_ = AddCheck(checks, "Fill Iso", start.fillIso);
    column->Add(checks, 0, wxALL, kRadioBorder);
    const wxString choices[] = {ToWxLabel("B&W EPS"), "Low EPS", "High EPS", "FIG"};
    quality_ = new wxRadioBox{this, wxID_ANY, "Quality", wxDefaultPosition, wxDefaultSize, 4, choices, 1,
                              wxRA_SPECIFY_COLS, wxDefaultValidator, "Quality"};
    quality_->SetSelection(ChoiceOf(start.quality));
    column->Add(quality_, 0, wxALL | wxEXPAND, kRadioBorder);
    auto* buttons = new wxBoxSizer{wxHORIZONTAL};
    auto* print = new wxButton{this, wxID_OK, "Print"};
    print->SetDefault();
    buttons->Add(print, 0, wxALL, kButtonBorder);
    buttons->Add(new wxButton{this, wxID_CANCEL, "Cancel"}, 0, wxALL, kButtonBorder);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(column);
    Centre();
    // Enter prints from anywhere but a button: a focused check box would otherwise take it for a tick.
    Bind(wxEVT_CHAR_HOOK, [this, print](wxKeyEvent& event) {
      const int key = event.GetKeyCode();
      if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || dynamic_cast<wxButton*>(FindFocus())) return event.Skip();
      wxCommandEvent press{wxEVT_BUTTON, wxID_OK};
      press.SetEventObject(print);
      print->ProcessWindowEvent(press);
    });
  }

  PrintOptions Chosen(PrintOptions options) const {
    options.perspective = perspective_->GetValue();
    options.shadedBalls = shaded_->GetValue();
    options.reducedRadii = reduced_->GetValue();
    options.fillIso = fill_->GetValue();
    options.quality = QualityOfChoice(quality_->GetSelection());
    return options;
  }

 private:
  wxCheckBox* AddCheck(wxSizer* sizer, const char* label, bool value) {
    auto* box = new wxCheckBox{this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, label};
    box->SetValue(value);
    sizer->Add(box, 0, wxALL, 2);
    return box;
  }

  static int ChoiceOf(PictureQuality quality) {
    for (int choice = 0; choice < 4; ++choice) {
      if (QualityOfChoice(choice) == quality) return choice;
    }
    return 0;
  }

  wxCheckBox* perspective_;
  wxCheckBox* shaded_;
  wxCheckBox* reduced_;
  wxCheckBox* fill_;
  wxRadioBox* quality_;
};

// "Generating", "Processing", "Sorting" and "Writing", each a gauge of 1000 steps. It appears only when the work takes
// a while, and its Cancel stops the run before anything is written.
class PrintProgress {
 public:
  enum class Stage { Generating, Processing, Sorting, Writing };

  explicit PrintProgress(wxWindow* parent) : parent_{parent}, start_{std::chrono::steady_clock::now()} {}
  ~PrintProgress() {
    if (dialog_) dialog_->Destroy();
  }
  PrintProgress(const PrintProgress&) = delete;
  PrintProgress& operator=(const PrintProgress&) = delete;

  // BuildPicture's fraction: up to one half generating, then processing.
  Progress ForBuilding() {
    return [this](double fraction) {
      return fraction <= 0.5 ? Report(Stage::Generating, 2 * fraction)
                             : Report(Stage::Generating, 1) && Report(Stage::Processing, (fraction - 0.5) / 0.5);
    };
  }

  bool Report(Stage stage, double fraction) {
    const auto now = std::chrono::steady_clock::now();
    if (!UserIsPresent() || now < start_ + kFirstDelay || (now < next_ && fraction < 1)) return !cancelled_;
    next_ = now + kInterval;
    if (!dialog_) Create();
    gauges_[static_cast<int>(stage)]->SetValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kSteps));
    wxSafeYield(dialog_, true);
    return !cancelled_;
  }

 private:
  static constexpr int kSteps = 1000;
  static constexpr std::chrono::milliseconds kFirstDelay{500};
  static constexpr std::chrono::milliseconds kInterval{100};

  void Create() {
    dialog_ = new wxDialog{parent_, wxID_ANY, "Printing Progress", wxDefaultPosition, wxDefaultSize,
                           wxCAPTION | wxCLIP_CHILDREN | wxFRAME_FLOAT_ON_PARENT};
    auto* column = new wxBoxSizer{wxVERTICAL};
    const char* labels[] = {"Generating", "Processing", "Sorting", "Writing"};
    for (int n = 0; n < 4; ++n) {
      column->Add(new wxStaticText{dialog_, wxID_ANY, labels[n]}, 0, wxALL, 2);
      gauges_[n] = new wxGauge{dialog_, wxID_ANY, kSteps, wxDefaultPosition, wxSize{300, 30}};
      column->Add(gauges_[n], 0, wxALL | wxEXPAND, kRadioBorder);
    }
    auto* cancel = new wxButton{dialog_, wxID_CANCEL, "Cancel"};
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cancelled_ = true; });
    column->Add(cancel, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kRadioBorder);
    dialog_->SetSizerAndFit(column);
    dialog_->Centre();
    dialog_->Show();
  }

  wxWindow* parent_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;
  wxDialog* dialog_ = nullptr;
  std::array<wxGauge*, 4> gauges_{};
  bool cancelled_ = false;
};

std::optional<PrintOptions> AskPrintOptions(wxWindow* parent, const PrintOptions& start) {
  PrintOptionsDialog dialog{parent, start};
  if (!RunModal(dialog)) return std::nullopt;
  return dialog.Chosen(start);
}

void OnPrint(AppContext& app) {
  Workspace& workspace = app.workspace();
  OspreyMolecule& document = *workspace.Current();
  const PreferenceSet& preferences = workspace.preferences();
  const auto options = AskPrintOptions(app.window(), PrintOptionsOf(preferences));
  if (!options) return;
  const bool fig = options->quality == PictureQuality::Fig;
  const auto path = AskFileToSave(app.window(), {.title = "Print Molecule to File", .wildcard = fig ? "*.fig" : "*.eps"});
  if (!path) return;

  for (molData& record : document.records) RefreshPages(record);
  const Scene scene = BuildPrintScene(document, preferences, workspace.SceneOf(workspace.currentView()),
                                      app.CurrentViewSize());
  PrintProgress progress{app.window()};
  // Cancelling throws before anything is written.
  VectorPicture picture = BuildPicture(scene, document.Current(), *options, progress.ForBuilding());
  SetElementColours(picture, preferences.elements);
  std::string title = path->filename().string();
  std::ranges::replace_if(title, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  if (!progress.Report(PrintProgress::Stage::Sorting, 0)) throw Cancelled{};
  const std::string text = WritePicture(picture, options->quality, title);
  progress.Report(PrintProgress::Stage::Sorting, 1);
  progress.Report(PrintProgress::Stage::Writing, 0);
  WriteFileSafely(*path, text);
  progress.Report(PrintProgress::Stage::Writing, 1);
}

}  // namespace

void RegisterPrintCommand(Features& features) {
  features.commands.Add({Command::Print, OnPrint, [](AppContext& app) { return app.workspace().Current() != nullptr; }});
}

}  // namespace osprey
