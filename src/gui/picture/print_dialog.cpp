#include "gui/picture/print_dialog.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "base/files.h"
#include "gui/app/features.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/progress_window.h"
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
    buttons->Add(new wxButton{this, wxID_OK, "Print"}, 0, wxALL, kButtonBorder);
    buttons->Add(new wxButton{this, wxID_CANCEL, "Cancel"}, 0, wxALL, kButtonBorder);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(column);
    Centre();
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
  const Scene scene = BuildScene(document, preferences, workspace.SceneOf(workspace.currentView()),
                                 app.CurrentViewSize());
  ProgressWindow window{app.window(), "Printing Progress"};
  // Cancelling throws before anything is written.
  const VectorPicture picture = BuildPicture(scene, document.Current(), *options, window.progress());
  std::string title = path->filename().string();
  std::ranges::replace_if(title, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  WriteFileSafely(*path, WritePicture(picture, options->quality, title));
}

}  // namespace

void RegisterPrintCommand(Features& features) {
  features.commands.Add({Command::Print, OnPrint, [](AppContext& app) { return app.workspace().Current() != nullptr; }});
}

}  // namespace osprey
