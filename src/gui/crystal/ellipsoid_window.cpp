// Thermal motion from the normal modes: the tensors of the picked atoms, or of all, at a chosen temperature.
#include "gui/app/tool_windows.h"
#include "gui/crystal/crystal_tools.h"
#include "gui/widgets/prompts.h"
#include "tools/crystal/thermal_ellipsoids.h"
#include "workspace/picks.h"

namespace osprey {
namespace {

class EllipsoidWindow : public ToolWindow {
 public:
  explicit EllipsoidWindow(const ToolContext& context) : ToolWindow{context} {
    Form buttons = form.Row();
    buttons.Button("Recalc", [this] { Compute(); });
    buttons.Button("Export", {}).Disabled();  // what it would write is not settled
    form.Slider("Temperatur:", kelvin_, 10, 1000);
    form.Check("Vib relative to selected Atom", relativeToPicked_).OnChange([this] { Compute(); });
    form.Check("Show Points only", Binding<bool>{[this] { return record().display.ellipsoidPointsOnly; },
                                                 [this](bool on) { record().display.ellipsoidPointsOnly = on; }})
        .OnChange([this] { Compute(); });
    form.Buttons().Button("Close", [this] {
      ClearThermalPoints(record());
      Hide();
      this->context().Redraw();
    });
    Compute();
  }

 private:
  void Compute() {
    std::vector<AtomId> picked;
    for (const AtomRef& atom : PickedAtoms(document())) {
      if (atom.record == document().currentRecord) picked.push_back(atom.id);
    }
    const std::optional<std::span<const AtomId>> only =
        relativeToPicked_ ? std::optional{std::span<const AtomId>{picked}} : std::nullopt;
    const std::string report = ComputeThermalTensors(record(), kelvin_, only);
    context().Redraw();
    if (relativeToPicked_ && !report.empty()) ShowMessageBox(this, report);
  }

  int kelvin_ = 270;
  bool relativeToPicked_ = true;
};

}  // namespace

void RegisterEllipsoidWindow(ToolWindows& windows) {
  windows.Add({.command = Command::VibrationEllipsoid,
               .title = "Thermal Elipsoid: ",
               .when = [](const molData& record) { return record.HasVibrations(); },
               .make = Make<EllipsoidWindow>,
               .staysOnSwitch = true});
}

}  // namespace osprey
