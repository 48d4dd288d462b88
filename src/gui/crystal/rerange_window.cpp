// The re-range module: strips the atoms of the upper cell faces. Re-arranging between species is not defined yet,
// so "Make" only says so.
#include "base/typed_numbers.h"
#include "document/osprey_molecule.h"
#include "geometry/species.h"
#include "preferences/elements.h"
#include "gui/app/tool_windows.h"
#include "gui/crystal/crystal_tools.h"
#include "gui/widgets/prompts.h"
#include "tools/crystal/strip_cell.h"

namespace osprey {
namespace {

class ReRangeWindow : public ToolWindow {
 public:
  explicit ReRangeWindow(const ToolContext& context) : ToolWindow{context} {
    std::vector<std::string> symbols;
    for (const Species& species : CollectSpecies(record())) symbols.emplace_back(ElementSymbol(species.element));
    Form lists = form.Row();
    Form centre = lists.Column();
    centre.Label("Center");
    centre.List(centre_, symbols, 6);
    Form corner = lists.Column();
    corner.Label("Corner");
    corner.List(corner_, symbols, 6);
    form.Text("No. of Steps:", NumberText(steps_, "No. of Steps", true, true));
    Form buttons = form.Buttons();
    buttons.Button("Strip Cell", [this] {
      // One Undo brings back the hidden atoms and the bonds as they were.
      document().Change([](molData& stripped) { StripCell(stripped); });
      this->context().Redraw();
    }).EnabledIf([this] { return record().cell.has_value(); });
    buttons.Button("Make", [this] { ShowMessageBox(this, "ReArange"); }).EnabledIf([this] {
      return centre_ >= 0 && corner_ >= 0 && ReadTypedInteger(steps_).value_or(0) > 0;
    });
    buttons.Button("Close", [this] { Hide(); });
  }

 private:
  int centre_ = -1;
  int corner_ = -1;
  std::string steps_;
};

}  // namespace

void RegisterReRangeWindow(ToolWindows& windows) {
  windows.Add({.command = Command::Amorphize,
               .title = "ReRange Module",
               .make = Make<ReRangeWindow>,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
