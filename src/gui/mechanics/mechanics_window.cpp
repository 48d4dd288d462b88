#include "gui/mechanics/mechanics_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unordered_map>

#include <wx/grid.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "document/osprey_molecule.h"
#include "geometry/outline.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/form_window.h"
#include "gui/widgets/prompts.h"
#include "mm/forcefield/tripos52_tables.h"
#include "mm/run/structure.h"
#include "preferences/elements.h"
#include "tools/animation/energy_plot.h"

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
    // A step limit of 0 or below gives no fraction worth showing (and an infinite one must not reach the cast).
    const double shown = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 0.999) : 0.0;
    return box_.Update(static_cast<int>(shown * 1000), wxString::FromUTF8(text));
  }

 private:
  wxProgressDialog box_;
  std::chrono::steady_clock::time_point last_{};
};

constexpr int kMessageColumns = 64;

// A label of a fixed size in characters and lines, which wraps what it is given rather than grow.
wxStaticText* FixedLabel(Form& form, int columns, int rows) {
  auto* label = new wxStaticText{form.window(), wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE};
  const wxSize size{columns * label->GetCharWidth(), rows * label->GetCharHeight()};
  label->SetInitialSize(size);
  label->SetMinSize(size);
  label->SetMaxSize(size);
  form.Add("", label);
  return label;
}

// A read-only text of a fixed size that wraps what it is given and scrolls when it holds more lines than it shows.
wxTextCtrl* FixedMessage(Form& form, int columns, int rows) {
  auto* text = new wxTextCtrl{form.window(), wxID_ANY, {}, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxBORDER_NONE};
  text->SetBackgroundColour(form.window()->GetBackgroundColour());
  const wxSize size{columns * text->GetCharWidth(), rows * text->GetCharHeight()};
  text->SetInitialSize(size);
  text->SetMinSize(size);
  text->SetMaxSize(size);
  form.Add("", text);
  return text;
}

class MechanicsWindow : public ToolWindow {
 public:
  explicit MechanicsWindow(const ToolContext& context) : ToolWindow{context} {
    Form top = form.Row();
    top.Button("Calc Energy", [this] { Guard([this] { CalcEnergy(); }); });
    energy_label_ = FixedLabel(top, 36, 1);
    message_ = FixedMessage(form, kMessageColumns, 7);
    Form runs = form.Grid(2);
    runs.Button("Geometry Optimization", [this] { Guard([this] { GeomOpt(); }); });
    runs.Button("Show Energy Curve", [this] {
      Guard([this] { ShowEnergyCurve(this->context(), PlotsTitle(), lastRun_); });
    });
    runs.Button("Molecular Dynamics", [this] { Guard([this] { MolDyn(); }); });
    // The temperatures of the steps, once a dynamics run has made them.
    runs.Button("Show MD Properties", [this] {
          Guard([this] { this->context().PlotCurves(PlotTemperature(this->record())); });
        }).EnabledIf([this] { return lastRun_ == RunKind::Dynamics; });
    runs.Button("Edit Parameters", [this] { Guard([this] { EditParameters(); }); });
    runs.Button("Scan Range", [this] { Guard([this] { Scan(); }); }).EnabledIf([this] {
      return record().CurrentZMatrix() != nullptr;
    });
    form.Buttons().Button("Close", [this] { Hide(); });
    ShowMessages();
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
    ShowMessages();
  }

  // The energy and the messages keep the size they were given: a long message wraps and scrolls, and neither the
  // window nor its buttons move.
  void ShowMessages() {
    energy_label_->SetLabelText(wxString::FromUTF8(energy_text_));
    std::string text = defaults_text_;
    for (const std::string* part : {&bonds_text_, &status_})
      if (!part->empty()) text += (text.empty() ? "" : "\n") + *part;
    message_->ChangeValue(wxString::FromUTF8(text));
    message_->ShowPosition(0);
  }

  mm::BuiltModel Build() {
    mm::BuiltModel built = mm::BuildModel(record(), record().elements);
    built.engine_model->tripos52 = &ProgramTables();
    bonds_text_ = mm::MadeBondsMessage(record(), built);
    return built;
  }

  void CalcEnergy() {
    mm::BuiltModel built = Build();
    const mm::EnergyResult result = mm::StoreEnergy(record(), *built.engine_model);
    if (!result.has_engine) {
      energy_text_ = "E = ";
      ShowMessageBox(this, "No force-field engine could be made for this structure.");
      return;
    }
    energy_text_ = EnergyText(result.energy);
    defaults_text_ = result.message;
    context().Changed();
  }

  void GeomOpt() {
    mm::GeomOptSettings settings;
    if (!AskGeomOptOptions(this, settings)) return;
    mm::BuiltModel built = Build();
    // The start is a step of the curve too: it gets the energy of its own geometry, as Calc Energy gives it.
    mm::StoreEnergy(record(), *built.engine_model);
    int frames = 0;
    double last = 0;
    RunProgress progress(this, "Geometry Optimization");
    const mm::RunEnd end = mm::DoGeomOpt(*built.engine_model, settings, [&](const mm::Frame& frame) {
      ShowFrame(built, frame, ++frames == 1);
      last = frame.energy;
      return !progress.Update(settings.limit_steps ? double(frames) / (settings.max_steps + 1) : 0,
                              Sprintf("Step %d: E = %.6f kJ/mol", frames, frame.energy));
    });
    if (frames == 0) {
      ShowMessageBox(this, "Something went wrong with the force field - no optimization steps generated...");
      return;
    }
    energy_text_ = EnergyText(last);
    status_ = mm::DescribeRunEnd(end, frames, settings);
    lastRun_ = RunKind::Optimisation;
    context().Send(Command::TrajectoryControl);
  }

  // A frame of a run becomes a step of the record at once, and the view draws it before the run goes on. The run puts
  // its first atom at the origin: the view takes in the first frame as well as the structure where it started.
  void ShowFrame(const mm::BuiltModel& built, const mm::Frame& frame, bool first) {
    const Extent start = record().view.extent;
    mm::AppendFrames(record(), built, {frame});
    if (first) {
      record().values.energy1Name = "E (kJ/mol)";
      ComputeStructureExtent(record());
      if (start.Size() != Vector3{}) record().view.extent = Union(start, record().view.extent);
    }
    context().Changed();
    context().parent()->Update();
  }

  void MolDyn() {
    mm::MolDynSettings settings{.ask_settings = false};
    // The run's settings are fixed; the dialog shows them and only confirms or cancels the run.
    FormDialog options{this, "Options"};
    Form grid = options.form.Grid(2);
    grid.Output("Heating steps:", [&] { return std::to_string(settings.heating_steps); });
    grid.Output("Equilibration steps:", [&] { return std::to_string(settings.equilibration_steps); });
    grid.Output("Simulation steps:", [&] { return std::to_string(settings.simulation_steps); });
    grid.Output("Cooling steps:", [&] { return std::to_string(settings.cooling_steps); });
    grid.Output("Time step (fs):", [&] { return Sprintf("%g", settings.time_step); });
    grid.Output("Temperature (K):", [&] { return Sprintf("%g", settings.target_temperature); });
    grid.Output("Trajectory file:", [&] { return settings.trajectory_file; });
    if (!options.Run("OK")) return;
    if (std::filesystem::exists(settings.trajectory_file) &&
        !AskYesNo(this, "Replace the existing file " + settings.trajectory_file + "?"))
      return;
    mm::BuiltModel built = Build();
    mm::StoreEnergy(record(), *built.engine_model);
    int frames = 0;
    const int total = settings.heating_steps + settings.equilibration_steps + settings.simulation_steps +
                      settings.cooling_steps;
    RunProgress progress(this, "Molecular Dynamics");
    const mm::RunEnd end = mm::DoMolDyn(*built.engine_model, settings, [&](const mm::Frame& frame) {
      ShowFrame(built, frame, false);
      return !progress.Update(100.0 * ++frames / std::max(total, 1),
                              Sprintf("T = %.1f K, E = %.4f kJ/mol", frame.temperature.value_or(0), frame.energy));
    });
    if (end == mm::RunEnd::NotRun) {
      ShowMessageBox(this, "No force-field engine could be made for this structure.");
      return;
    }
    lastRun_ = RunKind::Dynamics;
    status_ = (end == mm::RunEnd::Cancelled ? Sprintf("Cancelled after %d frames", frames)
                                            : Sprintf("Finished all %d steps", total)) +
              ". Trajectory written to " + settings.trajectory_file + ".";
    context().Changed();
    context().Send(Command::TrajectoryControl);
  }

  void EditParameters() {
    if (editor_) editor_->Destroy();
    editor_ = new ParameterEditor(this);
    editor_->Present();
  }

  // The Z-matrix grid: one row a line; the atom labels fixed, a line's own values editable.
  void Scan() {
    if (!record().CurrentZMatrix()) return;
    if (record().NumberOfSteps() > 1) {
      if (AskYesNo(this, "Update Z-Matrix to actual geometry?")) mm::MeasureCurrentZMatrix(record());
      mm::PlaceZMatrixAtoms(record());
      context().Changed();
    }
    const ZMatrix lines = *record().CurrentZMatrix();
    std::unordered_map<AtomId, const AtomRecord*> atoms;
    for (const AtomRecord& a : record().atoms) atoms[a.id] = &a;
    auto label = [&](std::size_t row) {
      if (row >= lines.size()) return std::string{};
      const auto it = atoms.find(lines[row].atom);
      const int number = it == atoms.end() ? static_cast<int>(row + 1) : it->second->number;
      return std::string(ElementSymbol(lines[row].elementIndex)) + std::to_string(number);
    };
    auto reference = [&](const ZMatrixValue& value) { return value.reference ? label(*value.reference - 1) : ""; };
    mm::ScanRequest request;
    bool optimise = false;
    FormDialog dialog{this, "Scan Parameter"};
    dialog.form.Label("Select the Parameter to scan by defining it\nwith an range (like 1.2-2.5 or 80.0-155.0)");
    auto* grid = new wxGrid(dialog.form.window(), wxID_ANY);
    grid->CreateGrid(static_cast<int>(lines.size()), 7);
    grid->HideRowLabels();
    grid->HideColLabels();
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
      const ZMatrixLine& line = lines[row];
      const std::array<std::string, 3> values = mm::ScanCells(line, row);
      const std::array<std::string, 7> cells = {label(row),  reference(line.distance), values[0],
                                                reference(line.angle), values[1], reference(line.dihedral), values[2]};
      for (int column = 0; column < 7; ++column) {
        const bool shown = column <= 2 * std::min(row, 3);
        grid->SetCellValue(row, column, shown ? wxString::FromUTF8(cells[column]) : wxString{});
        const bool editable = column % 2 == 0 && column > 0 && shown;
        grid->SetReadOnly(row, column, !editable);
        if (!editable) grid->SetCellBackgroundColour(row, column, grid->GetLabelBackgroundColour());
      }
    }
    grid->AutoSizeColumns(false);
    for (int column = 0; column < 7; ++column)
      grid->SetColSize(column, std::max(grid->GetColSize(column), grid->FromDIP(column % 2 == 0 && column ? 70 : 40)));
    int width = 0;
    for (int column = 0; column < 7; ++column) width += grid->GetColSize(column);
    const int rows = std::min(static_cast<int>(lines.size()), 12);
    grid->SetMinSize({width + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) + 4,
                      rows * grid->GetDefaultRowSize() + 4});
    dialog.form.Add("", grid);
    dialog.form.Integer("Numer of steps to calc:", request.steps);
    dialog.form.Check("Optimize every step", optimise).Disabled();
    dialog.form.Check("Visualize steps", request.visualize);
    if (!dialog.Run("Do It")) return;
    if (grid->IsCellEditControlEnabled()) grid->SaveEditControlValue();
    if (request.steps < 2) {
      ShowMessageBox(this, "Number of steps to calc lower than 2 doesn't make sense!");
      return;
    }
    std::vector<std::array<std::string, 3>> cells;
    for (int row = 0; row < grid->GetNumberRows(); ++row)
      cells.push_back({FromWx(grid->GetCellValue(row, 2)), FromWx(grid->GetCellValue(row, 4)),
                       FromWx(grid->GetCellValue(row, 6))});
    const std::optional<mm::ScanRequest> found = mm::FindScanRange(cells, request);
    if (!found) {
      ShowMessageBox(this, "Found no Parameter to vary!");
      return;
    }
    document().PushUndoRecord();
    const mm::ScanResult result = mm::ScanEnergy(record(), record().elements, *found, &ProgramTables());
    energy_text_ = EnergyText(result.energies.back());
    PropertyItem item = MakeXyItem("Energy Scan", result.axis_label, "Energy kJ/mol");
    const std::optional<std::string> plots = PlotsTitle();
    if (!plots) item.name = StructureName() + "-Energyscan";
    item.windowTitle = plots.value_or(item.name);
    item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
    item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
    const auto [low, high] = std::minmax_element(result.values.begin(), result.values.end());
    const auto [least, most] = std::minmax_element(result.energies.begin(), result.energies.end());
    item.record.xRange = Interval{*low, *high};
    item.record.yRange = Interval{*least, *most};
    item.record.AddCurve("Energy 1", result.values, result.energies);
    context().PlotCurves(std::move(item));
    context().Changed();
  }

  // The first curve of this window opens the plots under a title of its own; later ones are further pages of them.
  // The title of the plots that this window's curves went to, while a page of them is left; none before the first.
  std::optional<std::string> PlotsTitle() const {
    const std::array<std::string, 5> names = {"Energy Curve GeomOpt", "Energy Curve MD", "Energy-Curve",
                                              StructureName() + "-Energyscan", "Energy Scan"};
    for (const PropertyPage& page : context().workspace().propertyBook.pages)
      if (page.owner == &document() && std::ranges::find(names, page.item.name) != names.end() &&
          page.item.windowTitle)
        return page.item.windowTitle;
    return std::nullopt;
  }
  std::string StructureName() const { return ToUtf8(record().source.fileName.stem().string()); }
  static std::string EnergyText(double energy) { return Sprintf("E = %.8f kJ/mol", energy); }

  // The parameter editor: the atom types of the program's tables, and the loading of parameter files.
  class ParameterEditor : public FormWindow {
   public:
    explicit ParameterEditor(MechanicsWindow* owner) : FormWindow(owner, "Edit Parameters") {
      Form types = form.Grid(2);
      types.Choice("Atom Type:", chosen_, [this] { return TypeEntries(); }).OnChange([this] { form.Load(); });
      types.Output("Bondsymbol:", [this] { return chosen_ > 0 ? Rule(chosen_ - 1) : std::string{}; }).Width(24);
      types.Output("Description:", [this] { return chosen_ > 0 ? Type(chosen_ - 1).description : std::string{}; })
          .Width(24);
      form.Output("", [this] { return status1_; }).Width(48);
      form.Output("", [this] { return status2_; }).Width(48);
      Form buttons = form.Grid(2);
      buttons.Button("Load Parameterset", [this] { Load(); });
      buttons.Button("Show Parameterset", {}).Disabled();
      buttons.Button("Delete Parameterset", {}).Disabled();
      buttons.Button("OK", [this] { Hide(); });
    }

   private:
    static const mm::tripos52_atomtype& Type(int index) { return ProgramTables().atomtypes.at(index); }
    static std::string Rule(int index) {
      std::ostringstream text;
      text << Type(index).rule;
      return text.str();
    }
    static std::vector<std::string> TypeEntries() {
      std::vector<std::string> entries{"Please Select"};
      for (const auto& type : ProgramTables().atomtypes)
        entries.push_back(std::string(ElementSymbol(type.id / 256)) + " " + type.description);
      return entries;
    }

    void Load() {
      try {
        const std::optional<Path> path = AskFileToOpen(this, {.title = "Open TriposSet", .wildcard = "*.t52"});
        if (!path || path->empty()) return;
        std::ifstream in(*path);
        if (!in) throw Error("Cannot open " + path->string() + ".");
        std::stringstream text;
        text << in.rdbuf();
        const std::string name = path->string();
        const std::string description =
            mm::ReadTriposFile(text.str(), path->filename().string(), ProgramTables());
        const std::string tail = name.size() > 25 ? name.substr(name.size() - 25) : name;
        status1_ = "Read \"" + tail + "\": Success!";
        status2_ = "Atom: " + description;
        chosen_ = 0;
      } catch (const std::exception& error) {
        ShowMessageBox(this, std::string("Error: ") + error.what());
      }
      form.Load();
      FitToForm();
    }

    int chosen_ = 0;
    std::string status1_, status2_;
  };

  RunKind lastRun_ = RunKind::Optimisation;
  std::string energy_text_ = "E = ";
  std::string defaults_text_;
  std::string bonds_text_;
  std::string status_;
  wxStaticText* energy_label_ = nullptr;
  wxTextCtrl* message_ = nullptr;
  ParameterEditor* editor_ = nullptr;  // a child window: destroyed with this one
};

}  // namespace

void ShowEnergyCurve(const ToolContext& context, const std::optional<std::string>& plotsTitle, RunKind run) {
  PropertyItem item = PlotRunEnergy(context.record());
  item.name = plotsTitle ? "Energy-Curve" : run == RunKind::Dynamics ? "Energy Curve MD" : "Energy Curve GeomOpt";
  item.windowTitle = plotsTitle.value_or(item.name);
  context.PlotCurves(std::move(item));
}

bool AskGeomOptOptions(wxWindow* parent, mm::GeomOptSettings& settings) {
  // The fields start from the same texts at every run, whatever the last one used.
  settings = {.ask_settings = false, .limit_steps = true, .limit_gradient = true};
  FormDialog options{parent, "Options"};
  Form grid = options.form.Grid(2);
  grid.Check("Maximum # of Steps:", settings.limit_steps);
  grid.Integer("", settings.max_steps);
  grid.Check("Gradient Cutoff:", settings.limit_gradient);
  grid.Number("", settings.min_gradient);
  grid.Check("Delta E Cutoff:", settings.limit_delta_e);
  grid.Number("", settings.min_delta_e);
  return options.Run("OK");
}

void RegisterMechanicsWindow(ToolWindows& windows) {
  windows.Add({.command = Command::Mechanics,
               .title = "Mechanics: ",
               .when = [](const molData& record) { return !record.atoms.empty(); },
               .make = Make<MechanicsWindow>,
               .reopen = Reopen::Rebuild});
  RegisterEsffWindow(windows);
}

}  // namespace osprey
