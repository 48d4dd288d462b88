// The Corvid set-up dialog: run settings, Coulomb and shielding here; pair potentials, the temperature program,
// charges and radial distributions in the four windows that its "Complex" buttons open. "Build" writes the input.
// The dialog belongs to its document: it stays shown when another structure is, and each use of the command starts
// from a fresh one.
#include "gui/corvid/corvid_window.h"

#include "base/error.h"
#include "base/files.h"
#include "gui/app/tool_windows.h"
#include "gui/corvid/corvid_pages.h"
#include "interfaces/corvid/corvid_input.h"

namespace osprey {
namespace {

using PageMaker = CorvidPage* (*)(wxWindow*, CorvidSettings&, std::function<void()>);

class CorvidSimModule : public ToolWindow {
 public:
  explicit CorvidSimModule(const ToolContext& context)
      : ToolWindow{context}, settings_{CorvidSettingsFromStructure(record())} {
    RefreshSorts();
    Form top = form.Row();
    Form left = top.Column();
    AddGlobal(left.Group("Global Section"));
    AddVerbose(left.Group("Verbose"));
    AddBox(left.Group("Boxsize"));
    Form right = top.Column();
    AddSteps(right.Group("Steps"));
    AddComplex(right.Group("Complex"));
    right.Group(" ").Text("Cutoff:", NumberText(settings_.cutoff, "General Cutoff", false, true)).Named("General Cutoff:").Width(8);
    AddCoulomb(form.Group(" "));
    AddShielding(form.Group(" "));
    Form buttons = form.Buttons();
    buttons.Button("Build", [this] { Build(); });
    buttons.Button("Close", [this] { Hide(); });
  }

 private:
  void AddGlobal(Form group) {
    group.Choice("Global:", settings_.global, kCorvidGlobalItems);
    group.Choice("Algorithm:", settings_.algorithm, kCorvidAlgorithms);
  }

  void AddVerbose(Form group) {
    Form grid = group.Grid(2);
    grid.Check("General", settings_.verboseGeneral);
    grid.Check("Property", settings_.verboseProperty);
    grid.Check("Algorithm", settings_.verboseAlgorithm);
    grid.Check("Ewald", settings_.verboseEwald);
    grid.Check("Force", settings_.verboseForce);
    grid.Check("Everything", settings_.verboseEverything);
    grid.Check("Charge", settings_.verboseCharge);
  }

  void AddBox(Form group) {
    group.Text("X:", NumberText(settings_.boxX, "X", false, true)).Width(8);
    group.Text("Y:", NumberText(settings_.boxY, "Y", false, true)).Width(8);
    group.Text("Z:", NumberText(settings_.boxZ, "Z", false, true)).Width(8);
  }

  void AddSteps(Form group) {
    group.Text("Number:", NumberText(settings_.stepCount, "Number", true, true)).Width(8);
    group.Text("Size (ps):", NumberText(settings_.stepSize, "Size (ps)", false, true)).Width(8);
    group.Label("Output:");
    group.Text("every Step:", NumberText(settings_.outputEvery, "Output every Step", true, true)).Named("Output every Step:").Width(8);
    group.Label("Restart:");
    group.Text("every Step:", NumberText(settings_.restartEvery, "Restart every Step", true, true)).Named("Restart every Step:").Width(8);
  }

  void AddComplex(Form group) {
    Form grid = group.Grid(2);
    grid.Button("Interactions", [this] { ShowPage(0, MakeInteractionPage); });
    grid.Button("Charge", [this] { ShowPage(1, MakeChargePage); });
    grid.Button("Temperature", [this] { ShowPage(2, MakeTemperaturePage); });
    grid.Button("RDF", [this] { ShowPage(3, MakeRdfPage); });
  }

  // The fields of the kind chosen can be edited while "Use Coulomb" is ticked.
  void AddCoulomb(Form group) {
    group.Check("Use Coulomb", settings_.useCoulomb);
    Form row = group.Row();
    const auto on = [this] { return settings_.useCoulomb; };
    const auto simple = [this] { return settings_.useCoulomb && settings_.coulombKind == 0; };
    const auto ewald = [this] { return settings_.useCoulomb && settings_.coulombKind == 1; };
    row.Radio("Type", settings_.coulombKind, {"Simple Coulomb", "Ewald (3D)"}).Named("Coulomb Type").EnabledIf(on);
    Form fields = row.Column();
    Form hkl = fields.Row();
    hkl.Text("H:", NumberText(settings_.coulombH, "H", true, true)).Width(3).EnabledIf(simple);
    hkl.Text("K:", NumberText(settings_.coulombK, "K", true, true)).Width(3).EnabledIf(simple);
    hkl.Text("L:", NumberText(settings_.coulombL, "L", true, true)).Width(3).EnabledIf(simple);
    hkl.Text("Cutoff:", NumberText(settings_.simpleCutoff, "Simple Cutoff", false, true)).Named("Simple Cutoff:").Width(6).EnabledIf(simple);
    Form sum = fields.Row();
    sum.Text("vkmax:", NumberText(settings_.ewaldVkmax, "vkmax", false, true)).Width(4).EnabledIf(ewald);
    sum.Text("alpha:", NumberText(settings_.ewaldAlpha, "alpha", false, true)).Width(6).EnabledIf(ewald);
    sum.Text("Cutoff:", NumberText(settings_.ewaldCutoff, "Ewald Cutoff", false, true)).Named("Ewald Cutoff:").Width(6).EnabledIf(ewald);
  }

  void AddShielding(Form group) {
    group.Check("Metallic Shielding", settings_.metallicShielding);
    Form row = group.Row();
    const auto on = [this] { return settings_.metallicShielding; };
    row.Text("l:", NumberText(settings_.shieldL, "l", false, true)).Width(4).EnabledIf(on);
    row.Text("s:", NumberText(settings_.shieldS, "s", false, true)).Width(5).EnabledIf(on);
    row.Text("zmin:", NumberText(settings_.shieldZmin, "zmin", false, true)).Width(6).EnabledIf(on);
    row.Radio("Type", settings_.shieldKind, {"fixed zmax:", "dynamically Steps:"}).Named("Shielding Type").EnabledIf(on);
    Form beside = row.Column();
    beside.Text("", NumberText(settings_.fixedZmax, "zmax", false, true)).Named("zmax").Width(6).EnabledIf([this] {
      return settings_.metallicShielding && settings_.shieldKind == 0;
    });
    beside.Text("", NumberText(settings_.dynamicSteps, "Steps", true, true)).Named("Steps").Width(6).EnabledIf([this] {
      return settings_.metallicShielding && settings_.shieldKind == 1;
    });
  }

  void RefreshSorts() { settings_.sorts = CorvidSorts(document()); }

  // Its windows go out of sight with it.
  void OnHide() override {
    for (CorvidPage* page : pages_) {
      if (page) page->Hide();
    }
  }

  void ShowPage(int index, PageMaker make) {
    if (!pages_[index]) pages_[index] = make(this, settings_, [this] { RefreshSorts(); });
    pages_[index]->Refresh();
    pages_[index]->Present();
  }

  // A refused input or a failed write leaves the dialog open with its settings; a written file or a cancelled
  // file dialog closes it.
  void Build() {
    RefreshSorts();
    const std::string text = WriteCorvidInput(settings_);
    const std::optional<Path> path = AskFileToSave(this, {.title = "Save Input-File"});
    if (!path) {
      Hide();
      return;
    }
    WriteFileSafely(*path, text);
    if (const std::string warning = CorvidValueWarning(settings_); !warning.empty()) ShowMessage(warning);
    if (!settings_.program.empty())
      ShowMessage("The temperature program is not written: the Corvid input has no keywords for it.");
    Hide();
  }

  CorvidSettings settings_;
  std::array<wxWeakRef<CorvidPage>, 4> pages_;
};

}  // namespace

void RegisterCorvidWindow(ToolWindows& windows) {
  windows.Add({.command = Command::CorvidSetup,
               .title = "Corvid: ",
               .when = HasAtoms,
               .make = Make<CorvidSimModule>,
               .reopen = Reopen::Rebuild,
               .staysOnSwitch = true});
}

}  // namespace osprey
