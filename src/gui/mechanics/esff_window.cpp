// The ESFF window: the buttons of the Mechanics window without a force field behind them. It keeps its options from
// one optimisation dialog to the next, gives every structure the same energy and adds no frame.
#include "base/text.h"
#include "gui/mechanics/mechanics_window.h"
#include "gui/widgets/form_window.h"
#include "gui/widgets/prompts.h"

namespace osprey {
namespace {

// The parameter editor, laid out as the Tripos one but with no parameter file format behind it: its atom-type
// choice offers nothing to choose, and its buttons only hide it.
class esffDialog : public FormWindow {
 public:
  explicit esffDialog(wxWindow* parent) : FormWindow(parent, "Edit Parameters") {
    Form types = form.Grid(2);
    types.Choice("Atom Type:", chosen_, [] { return std::vector<std::string>{"Please Select"}; }).Disabled();
    types.Output("Bondsymbol:", [] { return std::string{}; }).Width(24);
    types.Output("Description:", [] { return std::string{}; }).Width(24);
    form.Output("", [this] { return status_; }).Width(48);
    form.Output("", [] { return std::string{}; }).Width(48);
    Form buttons = form.Grid(3);
    buttons.Button("Load Parameterset", [this] {
      status_ = "ESFF has no parameter files to load.";
      form.Load();
    });
    buttons.Button("Show Parameterset", {}).Disabled();
    buttons.Button("Delete Parameterset", {}).Disabled();
    form.Buttons().Button("OK", [this] { Hide(); });
  }

 private:
  int chosen_ = 0;
  std::string status_;
};

class esffExport : public ToolWindow {
 public:
  explicit esffExport(const ToolContext& context) : ToolWindow{context} {
    Form top = form.Row();
    top.Button("Calc Energy", [this] { Guard([this] { CalcEnergy(); }); });
    top.Output("", [this] { return energy_text_; }).Width(24);
    Form runs = form.Grid(2);
    runs.Button("Geometry Optimization", [this] { Guard([this] { GeomOpt(); }); });
    // No operation enables these two and the next: ESFF makes no frames to plot and has no dynamics.
    runs.Button("Show Energy Curve", [this] { Guard([this] { ShowEnergyCurve(this->context()); }); }).Disabled();
    runs.Button("Molecular Dynamics", [this] { Guard([this] { MolDyn(); }); }).Disabled();
    runs.Button("Show MD Properties", {}).Disabled();
    runs.Button("Edit Parameters", [this] { Guard([this] { EditParameters(); }); });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  const mm::esffSettings& settings() const { return settings_; }

 private:
  void Guard(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& error) {
      ShowMessageBox(this, std::string("Error: ") + error.what());
    }
    form.Load();
  }

  void CalcEnergy() {
    const double energy = mm::esffSettings::GetEnergy();
    energy_text_ = Sprintf("E = %.8f kJ/mol", energy);
    record().CurrentStep().energy1 = energy;
    context().Changed();
  }

  void GeomOpt() {
    mm::GeomOptSettings shown;
    if (!AskGeomOptOptions(this, shown)) return;
    settings_.TakeTicked(shown);
    context().Send(Command::TrajectoryControl);
  }

  void MolDyn() {
    FormDialog options{this, "Options"};
    if (!options.Run("OK")) return;
    context().Send(Command::TrajectoryControl);
  }

  // A shown editor is closed, as the Tripos one's owner does; otherwise a new one opens.
  void EditParameters() {
    const bool shown = editor_ && editor_->IsShown();
    if (editor_) editor_->Destroy();
    editor_ = nullptr;
    if (shown) return;
    editor_ = new esffDialog(this);
    editor_->Present();
  }

  std::string energy_text_ = "E = ";
  mm::esffSettings settings_;
  esffDialog* editor_ = nullptr;  // a child window: destroyed with this one
};

}  // namespace

void RegisterEsffWindow(ToolWindows& windows) {
  windows.Add({.command = Command::EsffCalculation,
               .title = "ESFF: ",
               .when = HasAtoms,
               .make = Make<esffExport>,
               .reopen = Reopen::Rebuild,
               .staysOnSwitch = true});
}

}  // namespace osprey
