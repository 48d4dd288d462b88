#include "gui/crystal/crystal_editor.h"

#include <algorithm>
#include <list>

#include "base/error.h"
#include "gui/crystal/crystal_page.h"
#include "gui/modules/module_dialogs.h"
#include "gui/volume/surface_module.h"
#include "tools/crystal/crystal_commands.h"

namespace osprey {
namespace {

class Crystal : public ToolWindow {
 public:
  explicit Crystal(const ToolContext& context) : ToolWindow{context}, columns_{form.Row()}, tabs_{columns_.Column()} {
    const bool newCrystal = IsBlankCrystal(record());
    if (newCrystal) SetTitle("NewCrystal");
    pages_.emplace_back(this->context(), tabs_.Page("Original Crystal"), document().currentRecord,
                        CrystalPage::Role::First);
    Form buttons = columns_.Column().Grid(1);
    buttons.Button("Toggle Cell", [this] { ToggleCellMode(this->context(), First()); });
    buttons.Button("Show Cell", [this] { ToggleShowCell(this->context(), First()); });
    buttons.Button("Find Spacegroup", [this] { MakeFirstCurrent(), OpenSymmetryFinder(this->context()); });
    if (!newCrystal) AddConversions(buttons);
    buttons.Button("Add Crystal", [this] { AddCrystalPage(); });
    buttons.Button("Merge Crystalfile", {}).Disabled();
    buttons.Button("Close", [this] { OnClose(); });
  }

  void OnOpen() override {
    FillPages();
    CallAfter([this] { pages_.front().StepCellEntry(); });
  }

  void OnNotice(Notice /*notice*/) override {
    FillPages();
    form.Load();
  }

 private:
  CrystalEntry& FirstEntry() { return pages_.front().entry(); }
  molData& First() { return FirstEntry().record(); }
  // Other windows work on the document's current record.
  void MakeFirstCurrent() { document().currentRecord = FirstEntry().recordIndex(); }

  void FillPages() {
    for (CrystalPage& page : pages_) page.FillFromRecord();
  }

  void AddConversions(Form& buttons) {
    buttons.Button("Crystal Maze", [this] { MakeFirstCurrent(), context().Open(Command::CrystalMaze); });
    buttons.Button("Find ASym Cell", [this] { ShowMessage(AsymmetricUnitReport(First())); });
    buttons
        .Button("Occupation",
                [this] {
                  MakeFirstCurrent();
                  OpenOccupationWindow(this, context());
                })
        .EnabledIf([this] { return First().cell.has_value(); });
    buttons.Button("Reduce Lagen", [this] {
      FirstEntry().ReduceSites();
      context().Changed();
    });
    buttons.Button("Convert to P1", [this] { ShowAsP1(/*useShownPositions=*/false); });
    buttons.Button("Convert to ZMatrix", [this] { ConvertShownAtomsToZMatrix(First()); });
    buttons.Button("Apply Positions", [this] { ShowAsP1(/*useShownPositions=*/true); });
    if (!First().surfacePages.empty()) {
      buttons.Button("Modules", [this] { MakeFirstCurrent(), ShowSurfacePage(context()); });
    }
  }

  void ShowAsP1(bool useShownPositions) {
    molData crystal = MakeP1Structure(First(), useShownPositions);
    Hide();
    ShowDerivedCrystal(context(), std::move(crystal));
  }

  void AddCrystalPage() {
    const int index = AddBlankCrystal(document(), context().preferences());
    pages_.emplace_back(context(), tabs_.Page("Crystal 2"), index, CrystalPage::Role::Further);
    tabs_.notebook()->ChangeSelection(pages_.size() - 1);
    context().Changed();
    FitToForm();
    pages_.back().StepCellEntry();
  }

  void OnClose() {
    Hide();
    if (std::ranges::none_of(document().records, HasAtoms) && !context().HasPlots()) context().CloseDocument();
  }

  Form columns_;
  Form tabs_;
  std::list<CrystalPage> pages_;
};

}  // namespace

void RegisterCrystalEditor(ToolWindows& windows) {
  windows.Add({.command = Command::CrystalEditor, .make = Make<Crystal>});
}

}  // namespace osprey
