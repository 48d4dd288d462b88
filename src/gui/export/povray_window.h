// The POV-Ray scene of the view as a text to edit, save and render.
#pragma once

#include <wx/timer.h>

#include <optional>
#include <string>

#include "export/povray_preview.h"
#include "export/writers/povray.h"
#include "gui/app/tool_window.h"

namespace osprey {

class PovWindow : public ToolWindow {
 public:
  explicit PovWindow(const ToolContext& context);

  void OnHide() override;

 private:
  void Rebuild();
  void StartPreview();
  void PollPreview();

  PovOptions options_;
  std::string text_;
  std::optional<PovPreview> preview_;  // kept after the rendering, for the viewer's sake
  wxTimer timer_{this};                // runs while POV-Ray does
};

}  // namespace osprey
