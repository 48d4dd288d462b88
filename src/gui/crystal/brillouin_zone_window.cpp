// The Brillouin zone of the current crystal, drawn into its current step; the window only closes.
#include "gui/crystal/crystal_tools.h"
#include "gui/app/tool_windows.h"
#include "tools/crystal/brillouin_zone.h"

namespace osprey {
namespace {

class BrillouinZone : public ToolWindow {
 public:
  explicit BrillouinZone(const ToolContext& context) : ToolWindow{context} {
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  // The zone belongs to the step: it stays drawn when the window closes.
  void OnOpen() override {
    record().CurrentStep().zoneEdges = BrillouinZoneEdges(*record().cell);
    context().Redraw();
  }
};

}  // namespace

void RegisterBrillouinZone(ToolWindows& windows) {
  windows.Add({.command = Command::BrillouinZone,
               .title = "BrillouinZone",
               .when = HasCell,
               .make = Make<BrillouinZone>,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
