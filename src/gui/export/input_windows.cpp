// The inputs of Gaussian, GAMESS-US and LMTO: options above a text that follows them and can be edited before saving.
#include "base/guard.h"
#include "export/writers/gamess.h"
#include "export/writers/lmto.h"
#include "gui/app/tool_windows.h"
#include "gui/export/job_windows.h"

namespace osprey {
namespace {

class InputWindow : public ToolWindow {
 public:
  using ToolWindow::ToolWindow;

  void OnOpen() override {
    if (text_.empty()) Guarded([this] { Recompose(); });
  }

 protected:
  virtual std::string Compose() = 0;

  // To be called after the options have been laid out.
  void AddTextAndButtons() {
    form.TextArea(text_, 72, 14).OnChange([this] { isOwnEdit_ = true; });
    Form buttons = form.Buttons();
    buttons.Button("Save", [this] { Save(); }).EnabledIf([this] { return !text_.empty(); });
    buttons.Button("Close", [this] { Hide(); });
    form.OnAnyChange([this] {
      if (!std::exchange(isOwnEdit_, false)) Recompose();
    });
  }

  static void KeywordRadio(Form form, const std::string& label, std::string& value,
                           const std::vector<std::string>& keywords) {
    form.Radio(label, Among(value, keywords), keywords);
  }

 private:
  void Recompose() {
    text_.clear();
    text_ = Compose();
  }

  void Save() {
    SaveExportFile(this, "", text_);
    Hide();
  }

  std::string text_;
  bool isOwnEdit_ = false;
};

class gaussExport : public InputWindow {
 public:
  explicit gaussExport(const ToolContext& context) : InputWindow{context} {
    Form top = form.Row();
    AddChoices(top.Column());
    AddSwitches(top.Grid(3));
    Form middle = form.Row();
    Form fields = middle.Grid(4);
    fields.Text("%chk=", options_.checkpoint).Width(8);
    fields.Text("%MEM=", options_.memory).Width(6);
    fields.Text("%NPROC=", NumberText(options_.processors, "%NPROC", true, true)).Width(8);
    fields.Text("Multi:", NumberText(options_.multiplicity, "Multi", true, true)).Width(6);
    KeywordRadio(middle, "Geom:", options_.geometry, {"None", "Geom=Chk", "Restart"});
    KeywordRadio(middle, "Guess:", options_.guess, {"None", "Guess=Read", "Guess=Core", "Guess=Mix"});
    KeywordRadio(middle, "FC:", options_.forceConstants, {"None", "ReadFC", "CalcFC"});
    Form bottom = form.Grid(4);
    bottom.Text("Charge:", NumberText(options_.charge, "Charge", true, true)).Width(3);
    bottom.Text("Title:", options_.title).Width(45);
    AddTextAndButtons();
  }

 private:
  void AddChoices(Form column) {
    KeywordChoice(column, "Method:", options_.method,
                  {"HF", "MP2", "MP4", "QCISD", "QCISD(T)", "CCSD(T)", "SVWN", "SLYP", "SP86", "BVWN", "BLYP", "BP86",
                   "B3VWN", "B3LYP", "B3P86"});
    KeywordChoice(column, "Basis:", options_.basis,
                  {"STO-3G", "3-21G", "6-31G", "6-311G", "D95", "LANL1DZ", "LANL2DZ", "Gen", "ChkBas"});
    KeywordChoice(column, "Runtype:", options_.runType, {"SCF", "Opt", "FOpt", "Freq", "NMR", "Stable"});
    KeywordChoice(column, "Population:", options_.population, {"Default", "Regular", "Full", "NO", "NPA", "NBO"});
  }

  void AddSwitches(Form grid) {
    const auto extra = [&](const std::string& label, bool& value) {
      grid.Check(label, value).EnabledIf([this] { return options_.TakesExtraFunctions(); });
    };
    const auto unused = [&](const std::string& label) { grid.Check(label, never_).Disabled(); };
    grid.Check("Unrestricted", options_.unrestricted);
    grid.Check("#P", options_.verbose);
    grid.Check("Z-Matrix", options_.optimiseInZMatrix);
    extra("Heavy Pol.F.", options_.extra.heavyPolarisation);
    extra("Heavy Dif.F.", options_.extra.heavyDiffuse);
    unused("NoRaman");
    extra("Hydr. Pol.F.", options_.extra.hydrogenPolarisation);
    extra("Hydr. Dif.F.", options_.extra.hydrogenDiffuse);
    unused("NoSymm");
    grid.Check("SCF Tight", options_.tightScf);
    grid.Check("TS", options_.transitionState);
    unused("AddRedundant");
    grid.Check("FineGrid", options_.fineGrid);
    grid.Check("NoVarAcc", options_.noVarAcc);
    grid.Check("Test", options_.test);
    unused("Massage");
    unused("Cube");
  }

  std::string Compose() override {
    options_.extra.heavyDiffuse |= options_.extra.hydrogenDiffuse;
    options_.extra.heavyPolarisation |= options_.extra.hydrogenPolarisation;
    return WriteGaussianInput(SourceOf(context()), options_);
  }

  GaussianOptions options_;
  bool never_ = false;
};

class gamssExport : public InputWindow {
 public:
  explicit gamssExport(const ToolContext& context) : InputWindow{context}, options_{DefaultGamessOptions(record())} {
    Form top = form.Row();
    AddChoices(top.Column());
    AddSwitches(top.Grid(2));
    KeywordRadio(top, "Orbital Guess:", options_.guess, {"None", "GUESS=HUCKEL", "GUESS=HCORE"});
    Form run = form.Grid(4);
    KeywordChoice(run, "Runtype:", options_.runType, {"Energy", "Optimize"});
    run.Text("# of core electrons:", NumberText(options_.coreElectrons, "# of core electrons", true, true)).Width(3).EnabledIf([this] { return IsMp2(); });
    Form molecule = form.Grid(8);
    molecule.Text("Title:", options_.title).Width(30);
    molecule.Text("Multipl.:", NumberText(options_.multiplicity, "Multipl.", true, true)).Width(3);
    molecule.Text("Charge:", NumberText(options_.charge, "Charge", true, true)).Width(3);
    molecule.Text("Sym:", options_.symmetry).Width(6);
    AddTextAndButtons();
  }

 private:
  bool IsMp2() const { return options_.method == "MP2"; }

  void AddChoices(Form column) {
    KeywordChoice(column, "Method:", options_.method, {"HF", "MP2", "CCD", "CCSD", "CCSD(T)"});
    KeywordChoice(column, "Basis:", options_.basis, kGamessBases);
    KeywordChoice(column, "DFT Exc.:", options_.exchange, kGamessExchange).EnabledIf([this] { return !IsMp2(); });
    KeywordChoice(column, "DFT Cor.:", options_.correlation, kGamessCorrelation).EnabledIf([this] {
      return options_.exchange != "None";
    });
  }

  void AddSwitches(Form grid) {
    grid.Check("Unrestricted", options_.unrestricted);
    grid.Check("Z-Matrix", options_.useZMatrix).EnabledIf([this] { return record().CurrentZMatrix() != nullptr; });
    grid.Check("Heavy Pol.F.", options_.extra.heavyPolarisation);
    grid.Check("Heavy Dif.F.", options_.extra.heavyDiffuse);
    grid.Check("Hydr. Pol.F.", options_.extra.hydrogenPolarisation);
    grid.Check("Hydr. Dif.F.", options_.extra.hydrogenDiffuse);
  }

  std::string Compose() override {
    if (IsMp2()) options_.exchange = options_.correlation = "None";
    return WriteGamessInput(SourceOf(context()), options_);
  }

  GamessOptions options_;
};

class lmtoExport : public InputWindow {
 public:
  explicit lmtoExport(const ToolContext& context) : InputWindow{context} { AddTextAndButtons(); }

 private:
  std::string Compose() override { return WriteLmtoInit(SourceOf(context())); }
};

// It has no controls, and the menu never enables its command.
class ehtExport : public ToolWindow {
 public:
  explicit ehtExport(const ToolContext& context) : ToolWindow{context} { SetMinSize({800, 630}); }
};

}  // namespace

void RegisterInputWindows(ToolWindows& windows) {
  const auto add = [&](Command command, const char* title, auto make) {
    windows.Add({.command = command, .title = title, .when = HasAtoms, .make = make, .reopen = Reopen::Rebuild});
  };
  add(Command::GaussianModule, "Gaussian: ", Make<gaussExport>);
  add(Command::GamessModule, "Gamess: ", Make<gamssExport>);
  add(Command::LmtoModule, "LMTO: ", Make<lmtoExport>);
  add(Command::EhtCalculation, "EHT: ", Make<ehtExport>);
}

}  // namespace osprey
