#include "gui/mechanics/mechanics_window.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/progdlg.h>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "gui/widgets/prompts.h"
#include "mm/forcefield/tripos52_tables.h"
#include "mm/run/structure.h"

namespace osprey {
namespace {

// The program's Tripos tables: the built-in rows and those of the parameter files loaded since the start.
mm::tripos52_tables& ProgramTables() {
  static mm::tripos52_tables tables = mm::tripos52_tables::Builtin();
  return tables;
}

// Runs a long job behind a progress box that can cancel it and is redrawn at most 20 times a second.
class RunProgress {
 public:
  explicit RunProgress(wxWindow* parent, const std::string& title)
      : box_(wxString::FromUTF8(title), "Running...", 1000, parent, wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE) {}
  bool Update(double fraction, const std::string& text = {}) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(50)) return true;
    last_ = now;
    return box_.Update(std::clamp(static_cast<int>(fraction * 1000), 0, 999), wxString::FromUTF8(text));
  }

 private:
  wxProgressDialog box_;
  std::chrono::steady_clock::time_point last_{};
};

class MechanicsWindow : public ToolWindow {
 public:
  explicit MechanicsWindow(const ToolContext& context, bool esff = false) : ToolWindow{context}, esff_(esff) {
    Form top = form.Row();
    top.Button("Calc Energy", [this] { Guard([this] { CalcEnergy(); }); });
    top.Output("", [this] { return energy_text_; }).Width(24);
    form.Output("", [this] { return missing_text_; }).Width(60);
    Form runs = form.Grid(2);
    runs.Button("Geometry Optimization", [this] { Guard([this] { GeomOpt(); }); });
    runs.Button("Show Energy Curve", [this] { Guard([this] { EnergyCurve(); }); }).EnabledIf([this] { return !esff_; });
    runs.Button("Molecular Dynamics", [this] { Guard([this] { MolDyn(); }); }).EnabledIf([this] { return !esff_; });
    runs.Button("Show MD Properties", {}).Disabled();
    runs.Button("Edit Parameters", [this] { Guard([this] { EditParameters(); }); }).EnabledIf([this] { return !esff_; });
    if (!esff_) runs.Button("Scan Range", [this] { Guard([this] { Scan(); }); });
    form.Output("", [this] { return status_; }).Width(60);
    form.Buttons().Button("Close", [this] { Hide(); });
  }

 private:
  void Guard(const std::function<void()>& action) {
    try {
      action();
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
      ShowMessageBox(this, std::string("Error: ") + error.what());
    }
    form.Load();
  }

  mm::BuiltModel Build() {
    mm::BuiltModel built = mm::BuildModel(record(), record().elements);
    built.engine_model->tripos52 = &ProgramTables();
    return built;
  }

  void CalcEnergy() {
    if (esff_) {
      record().CurrentStep().energy1 = -0.001;
      energy_text_ = Sprintf("E = %.8f kJ/mol", -0.001);
      return;
    }
    mm::BuiltModel built = Build();
    const mm::EnergyResult result = mm::CalcEnergy(*built.engine_model);
    if (!result.has_engine) {
      energy_text_ = "E = ";
      ShowMessageBox(this, "No force-field engine could be made for this structure.");
      return;
    }
    energy_text_ = Sprintf("E = %.8f kJ/mol", result.energy);
    missing_text_ = result.missing;
    record().CurrentStep().energy1 = result.energy;
    record().values.hasEnergy1 = true;
    context().Changed();
  }

  void GeomOpt() {
    mm::GeomOptSettings settings{.ask_settings = false, .limit_steps = true, .limit_gradient = true};
    FormDialog options{this, "Options"};
    Form grid = options.form.Grid(2);
    grid.Check("Maximum # of Steps:", settings.limit_steps);
    grid.Integer("", settings.max_steps);
    grid.Check("Gradient Cutoff:", settings.limit_gradient);
    grid.Number("", settings.min_gradient);
    grid.Check("Delta E Cutoff:", settings.limit_delta_e);
    grid.Number("", settings.min_delta_e);
    if (!options.Run("OK")) return;
    if (esff_) {
      context().Send(Command::TrajectoryControl);
      return;
    }
    mm::BuiltModel built = Build();
    std::vector<mm::Frame> frames;
    RunProgress progress(this, "Geometry Optimization");
    mm::DoGeomOpt(*built.engine_model, settings, [&](const mm::Frame& frame) {
      frames.push_back(frame);
      return !progress.Update(settings.limit_steps ? double(frames.size()) / (settings.max_steps + 1) : 0,
                              Sprintf("Step %d: E = %.6f kJ/mol", static_cast<int>(frames.size()), frame.energy));
    });
    if (frames.empty()) {
      ShowMessageBox(this, "Something went wrong with the force field - no optimization steps generated...");
      return;
    }
    mm::AppendFrames(record(), built, frames);
    record().values.energy1Name = "E (kJ/mol)";
    context().Changed();
    context().Send(Command::TrajectoryControl);
  }

  void MolDyn() {
    mm::MolDynSettings settings{.ask_settings = false};
    FormDialog options{this, "Options"};
    Form grid = options.form.Grid(2);
    grid.Integer("Heating steps:", settings.heating_steps);
    grid.Integer("Equilibration steps:", settings.equilibration_steps);
    grid.Integer("Simulation steps:", settings.simulation_steps);
    grid.Integer("Cooling steps:", settings.cooling_steps);
    grid.Number("Time step (fs):", settings.time_step);
    grid.Number("Temperature (K):", settings.target_temperature);
    grid.Text("Trajectory file:", settings.trajectory_file);
    if (!options.Run("OK")) return;
    if (std::filesystem::exists(settings.trajectory_file) &&
        !AskYesNo(this, "Replace the existing file " + settings.trajectory_file + "?"))
      return;
    mm::BuiltModel built = Build();
    std::vector<mm::Frame> frames;
    const int total = settings.heating_steps + settings.equilibration_steps + settings.simulation_steps +
                      settings.cooling_steps;
    RunProgress progress(this, "Molecular Dynamics");
    mm::DoMolDyn(*built.engine_model, settings, [&](const mm::Frame& frame) {
      frames.push_back(frame);
      return !progress.Update(100.0 * frames.size() / std::max(total, 1),
                              Sprintf("T = %.1f K, E = %.4f kJ/mol", frame.temperature.value_or(0), frame.energy));
    });
    mm::AppendFrames(record(), built, frames);
    status_ = "Trajectory written to " + settings.trajectory_file;
    context().Changed();
    context().Send(Command::TrajectoryControl);
  }

  void EnergyCurve() {
    std::vector<double> x, y;
    for (int i = 0; i < record().NumberOfSteps(); ++i) {
      x.push_back(i + 1);
      y.push_back(record().steps[i].energy1);
    }
    PropertyItem item = MakeXyItem("Energy", "Step", "E (kJ/mol)");
    item.record.AddCurve("Energy-Curve", x, y);
    context().PlotCurves(std::move(item));
  }

  void EditParameters() {
    const std::optional<Path> path = AskFileToOpen(this, {.title = "Open TriposSet", .wildcard = "*.t52"});
    if (!path) return;
    std::ifstream in(*path);
    if (!in) throw Error("Cannot open " + path->string() + ".");
    std::stringstream text;
    text << in.rdbuf();
    const std::string name = path->string();
    const std::string description = mm::ReadTriposFile(text.str(), path->filename().string(), ProgramTables());
    const std::string tail = name.size() > 25 ? name.substr(name.size() - 25) : name;
    status_ = "Read \"" + tail + "\": Success!\nAtom: " + description;
  }

  void Scan() {
    if (!record().CurrentZMatrix()) {
      ShowMessageBox(this, "The structure has no Z-matrix to scan along.");
      return;
    }
    mm::ScanRequest request;
    std::string range = "1.2-2.5";
    int coordinate = 0;
    FormDialog dialog{this, "Scan Parameter"};
    dialog.form.Label("Select the Parameter to scan by defining it\nwith an range (like 1.2-2.5 or 80.0-155.0)");
    Form grid = dialog.form.Grid(2);
    grid.Integer("Z-matrix line:", request.line);
    grid.Choice("Coordinate:", coordinate, Entries{"Distance", "Angle", "Dihedral"});
    grid.Text("Range:", range);
    grid.Integer("Numer of steps to calc:", request.steps);
    dialog.form.Check("Optimize every step", request.visualize).Disabled();
    dialog.form.Check("Visualize steps", request.visualize);
    if (!dialog.Run("Do It")) return;
    const auto limits = mm::ParseScanRange(range);
    if (!limits) throw Error("Found no Parameter to vary!");
    request.line -= 1;
    request.coordinate = static_cast<mm::ScanCoordinate>(coordinate);
    std::tie(request.start, request.end) = *limits;
    const mm::ScanResult result = mm::ScanEnergy(record(), record().elements, request, &ProgramTables());
    PropertyItem item = MakeXyItem("Energy Scan", result.axis_label, "Energy kJ/mol");
    item.record.AddCurve("Energy 1", result.values, result.energies);
    context().PlotCurves(std::move(item));
    if (request.visualize) context().Changed();
  }

  bool esff_;
  std::string energy_text_ = "E = ";
  std::string missing_text_;
  std::string status_;
};

}  // namespace

ToolWindow* MakeEsffWindow(const ToolContext& context) { return new MechanicsWindow{context, true}; }

void RegisterMechanicsWindow(ToolWindows& windows) {
  windows.Add({.command = Command::Mechanics,
               .title = "Mechanics: ",
               .when = [](const molData& record) { return !record.atoms.empty(); },
               .make = Make<MechanicsWindow>,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
