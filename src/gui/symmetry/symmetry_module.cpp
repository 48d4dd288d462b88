#include "base/error.h"
#include "gui/app/tool_windows.h"
#include "gui/symmetry/symmetry_windows.h"
#include "symmetry/element_search.h"
#include "symmetry/point_group.h"

namespace osprey {
namespace {

class SymmetryModule : public ToolWindow {
 public:
  explicit SymmetryModule(const ToolContext& context) : ToolWindow{context} {
    Form buttons = form.Row();
    buttons.Button("Molecular Symmetry", [this] { group_ = FindPointGroup(record()); });
    buttons.Button("Crystal Symmetry", [] {}).Disabled();
    AddVibrationControls();
    form.Output("Sym.Group (Schoenflies):", [this] { return group_.schoenflies; });
    form.Output("Sym.Class (H.-M.) :", [this] { return group_.hermannMauguin; });
    form.Label("Sym.Elements:");
    const auto list = form.Table({.columns = {{"Sym.Element", 48}},
                                  .rowCount = [this] { return static_cast<int>(group_.elements.size()); },
                                  .cell = [this](int row, int) { return group_.elements.at(row).text; },
                                  .visibleRows = 8})
                          .Named("Sym.Element");
    list.OnEnter([this, list] {
      if (const std::optional<int> row = list->SelectedRow()) DrawElement(group_.elements.at(*row));
    });
    form.Buttons().Button("Close", [this] { RemoveElementAndClose(); });
  }

 private:
  // There is no analysis of the symmetry of vibrations: its controls stay grey, as "Crystal Symmetry" does.
  void AddVibrationControls() {
    const int modes = record().HasVibrations() ? static_cast<int>(record().vibrations.front().modes.size()) : 0;
    form.Row().Button("Vibration Symmetry", [] {}).Disabled();
    form.Slider("", vibration_, 1, std::max(modes, 2)).Named("Vib Nr.").Disabled();
    form.Text("Vib.Freq:", frequency_).Disabled();
  }

  void DrawElement(const PointGroupElement& element) {
    const std::optional<Segment> axis = AxisLine(group_, element);
    if (!axis) return ShowMessage(kUnsupportedElement);
    record().symmetryDisplay.axes = {*axis};
    context().Redraw();
  }

  void RemoveElementAndClose() {
    record().symmetryDisplay = {};
    Hide();
    context().Redraw();
  }

  PointGroup group_;
  int vibration_ = 1;
  std::string frequency_;
};

}  // namespace

void RegisterSymmetryModule(ToolWindows& windows) {
  windows.Add({.command = Command::Symmetry, .title = "Symmetry: ", .when = HasAtoms, .make = Make<SymmetryModule>});
}

}  // namespace osprey
