// Modules > GULP: the job, the charges and species of the listed atoms, the potentials or a library, and the input,
// which can be saved or run. The dynamics, optimiser and check-box settings are shown and kept but written nowhere: GULP takes its
// own defaults for them.
#include <wx/timer.h>

#include <any>
#include <filesystem>
#include <set>

#include "base/files.h"
#include "base/text.h"
#include "gui/app/tool_windows.h"
#include "gui/export/gulp_potential_editor.h"
#include "gui/export/gulp_window.h"
#include "gui/export/job_windows.h"
#include "interfaces/gulp/gin_writer.h"
#include "interfaces/gulp/gulp_species_table.h"
#include "interfaces/gulp/run_gulp.h"

namespace osprey {
namespace {

const std::vector<std::string> kJobTypes{"Single Point", "Optimization", "Molecular Dynamics"};
constexpr int kOptimization = 1;
constexpr int kMolecularDynamics = 2;

// The "*.lib" files of the library folder. An unset folder gives none silently; one that cannot be read is reported.
std::vector<std::string> LibraryFiles(const std::string& folder) {
  std::vector<std::string> files;
  if (folder.empty()) return files;
  std::error_code problem;
  for (const auto& entry : std::filesystem::directory_iterator{Path{folder}, problem}) {
    // An entry that cannot be examined, such as a dangling link, is no library; the folder was still read.
    std::error_code unexamined;
    if (entry.is_regular_file(unexamined) && entry.path().extension() == ".lib")
      files.push_back(ToUtf8(entry.path().string()));
  }
  if (problem) {
    ShowMessage(Sprintf("Whats wrong with the dir I just read files from?\nThe GULP library folder \"%s\" cannot be "
                        "read: %s",
                        folder, problem.message()));
  }
  std::ranges::sort(files);
  return files;
}

class gulpExport : public ToolWindow {
 public:
  explicit gulpExport(const ToolContext& context)
      : ToolWindow{context},
        libraries_{LibraryFiles(context.preferences().FindPath(PathKind::GulpLib).value_or(""))},
        timer_{this} {
    TakeJobOfInput();
    try {
      settings_.rows = FillGulpAtomTable(record(), job_.species);
    } catch (const Error& problem) {
      status_ = problem.what();  // the window still opens; Make Inputfile tells the same
    }
    typeNames_ = GulpAtomTypeChoices(settings_.rows);
    AddGeneralPage(form.Page("General"));
    AddDynamicsPage(form.Page("Molecular Dynamics"));
    AddOptimizationPage(form.Page("Optimization"));
    AddPotentialsPage(form.Page("Potentials"));
    AddElementsPage(form.Page("Elements"));
    AddInputPage(form.Page("Inputfile"));
    form.Buttons().Button("Close", [this] { Hide(); });  // below the pages, so that every page has it
    Bind(wxEVT_TIMER, form.Handler([this] { PollRun(); }), timer_.GetId());
  }

 private:
  // A structure read from a GULP file keeps that file's job: its type, library and output lines.
  void TakeJobOfInput() {
    const auto* kept = std::any_cast<GulpJob>(&record().source.inputSettings);
    if (!kept) return;
    job_ = *kept;
    jobType_ = static_cast<int>(job_.type);
    if (job_.library.empty()) return;
    // GULP's "library" names a file with or without its ".lib"; the name is matched as the choice shows it, in any case.
    const auto name = [](const std::string& path) { return ToLower(ToUtf8(Path{path}.stem().string())); };
    const auto same = [&](const std::string& path) { return name(path) == name(job_.library); };
    if (const auto found = std::ranges::find_if(libraries_, same); found != libraries_.end()) {
      library_ = static_cast<int>(found - libraries_.begin()) + 1;
    } else {
      status_ = Sprintf("The input's library \"%s\" is not in the GULP library folder.", job_.library);
    }
  }

  void AddGeneralPage(Form page) {
    page.Radio("Jobtype", jobType_, kJobTypes, 3);
    page.Check("Calculate Gradients", settings_.gradients);
    page.Check("Use Minimum Image Convention", settings_.minimumImage);
    page.Check("Calculate Properties", settings_.properties);
    // A library is named by its file, as GULP's "library" keyword names it.
    std::vector<std::string> entries{"None selected"};
    for (const std::string& library : libraries_) entries.push_back(ToUtf8(Path{library}.stem().string()));
    page.Row().Choice("Library to use: ", library_, entries);
    page.Label("The check boxes, the dynamics and the optimiser are not written: GULP uses its defaults.");
  }

  // A page of settings for one job type only: enabled while that type is chosen.
  void EnableFor(Form& page, int jobType) {
    page.OnLoad([this, window = page.window(), jobType] { window->Enable(jobType_ == jobType); });
  }

  void AddDynamicsPage(Form page) {
    EnableFor(page, kMolecularDynamics);
    GulpDynamics& md = settings_.dynamics;
    page.Radio("Ensemble", md.ensemble, {"NVE", "NVT", "NPT"}, 3);
    page.Row().Choice("Integrator:", md.integrator,
                      std::vector<std::string>{"velocity verlet", "leapfrog", "predictor corrector (NVE only)"});
    Form fields = page.Grid(2);
    fields.Text("timestep lentgh:", NumberText(md.timestep, "timestep lentgh", false, true));
    fields.Text("steps for equilibration:", NumberText(md.equilibrationSteps, "steps for equilibration", true, true));
    fields.Text("productions steps:", NumberText(md.productionSteps, "productions steps", true, true));
    fields.Text("sample frequencies:", NumberText(md.sampleFrequency, "sample frequencies", true, true));
    fields.Text("Temperature:", NumberText(md.temperature, "Temperature", false, true));
    fields.Text("Scalingsteps:", NumberText(md.scalingSteps, "Scalingsteps", true, true));
    fields.Text("Startstep of Scaling:", NumberText(md.scalingStart, "Startstep of Scaling", true, true));
    fields.Text("Pressure (GPa):", NumberText(md.pressure, "Pressure (GPa)", false, true));
  }

  void AddOptimizationPage(Form page) {
    EnableFor(page, kOptimization);
    GulpOptimiser& optimiser = settings_.optimiser;
    Form fields = page.Grid(2);
    fields.Text("Parameter Tolerance", NumberText(optimiser.parameterTolerance, "Parameter Tolerance", false, true));
    fields.Text("Gradient Tolerance", NumberText(optimiser.gradientTolerance, "Gradient Tolerance", false, true));
    fields.Text("Function Tolerance", NumberText(optimiser.functionTolerance, "Function Tolerance", false, true));
    fields.Text("Max Number of cycles", NumberText(optimiser.maxCycles, "Max Number of cycles", true, true));
    page.Row().Choice(
        "Optimiser:", optimiser.method,
        std::vector<std::string>{"Broyden", "David-Fletcher-Powell", "Conjugate Gradient", "Limited Memory BFGS"});
  }

  // One row for each atom that the input lists. A double click gives the atom a species of the chosen library; the
  // fields below the table edit the selected row.
  void AddElementsPage(Form page) {
    TableSource source{.columns = {{"Atom", 5}, {"Charge", 9}, {"Occup.", 7}, {"x", 7}, {"y", 7}, {"z", 7},
                                   {"Species", 20}},
                       .rowCount = [this] { return static_cast<int>(settings_.rows.size()); },
                       .cell = [this](int row, int column) { return RowCell(settings_.rows.at(row), column); },
                       .visibleRows = 8};
    rowTable_ = page.Table(source).OnChange([this] { form.Load(); }).OnEnter([this] { SelectSpecies(); }).Named(
        "GULP atoms");
    Form fields = page.Row();
    const auto selected = [this] { return rowTable_ && rowTable_->SelectedRow().has_value(); };
    fields.Text("Charge:", RowText(&GulpAtomRow::charge)).Width(10).EnabledIf(selected);
    fields.Text("Occup.:", RowText(&GulpAtomRow::occupancy)).Width(8).EnabledIf(selected);
    fields.Button("Select Species", [this] { SelectSpecies(); }).EnabledIf(selected);
    Form buttons = page.Buttons();
    buttons.Button("Guess Charges", [this] {
      GuessGulpCharges(settings_.rows);
      rowTable_->Reload();
    });
    buttons.Button("Guess Types", [this] {
      if (library_ == 0) return;
      GuessGulpTypes(settings_.rows, ReadGulpLibrarySpecies(Path{libraries_.at(library_ - 1)}));
      rowTable_->Reload();
    });
    buttons.Choice("", settings_.shellModel, std::vector<std::string>{"core", "shell", "core+shell"});
  }

  static std::string RowCell(const GulpAtomRow& row, int column) {
    switch (column) {
      case 0: return row.symbol + (row.kind == AtomKind::Shell ? " shel" : "");
      case 1: return row.charge;
      case 2: return row.occupancy;
      case 3: return Sprintf("%.4f", row.position.x);
      case 4: return Sprintf("%.4f", row.position.y);
      case 5: return Sprintf("%.4f", row.position.z);
      default: return row.species;
    }
  }

  // A text of the selected row; nothing while no row is selected.
  Binding<std::string> RowText(std::string GulpAtomRow::*member) {
    return {[this, member] {
              const std::optional<int> row = rowTable_ ? rowTable_->SelectedRow() : std::nullopt;
              return row ? settings_.rows.at(*row).*member : std::string{};
            },
            [this, member](std::string text) {
              if (const std::optional<int> row = rowTable_->SelectedRow()) {
                settings_.rows.at(*row).*member = std::move(text);
                rowTable_->Reload();
              }
            }};
  }

  // The species chooser: the species lines of the chosen library, the row's own species shown first.
  void SelectSpecies() {
    if (library_ == 0) throw Error{"Please select first a suitable library in the General-Tab!"};
    const std::optional<int> row = rowTable_->SelectedRow();
    if (!row) return;
    GulpAtomRow& atom = settings_.rows.at(*row);
    const std::vector<std::string> lines = ReadGulpLibrarySpecies(Path{libraries_.at(library_ - 1)});
    std::vector<std::string> entries{"Please Choose"};
    entries.insert(entries.end(), lines.begin(), lines.end());
    int chosen = PreselectedLibrarySpecies(lines, atom.species);
    FormDialog chooser{this, "Select Species"};
    chooser.form.Label("Select Species for Atom " + atom.symbol);
    chooser.form.Choice("", chosen, entries).Named("Species");
    if (!chooser.Run("Accept")) return;
    if (chosen == 0) throw Error{"You didnt select a species!"};
    atom.species = LibrarySpeciesText(lines.at(chosen - 1));
    rowTable_->Reload();
  }

  void AddPotentialsPage(Form page) {
    const auto noLibrary = [this] { return library_ == 0; };
    page.List(selected_, [this] {
      std::vector<std::string> lines;
      for (const GulpPotential& potential : job_.potentials) lines.push_back(GulpListLine(potential));
      return lines;
    }).Named("Potential");
    page.Buttons()
        .Button("Delete",
                [this] {
                  job_.potentials.erase(job_.potentials.begin() + selected_);
                  selected_ = -1;
                })
        .EnabledIf([this] { return selected_ >= 0 && selected_ < std::ssize(job_.potentials); });
    Form types = page.Grid(4);
    for (int i = 0; i < 4; ++i)
      types.Choice(Sprintf("Atom Type %d:", i + 1), atomTypes_[i], typeNames_).EnabledIf(noLibrary);
    Form kinds = page.Grid(3);
    for (int body = 1; body <= 4; ++body) {
      std::vector<std::string> labels;
      for (const GulpPotentialKind& kind : GulpPotentialKinds()) {
        if (kind.bodyCount == body)
          labels.emplace_back(kind.label);
      }
      kinds.Choice(Sprintf("%d body:", body), kindChoice_[body - 1], labels).EnabledIf(noLibrary);
      kinds.Button(Sprintf("for new %d body interaction", body), [this, body] { NewPotential(body); })
          .EnabledIf([this, body, noLibrary] {
            return noLibrary() && typeNames_.size() > 1 && GulpKindOf(body, kindChoice_[body - 1]).HasForm();
          });
    }
    page.Output("", [this] {
      return library_ > 0 ? "Library " + Path{libraries_.at(library_ - 1)}.stem().string() + " used" : std::string{};
    });
  }

  void AddInputPage(Form page) {
    Form buttons = page.Row();
    buttons.Button("Make Inputfile", [this] { MakeInput(); });
    buttons.Button("Save", [this] { SaveExportFile(this, "gulp.gin", text_); }).EnabledIf([this] {
      return !text_.empty();
    });
    buttons.Button("Run and Reopen", [this] { StartRun(); }).EnabledIf([this] { return !run_; });
    buttons.Button("Cancel Run", [this] { StopRun("The GULP run was cancelled."); }).EnabledIf([this] {
      return run_ != nullptr;
    });
    page.Output("", [this] { return status_; });
    page.OutputArea([this] { return text_; }, 72, 16);
  }

  std::vector<std::string> ChosenTypes(int body) const {
    static constexpr const char* kMissing[] = {"", "Please select Atom Type 1 for this kind of potential!",
                                               "Please select Atom Type 1 and 2 for this kind of potential!",
                                               "Please select Atom Type 1,2 and 3 for this kind of potential!",
                                               "Please select Atom Type 1,2,3 and 4 for this kind of potential!"};
    std::vector<std::string> types;
    for (int i = 0; i < body; ++i) {
      if (atomTypes_[i] <= 0 || atomTypes_[i] >= std::ssize(typeNames_)) throw Error{kMissing[body]};  // "not selected"
      types.push_back(typeNames_[atomTypes_[i]]);  // as chosen, "O/shel"; the input writes "O shel"
    }
    return types;
  }

  // The editor is a child of this window, so it never outlives the choices it reads.
  void NewPotential(int body) {
    ChosenTypes(body);
    OpenGulpPotentialEditor(
        this, GulpKindOf(body, kindChoice_[body - 1]), [this, body] { return ChosenTypes(body); },
        [this](GulpPotential potential) {
          job_.potentials.push_back(std::move(potential));
          form.Load();
        });
  }

  void MakeInput() {
    job_.type = static_cast<GulpJobType>(jobType_);
    job_.library = library_ > 0 ? libraries_.at(library_ - 1) : std::string{};
    text_ = WriteGin(record(), job_, settings_);
  }

  void StartRun() {
    MakeInput();
    const Path folder = record().source.fileName.empty() ? Path{} : record().source.fileName.parent_path();
    run_ = std::make_unique<GulpRun>(Path{context().preferences().GetPathOfKind(PathKind::GulpBin)}, text_, folder);
    timer_.Start(100);
    status_ = "GULP is running ...";
  }

  void PollRun() {
    std::optional<std::string> output;
    try {
      output = run_->Poll();
    } catch (const GulpRunFailure& failure) {
      text_ = failure.output;  // what GULP wrote, for the user to read
      StopRun("");
      throw;
    }
    if (!output) return;
    StopRun("");
    std::unique_ptr<OspreyMolecule> result = OpenGulpOutput(*output, context().preferences(), ++runs_);
    const std::string title = result->Current().source.title;
    context().AddDocument(std::move(result), title);
  }

  void StopRun(const std::string& status) {
    timer_.Stop();
    run_.reset();
    status_ = status;
    form.Load();
  }

  GulpJob job_;
  GulpSettings settings_;
  std::vector<std::string> libraries_;
  std::vector<std::string> typeNames_;
  int jobType_ = static_cast<int>(GulpJobType::SinglePoint);  // a structure not read from GULP
  int library_ = 0;
  std::array<int, 4> atomTypes_{};
  std::array<int, 4> kindChoice_{};
  int selected_ = -1;
  std::string text_;
  std::string status_;
  std::unique_ptr<GulpRun> run_;
  TableView* rowTable_ = nullptr;
  wxTimer timer_;
  inline static int runs_ = 0;  // names the structures that runs make: "GulpInternal_1", ...
};

}  // namespace

void RegisterGulpWindow(ToolWindows& windows) {
  windows.Add({.command = Command::GulpModule, .title = "GULP: ", .when = HasAtoms, .make = Make<gulpExport>});
}

}  // namespace osprey
