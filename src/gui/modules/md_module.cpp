// The module dialog of a trajectory, which every VASP structure is: the step's values, supercells and conversions.
#include "base/error.h"
#include "base/text.h"
#include "geometry/supercell.h"
#include "gui/modules/module_dialogs.h"
#include "gui/volume/surface_module.h"
#include "readers/vasp/vasp.h"
#include "tools/animation/energy_plot.h"

namespace osprey {
namespace {

class MDSimModule : public ToolWindow {
 public:
  explicit MDSimModule(const ToolContext& context) : ToolWindow{context} {
    AddCellFields();
    AddStepValues();
    AddAnalyses();
    AddRange();
    AddConversions();
    form.Buttons().Button("Close", [this] { Hide(); });
    form.OnLoad([this] { FollowRange(); });
  }

 private:
  void AddCellFields() {
    Form grid = form.Grid(6);
    const auto add = [&](const char* label, double CellConstants::*constant, const char* format) {
      grid.Output(label,
                  [=, this] { return record().cell ? Sprintf(format, record().cell->Constants().*constant) : "-"; });
    };
    add("lattice a (A)", &CellConstants::a, "%.3f");
    add("lattice b (A)", &CellConstants::b, "%.3f");
    add("lattice c (A)", &CellConstants::c, "%.3f");
    add("alpha", &CellConstants::alpha, "%.2f");
    add("beta", &CellConstants::beta, "%.2f");
    add("gamma", &CellConstants::gamma, "%.2f");
  }

  void AddStepValues() {
    form.Output("Temperature:", [this] {
      const std::optional<double> temperature = record().CurrentStep().temperature;
      return temperature ? Sprintf("%.2f", *temperature) : "-";
    });
    const auto addEnergy = [this](const std::string& name, double StepData::*energy) {
      form.Output(name, [=, this] { return Sprintf("%.3f", record().CurrentStep().*energy); });
    };
    const ValueInfo& values = record().values;
    if (values.hasEnergy1) addEnergy(values.energy1Name, &StepData::energy1);
    if (values.hasEnergy2) addEnergy(values.energy2Name, &StepData::energy2);
  }

  void AddAnalyses() {
    form.Separator();
    Form analyses = form.Grid(4);
    for (const char* label : {"RDF", "VIB", "MSD", "ADF", "Dist.+Ang.", "IR", "GenProps"}) {
      analyses.Button(label, {}).Disabled();
    }
    Form row = form.Row();
    if (record().values.hasEnergy1 || record().values.hasEnergy2) {
      row.Button("Plot Energy", [this] { context().PlotCurves(PlotEnergy(record())); });
    }
    if (!record().surfacePages.empty()) row.Button("Modules", [this] { ShowSurfacePage(context()); });
    row.Button("Properties", [this] { context().PropertyAdded(); }).EnabledIf([this] { return context().HasPlots(); });
  }

  void AddRange() {
    form.Separator();
    Form grid = form.Grid(4);
    const auto addAxis = [&](int axis, const std::string& label) {
      grid.Number(label, range_.min[axis], "%.2f").Width(6);
      grid.Number("", range_.max[axis], "%.2f").Width(6).Named(label + " to");
    };
    addAxis(0, "A Mult");
    grid.Button("Make", [this] { MakeRange(); });
    addAxis(1, "B Mult");
    grid.Button("Reset", [this] {
      range_ = {};
      if (range_ != shownRange_) MakeRange();
    });
    addAxis(2, "C Mult");
    grid.Button("Toggle Cell", [this] { ToggleCellMode(context(), record()); });
    grid.Number("Tolerance:", options_.tolerance).Width(6);
    grid.Label("");
    grid.Button("SHOW Cell", [this] { ToggleShowCell(context(), record()); });
  }

  void AddConversions() {
    form.Separator();
    Form grid = form.Grid(2);
    grid.Button("Convert to Crystal", [this] { OpenSymmetryFinder(context()); });
    grid.Button("Convert to P1", [this] {
      molData crystal = ConvertToP1Crystal(record());
      Hide();
      ShowDerivedCrystal(context(), std::move(crystal));
    });
    if (record().source.formatCode == Format::Vasp) {
      grid.Button("Scan INCAR", [this] {
        const IncarMoments read = ReadIncarMoments(record());
        context().Changed();
        ShowMessage(Sprintf("Read from the INCAR: %d magnetic moments, %d radii.", read.moments, read.radii));
      });
    }
    grid.Button("Convert to ZMatrix", [] { ShowMessage("Not yet available! Sorry..."); });
  }

  // What the user has typed stays until the record's own range changes.
  void FollowRange() {
    if (record().cell && record().cell->range != shownRange_) range_ = shownRange_ = record().cell->range;
  }

  void MakeRange() {
    document().Change([this](molData& changed) { MakeSupercell(changed, range_, options_); });
    context().Changed();
  }

  CellRange range_;
  CellRange shownRange_;
  SupercellOptions options_;
};

}  // namespace

void RegisterMdModule(ToolWindows& windows) {
  windows.Add({.command = Command::MdModule, .title = "MDSim: ", .make = Make<MDSimModule>});
}

}  // namespace osprey
