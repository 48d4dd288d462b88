#include "gui/export/povray_window.h"

#include "gui/export/export_window.h"
#include "gui/widgets/convert.h"

namespace osprey {

constexpr int kPollMilliseconds = 100;

PovWindow::PovWindow(const ToolContext& context) : ToolWindow{context} {
  SetTitle(ToWx(record().source.title + ".pov Export"));
  const auto rebuild = [this] { Rebuild(); };
  form.TextArea(text_, 84, 22);
  Form layout = form.Row();
  layout.Check("Complex format", options_.complexFormat).OnChange(rebuild);
  layout.Check("Dont use central atomdefinitions", options_.inlineTextures).OnChange(rebuild);

  Form buttons = form.Buttons();
  const PreferenceSet& preferences = context.preferences();
  if (!preferences.povrayHead.empty() || !preferences.povrayTail.empty()) {
    buttons.Check("Use Pref Files", options_.usePrefFiles);
  }
  buttons.Button("Preview", [this] { StartPreview(); }).EnabledIf([this] { return !timer_.IsRunning(); });
  buttons.Button("Save to File", [this] { SaveExportFile(this, "", text_); })->SetDefault();
  buttons.Button("Close", [this] { Hide(); });
  buttons.Button("Refresh Coordinates", rebuild);
  Bind(wxEVT_TIMER, form.Handler([this] { PollPreview(); }));
  Rebuild();
}

void PovWindow::OnHide() {
  if (!timer_.IsRunning()) return;
  timer_.Stop();
  preview_.reset();
}

void PovWindow::Rebuild() { text_ = WritePovScene(SourceOf(context()), context().scene(), options_); }

void PovWindow::StartPreview() {
  preview_.emplace(text_, context().preferences());
  timer_.StartOnce(kPollMilliseconds);
}

void PovWindow::PollPreview() {
  if (preview_ && !preview_->Poll()) timer_.StartOnce(kPollMilliseconds);
}

}  // namespace osprey
