#include "gui/export/gom_editor.h"

namespace osprey {

gomExport::gomExport(const ToolContext& context) : ToolWindow{context} {
  Form columns = form.Row();
  columns
      .List(
          selected_, [this] { return lines_; }, 12)
      .Width(50)
      .OnEnter([this] { OpenLineWindow(selected_); });
  Form buttons = columns.Column();
  const auto isIdle = [this] { return !lineWindow_ || !lineWindow_->IsShown(); };
  buttons.Button("New Line", [this] { OpenLineWindow(-1); }).EnabledIf(isIdle);
  // It writes no module yet, so it stays grey rather than seem to save one.
  buttons.Button("Save", [this] { Hide(); }).Disabled();
  buttons.Button("Close", [this] { Hide(); });
  form.Label(
      "This window writes no module yet. A module is a text file *.gom: write it with a text editor, then\n"
      "load it with File > Load GOM, or put it into ~/.wxosprey/plugin to have it at every start.");
}

void gomExport::OpenLineWindow(int index) {
  if (lineWindow_) lineWindow_->Destroy();
  auto* window = new FormWindow{this, "New Line"};
  lineWindow_ = window;
  if (index >= 0) window->form.Label(lines_.at(index));
  const auto finish = [this, window] {
    window->Hide();
    form.Load();
  };
  Form buttons = window->form.Buttons();
  buttons.Button("Finish", finish);
  buttons.Button("Close", finish);
  window->Bind(wxEVT_CLOSE_WINDOW, window->form.Handler(finish));
  window->Present();
}

}  // namespace osprey
