// The module dialog of a trajectory, which every VASP structure is: the step's values, supercells and conversions.
#include <map>

#include <wx/weakref.h>

#include "base/error.h"
#include "base/text.h"
#include "geometry/supercell.h"
#include "gui/modules/module_dialogs.h"
#include "gui/modules/trajectory_windows.h"
#include "gui/volume/surface_module.h"
#include "readers/vasp/vasp.h"
#include "tools/animation/energy_plot.h"
#include "tools/trajectory/spectra.h"

namespace osprey {
namespace {

constexpr int kCellColumns = 6;  // three label-and-value pairs a row
constexpr int kNumberWidth = 6;  // characters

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
    Form grid = form.Grid(kCellColumns);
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
    const auto addEnergy = [this](const std::string& name, std::optional<double> StepData::*energy) {
      form.Output(name, [=, this] {
        const std::optional<double> value = record().CurrentStep().*energy;
        return value ? Sprintf("%.3f", *value) : "-";
      });
    };
    const ValueInfo& values = record().values;
    if (values.hasEnergy1) addEnergy(values.energy1Name, &StepData::energy1);
    if (values.hasEnergy2) addEnergy(values.energy2Name, &StepData::energy2);
  }

  void AddAnalyses() {
    form.Separator();
    Form analyses = form.Grid(4);
    analyses.Button("RDF", [this] { OpenAnalysis(TrajectoryAnalysis::Radial); });
    analyses.Button("VIB", [this] { context().PlotCurves(StickSpectrum(record(), StickKind::Vibrational)); });
    analyses.Button("MSD", [this] { OpenAnalysis(TrajectoryAnalysis::Displacement); });
    analyses.Button("ADF", [this] { OpenAnalysis(TrajectoryAnalysis::Angles); });
    analyses.Button("DDF", [this] { OpenAnalysis(TrajectoryAnalysis::Dihedrals); });
    analyses.Button("Dist.+Ang.",
                    [this] { MakeAnalysisWindow(TrajectoryAnalysis::Distances, this, context())->Open(); });
    analyses.Button("IR", [this] { context().PlotCurves(StickSpectrum(record(), StickKind::Infrared)); });
    analyses.Button("GenProps", [this] { PlotTensorsOfChoice(this, context()); });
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
      AddRangeFields(grid, label, range_, axis, "%.2f", kNumberWidth);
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
    grid.Number("Tolerance:", options_.tolerance).Width(kNumberWidth);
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
        const std::string report = ReadIncarMoments(record());
        context().Changed();
        ShowMessage(report);
      });
    }
    grid.Button("Convert to ZMatrix", [] { ShowMessage("Not yet available! Sorry..."); });
  }

  // One window of each kind, kept while hidden and reset for the structure as it is before it is shown again.
  void OpenAnalysis(TrajectoryAnalysis kind) {
    wxWeakRef<AnalysisWindow>& window = analyses_[kind];
    if (window) {
      window->Reset();
    } else {
      window = MakeAnalysisWindow(kind, this, context());
    }
    window->Open();
  }

  void OnHide() override {
    for (auto& [kind, window] : analyses_) {
      if (window) window->Hide();
    }
  }

  // What the user has typed stays until the record's own range changes.
  void FollowRange() {
    if (record().cell && record().cell->range != shownRange_) range_ = shownRange_ = record().cell->range;
  }

  void MakeRange() {
    document().Change([this](molData& changed) { MakeSupercell(changed, range_, options_); });
    context().Changed();
  }

  std::map<TrajectoryAnalysis, wxWeakRef<AnalysisWindow>> analyses_;
  CellRange range_;
  CellRange shownRange_;
  SupercellOptions options_;
};

}  // namespace

void RegisterMdModule(ToolWindows& windows) {
  windows.Add({.command = Command::MdModule, .title = "MDSim: ", .make = Make<MDSimModule>});
}

}  // namespace osprey
