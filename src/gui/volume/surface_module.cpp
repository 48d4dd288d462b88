#include "gui/volume/surface_module.h"

#include <algorithm>

#include "base/guard.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/steps.h"
#include "gui/app/features.h"
#include "gui/crystal/crystal_tools.h"
#include "gui/volume/page_controls.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/prompts.h"
#include "loader/load_grid.h"
#include "loader/load_property.h"
#include "volume/derived_data.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

// It only edits settings: the view builds the surfaces and slices that they call for when it is next painted.
class Surface : public ToolWindow {
 public:
  explicit Surface(const ToolContext& context) : ToolWindow{context}, tabs_{form.Column()} {
    for (int index = 0; index < std::ssize(record().surfacePages); ++index) AddPage(index);
    Form buttons = form.Buttons();
    buttons.Button("Generate New", [this] { GenerateNew(); });
    buttons.Button("Close", [this] { Hide(); });
    form.OnAnyChange([this] { this->context().Redraw(); });
    tabs_.notebook()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, form.Handler([this] { LoadSelectedPage(); }));
  }

  void SelectPage(const std::string& fileName) {
    const auto tab = std::ranges::find(pageOfTab_, Path{fileName},
                                       [this](int index) { return PageAt(index).source.file.filename(); });
    if (!fileName.empty() && tab != pageOfTab_.end()) tabs_.notebook()->SetSelection(tab - pageOfTab_.begin());
  }

  // Later, so that whoever opens the window can first choose another page.
  void OnOpen() override {
    CallAfter([this] {
      if (!IsShown()) return;
      Guarded([this] { LoadSelectedPage(); });
      form.Load();
    });
  }

 private:
  // The document can change to a record with fewer pages while the window is open.
  SurfacePage& PageAt(int index) {
    return index < std::ssize(record().surfacePages) ? record().surfacePages[index] : missingPage_;
  }

  void AddPage(int index) {
    const auto page = [this, index]() -> SurfacePage& { return PageAt(index); };
    Form tab = tabs_.Page(page().PageTitle());
    pageOfTab_.push_back(index);
    AddPageControls(tab, page);
    Form buttons = tab.Grid(3);
    buttons.Button("Clipping Dialog", [this, page] {
      if (clip_) clip_->Destroy();
      clip_ = OpenClipWindow(this, this->context(), page);
    });
    buttons.Button("Change Colour", [this, index] { ChooseSurfaceColour(index); });
    buttons.Button("Toggle Volume", [this] { ToggleVolume(); });
    buttons.Button("Workfunction", [this, index] { PlotProfiles(index); }).EnabledIf([page] {
      return page().ActiveSet() != nullptr;
    });
    buttons.Button("Close", [this] { CloseTab(); }).Named("Close page");
  }

  void LoadData(int index) {
    // A loaded page of snapshots may have none for the step shown.
    if (!PageAt(index).dataSets.empty()) return;
    const GridSource source = PageAt(index).source;
    // LOBSTER's wave functions are named by the file's stem, under a title of their own.
    const bool waveFunction = source.type == GridType::Lobster;
    const std::string shown = waveFunction ? ToUtf8(source.file.stem().string()) : PageAt(index).PageTitle();
    ProgressWindow window{this, "Reading " + shown, waveFunction ? "Loading WaveFunction..." : "wxOsprey"};
    std::vector<IsoDataSet> dataSets = LoadVolumetricData(source, record(), window.progress());
    SetDataSets(PageAt(index), std::move(dataSets));
    SelectGridSnapshots(record());
    if (TakeStructureOfGrid(source, record())) context().Changed();
  }

  void LoadSelectedPage() {
    const int tab = tabs_.notebook()->GetSelection();
    if (tab >= 0 && tab < std::ssize(pageOfTab_)) LoadData(pageOfTab_[tab]);
  }

  // The page keeps its data, and has a tab again when the window is next opened.
  void CloseTab() {
    if (pageOfTab_.size() == 1) return static_cast<void>(Hide());
    wxNotebook& notebook = *tabs_.notebook();
    const int tab = notebook.GetSelection();
    notebook.GetPage(tab)->Hide();
    pageOfTab_.erase(pageOfTab_.begin() + tab);
    notebook.RemovePage(tab);
    LoadSelectedPage();
  }

  void ChooseSurfaceColour(int index) {
    const Colour start = PageAt(index).settings.customColour.value_or(context().preferences().surfacecolor);
    if (const auto colour = AskColour(this, {kBondColourTitle, start})) PageAt(index).settings.customColour = colour;
    context().Redraw();
  }

  // The cell's outline is Display > Cell's. Switched on, the atoms of the displayed range are built anew from the
  // sites, once; a record without sites keeps the atoms it has.
  void ToggleVolume() {
    bool& shown = record().display.showVolume;
    shown = !shown;
    if (shown && record().cell && !record().CurrentStep().baseAtoms.empty()) {
      RebuildCrystal(record());
      context().Changed();
    }
    context().Redraw();
  }

  void PlotProfiles(int index) {
    const SurfacePage& page = PageAt(index);
    AddProperties(document(), {PlotWorkFunction(*page.ActiveSet(), FrameOf(record(), page).box)});
    context().PropertyAdded();
  }

  struct Operand {
    GridSource source;
    std::shared_ptr<const IsoDataSet> dataSet;
  };

  // Every data set of the pages that have a tab and can be loaded.
  std::vector<Operand> Operands() {
    std::vector<Operand> operands;
    for (const int index : pageOfTab_) {
      Guarded([&] { LoadData(index); });
      for (const auto& dataSet : PageAt(index).dataSets) operands.push_back({PageAt(index).source, dataSet});
    }
    return operands;
  }

  void GenerateNew() {
    const std::vector<Operand> operands = Operands();
    if (operands.empty()) return;
    std::vector<std::string> entries;
    for (const auto& [source, dataSet] : operands) entries.push_back(dataSet->name + " / " + source.file.string());

    int first = 0;
    int second = 0;
    Combination combination;
    FormDialog dialog{this, "Generate New Surface Data"};
    dialog.form.Choice("First Data Set:", first, entries);
    dialog.form.Choice("Operation:", combination.operation, {"+ (Add)", "- (Subtract)"});
    dialog.form.Choice("Second Data Set:", second, entries);
    dialog.form.Number("Scaling Factor:", combination.factor, "%.1f");
    dialog.form.Text("Name of New Set:", combination.name);
    if (!dialog.Run("Do It")) return;
    if (first == second) ShowMessage("The Data Set 1 and 2 are identical!\n But you requested it, so you will get it.");

    SurfacePage derived;
    derived.source = {{}, operands[first].source.type, std::string{DataSetTypeName(operands[first].source.type)}};
    SetDataSets(derived, {GenerateNewDataSet(*operands[first].dataSet, *operands[second].dataSet, combination)});
    record().surfacePages.push_back(std::move(derived));
    AddPage(static_cast<int>(record().surfacePages.size()) - 1);
    tabs_.notebook()->ChangeSelection(pageOfTab_.size() - 1);
    form.Load();
    FitToForm();
  }

  Form tabs_;
  std::vector<int> pageOfTab_;
  SurfacePage missingPage_;
  wxWeakRef<FormWindow> clip_;  // only the newest clipping window acts
};

}  // namespace

void RegisterSurfaceModule(Features& features) {
  features.windows.Add({.command = Command::SurfaceModule,
                        .title = "Surface Module",
                        .when = [](const molData& record) { return !record.surfacePages.empty(); },
                        .make = Make<Surface>,
                        .reopen = Reopen::Rebuild});
}

void ShowSurfacePage(const ToolContext& context, const std::string& fileName) {
  // Opening rebuilds the window on its first page. A name that no page has opens nothing and leaves a shown window
  // as it stands, on the page its user chose: no other page is read in its place.
  const bool named = std::ranges::any_of(context.record().surfacePages, [&](const SurfacePage& page) {
    return page.source.file.filename() == Path{fileName};
  });
  if (!fileName.empty() && !named) return;
  if (auto* window = dynamic_cast<Surface*>(context.Open(Command::SurfaceModule))) window->SelectPage(fileName);
}

}  // namespace osprey
