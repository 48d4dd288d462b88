// The VASP job and the phonon set-up.
#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "export/phonon_setup.h"
#include "gui/app/tool_windows.h"
#include "gui/export/job_windows.h"

namespace osprey {
namespace {

// Each entry stands for the number that it begins with, or for `unset` ("Default", "-"). A value that has none is added
// as an entry.
void TagChoice(Form form, const std::string& label, int& value, std::vector<std::string> entries, int unset = 0) {
  std::vector<int> values;
  for (const std::string& entry : entries)
    values.push_back(ParseInt(entry.substr(0, entry.find('-', 1))).value_or(unset));
  if (std::ranges::find(values, value) == values.end()) {
    values.push_back(value);
    entries.push_back(std::to_string(value));
  }
  form.Choice(label, Among(value, values), entries);
}

class vaspExport : public ToolWindow {
 public:
  explicit vaspExport(const ToolContext& context) : ToolWindow{context}, job_{LoadVaspJob(record())} {
    for (const IncarTag& tag : job_.incar.unreadNumbers)
      ShowMessage(Sprintf("INCAR: %s = %s is not a number. The window shows the default, and the INCAR keeps the tag "
                          "as it was unless you change it.",
                          tag.key, tag.value));
    AddSwitches(form.Grid(4));
    Form columns = form.Row();
    AddChoices(columns.Column());
    AddNumbers(columns.Column());
    Form saving = form.Buttons();
    saving.Button("Save INCAR", [this] { SaveIncar(); });
    saving.Button("Save ALL", [this] { SaveAll(); });
    saving.Button("LOBSTER Settings", [this] { SetUpForLobster(); });
    Form leaving = form.Buttons();
    leaving.Button("Submit Job", [this] {
      SubmitVaspJob(this->context().preferences(), savedFolder_.value_or(JobFolder(record())));
    });
    leaving.Button("Close", [this] { Hide(); });
  }

 private:
  void AddSwitches(Form grid) {
    IncarSettings& incar = job_.incar;
    grid.Check("Charge Dens", incar.lcharg);
    grid.Check("LOCPOT Dens", incar.lvtot);
    grid.Check("ELF Dens", incar.lelf);
    grid.Check("LCORR", incar.lcorr);
    grid.Check("LPETIM", incar.lpetim);
    grid.Check("LWAVE", incar.lwave);
    grid.Check("LREAL", incar.lreal);
  }

  void AddChoices(Form column) {
    IncarSettings& incar = job_.incar;
    TagChoice(column, "IALGO:", incar.ialgo, {"8", "38", "48"});
    TagChoice(column, "ISYM:", incar.isym, {"-1-complete", "0-nosym", "1-usesym", "2-fastsym"});
    TagChoice(column, "ISIF:", incar.isif, {"0-nothing", "2-const.Cell", "3-Vol&Cell", "4-const.Vol"});
    TagChoice(column, "IBrion:", incar.ibrion, {"0-MD", "1-quasi-New", "2-CG"});
    TagChoice(column, "ISMEAR:", incar.ismear,
              {"-5-tetra (Bloechl)", "-4-tet", "-1-fermi", "0-gauss", "1-N-MP(metall)"});
    AddPrecision(column);
    TagChoice(column, "Spin:", incar.ispin, {"1", "2"});
    TagChoice(column, "WavePrediction:", incar.iwavpr,
              {"0-non", "1-charge(relax)", "2-wave (MD)", "3-comb", "10-default"});
    TagChoice(column, "ICHARG:", incar.icharg, {"Default", "0", "1", "2", "4"}, IncarValues{}.icharg);
    TagChoice(column, "NPAR:", incar.npar, {"-", "1", "2", "4", "6", "8", "12", "16"});
    column.Integer("NSW:", incar.nsw);
  }

  void AddPrecision(Form column) {
    std::vector<std::string> entries{"Low", "Medium", "High"};
    if (std::ranges::find(entries, precision_) == entries.end()) entries.push_back(precision_);
    KeywordChoice(column, "PRECISION:", precision_, entries).OnChange([this] {
      job_.incar.SetTag("PREC", precision_);
    });
  }

  void AddNumbers(Form column) {
    IncarSettings& incar = job_.incar;
    column.Number("ENCUT:", incar.encut, "%.1f");
    column.Number("EDIFF:", incar.ediff, "%.2E");
    column.Number("POTIM:", incar.potim, "%.3f");
    column.Number("SIGMA:", incar.sigma, "%.3f");
    const auto hasMesh = [this] { return !job_.kpoints.otherKind; };
    column.Text("KPoint-Line:", job_.kpoints.mesh).EnabledIf(hasMesh);
    column.Check("Non-Gamma-centered", job_.kpoints.monkhorstPack).EnabledIf(hasMesh);
    AddEnergyLimit(column, "EMIN (for DOSCAR):", lowestEnergy_, incar.emin);
    AddEnergyLimit(column, "EMAX (for DOSCAR):", highestEnergy_, incar.emax);
    column.Text("RWIGS:", incar.rwigs);
  }

  // The field is empty for a limit that is not set.
  static void AddEnergyLimit(Form column, const std::string& label, std::string& text, double& value) {
    text = value == 0 ? "" : Sprintf("%f", value);
    const Binding<std::string> typed{[&text] { return text; },
                                     [&text, &value, name = std::string{Before(label, " ")}](const std::string& now) {
                                       const std::optional<double> number = ReadTypedNumber(now);
                                       if (!IsBlank(now) && !number) throw RefusedText{NotANumberMessage(name, now)};
                                       text = now;
                                       value = number.value_or(0);
                                     }};
    column.Text(label, typed);
  }

  void SetUpForLobster() {
    job_.incar.lwave = true;
    job_.incar.nsw = 0;
    job_.incar.isym = -1;
  }

  void SaveIncar() {
    if (const std::optional<Path> saved = SaveExportFile(this, "", IncarText(job_.incar)))
      savedFolder_ = saved->parent_path();
  }

  // The file dialog asks before it replaces a POSCAR; the files beside it need a question of their own.
  void SaveAll() {
    const PeriodicContents contents = JobContents(SourceOf(context()), job_.incar);
    const std::optional<Path> poscar = AskExportFile(this, "POSCAR");
    if (!poscar) return;
    const std::vector<std::string> present = CompanionsPresent(poscar->parent_path());
    const bool one = present.size() == 1;
    if (!present.empty() &&
        !AskYesNo(this, Sprintf("The folder already holds %s. Replace %s?", Join(present, ", "), one ? "it" : "them")))
      return;
    savedFolder_ = poscar->parent_path();
    SaveVaspJob(contents, job_, context().preferences(), *poscar);
  }

  VaspJob job_;
  std::optional<Path> savedFolder_;  // the job is submitted there, else in the structure's folder
  std::string precision_{job_.incar.FindTag("PREC").value_or("High")};
  std::string lowestEnergy_, highestEnergy_;
};

class phononExport : public ToolWindow {
 public:
  phononExport(const ToolContext& context, const PhononJob& job)
      : ToolWindow{context}, symmetry_{job.symmetry}, text_{job.setupText} {
    form.Output("Symmetry found: ", [this] { return symmetry_; });
    Form row = form.Row();
    row.OutputArea([this] { return text_; }, 40, 7);
    Form buttons = row.Column();
    buttons.Button("Save", [this] { Save(); });
    buttons.Button("Close", [this] { Hide(); });
  }

 private:
  // The structure may have changed since the window was opened.
  void Save() {
    const PhononJob job = PreparePhononJob(SourceOf(context()));
    symmetry_ = job.symmetry;
    text_ = job.setupText;
    WriteSetup(job);
    Hide();
  }

  std::string symmetry_, text_;
};

ToolWindow* MakePhononWindow(const ToolContext& context) {
  const PhononJob job = PreparePhononJob(SourceOf(context));
  return new phononExport{context, job};
}

}  // namespace

void RegisterVaspWindows(ToolWindows& windows) {
  windows.Add({.command = Command::VaspModule, .title = "VASP: ", .make = Make<vaspExport>, .reopen = Reopen::Rebuild});
  windows.Add({.command = Command::PhononSetup,
               .title = "Phononspectrum: ",
               .when = HasCell,
               .make = MakePhononWindow,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
