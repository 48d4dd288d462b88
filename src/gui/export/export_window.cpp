#include "gui/export/export_window.h"

#include "base/guard.h"
#include "export/synchronisation.h"

namespace osprey {
namespace {

// Puts the control that fits an option's value into a row.
struct ControlMaker {
  Form& row;
  const OptionControl& option;

  void operator()(std::monostate) const { row.Label(option.label); }
  void operator()(bool* value) const { Finish(row.Check(option.label, *value)); }
  void operator()(std::string* value) const { Finish(row.Text(option.label, *value)); }
  void operator()(const OptionControl::Number& number) const {
    Finish(row.Number(option.label, *number.value, number.format).Width(6));
  }
  void operator()(const OptionControl::Choice& choice) const {
    Finish(row.Choice(option.label, {choice.selected, choice.select}, choice.entries));
  }

  template <class Widget>
  void Finish(const Control<Widget>& control) const {
    if (option.enabled) control.EnabledIf(option.enabled);
  }
};

// A control that is alone in its row goes straight into the column, which aligns the labels.
void AddOptionRows(Form column, const std::vector<OptionRow>& rows) {
  for (const OptionRow& options : rows) {
    Form row = options.size() == 1 ? column : column.Row();
    for (const OptionControl& option : options) std::visit(ControlMaker{row, option}, option.value);
  }
}

}  // namespace

ospreyExport::ospreyExport(const ToolContext& context, ExportPanel panel, std::string defaultName, FirstText firstText)
    : ToolWindow{context},
      panel_{std::move(panel)},
      defaultName_{std::move(defaultName)},
      writeOnOpening_{firstText == FirstText::OnOpening} {
  Form columns = form.Row();
  Form left = columns.Column();
  AddOptionRows(left, panel_.rows);
  Form actions = left.Row();
  actions.Button("Apply", [this] { WriteExport(); });
  actions.Button("Close", [this] { Hide(); });

  Form right = columns.Column();
  right.TextArea(text_, 72, 22);
  Form saving = right.Buttons();
  const auto hasText = [this] { return !text_.empty(); };
  saving.Button("Save to File", [this] { Save(); }).EnabledIf(hasText);
  saving.Button("Show Atoms", [] {}).Disabled();  // it has no action yet, so it stays grey rather than do nothing
}

void ospreyExport::OnOpen() {
  if (std::exchange(writeOnOpening_, false)) Guarded([this] { WriteExport(); });
}

// After a failure no text of an earlier run is left to be saved.
void ospreyExport::WriteExport() {
  text_.clear();
  try {
    text_ = panel_.write(SourceOf(context()));
  } catch (const AtomsDiffer& question) {
    if (AskYesNo(this, question.what(), "Attention!")) ShowMessage("Not Yet Implemented! Sorry.");
  }
}

void ospreyExport::Save() {
  const std::optional<Path> saved = SaveExportFile(this, defaultName_, text_);
  if (saved && panel_.afterSave) panel_.afterSave(SourceOf(context()), *saved);
}

std::optional<Path> AskExportFile(wxWindow* parent, const std::string& defaultName) {
  return AskFileToSave(parent, {.title = "Save Exportfile", .suggestion = defaultName});
}

std::optional<Path> SaveExportFile(wxWindow* parent, const std::string& defaultName, const std::string& text) {
  const std::optional<Path> path = AskExportFile(parent, defaultName);
  if (path) WriteFileSafely(*path, text);
  return path;
}

}  // namespace osprey
