#include "base/error.h"
#include "document/osprey_molecule.h"
#include "geometry/species.h"
#include "gui/app/tool_windows.h"
#include "gui/symmetry/symmetry_windows.h"
#include "preferences/elements.h"
#include "symmetry/element_search.h"
#include "symmetry/finder_texts.h"

namespace osprey {
namespace {

// The elements to equalize, as (from, to).
std::optional<std::pair<int, int>> AskElementPair(wxWindow* parent, const AtomList& atoms) {
  std::vector<Species> species;
  for (const AtomRecord& atom : atoms) CountSpecies(species, atom.element);
  std::vector<std::string> symbols;
  for (const Species& kind : species) symbols.emplace_back(ElementSymbol(kind.element));

  int from = -1;
  int to = -1;
  FormDialog dialog{parent, "Equalize Atoms"};
  Form lists = dialog.form.Row();
  lists.Group("From").List(from, symbols, 6).Named("From");
  lists.Group("To").List(to, symbols, 6).Named("To");
  if (!dialog.Run("Apply Options")) return std::nullopt;
  if (from >= 0 && to >= 0) return std::pair{species[from].element, species[to].element};
  ShowMessage(from < 0 ? "Select Atom Sort A First!\n" : "Select Atom Sort B First!\n");
  return std::nullopt;
}

// Works on a copy of the cell's atoms, taken when the window opens and on "Reset Atoms".
class FCrysSym : public ToolWindow {
 public:
  explicit FCrysSym(const ToolContext& context) : ToolWindow{context} {
    TakeAtoms(HiddenAtoms::LeaveOut);
    Form columns = form.Grid(2);
    Form left = columns.Column();
    Form top = left.Row();
    AddCommands(top.Column());
    Form start = top.Column();
    start.Label("Startvalues:");
    start.OutputArea([this] { return startText_; }, 36, 11).Named("Startvalues:");
    left.Label("Found Values:");
    Form found = left.Row();
    found.OutputArea([this] { return foundText_; }, 32, 10).Named("Found Values:");
    found.OutputArea([this] { return foundAtomsText_; }, 32, 10).Named("Found Atoms");
    AddElementList(columns.Column());
  }

  void OnNotice(Notice notice) override {
    if (document().currentRecord != recordIndex_) Hide();
    ToolWindow::OnNotice(notice);
  }

 private:
  void AddCommands(Form area) {
    area.Number("Accuracy:", accuracy_);
    area.Check("with lower spacegroup", lowerGroup_).EnabledIf([this] { return suggestion_.has_value(); });
    Form atoms = area.Row();
    atoms.Button("Equalize Atoms", [this] { Equalize(); });
    atoms.Button("Reset Atoms", [this] { TakeAtoms(HiddenAtoms::Include); });
    area.Row().Button("Symmetry-based Search", [this] { SuggestSpaceGroup(); })->SetFocus();
    Form last = area.Row();
    last.Button("Close", [this] { Hide(); });
    last.Button("Convert", [this] { Convert(); }).EnabledIf([this] { return !foundText_.empty(); });
  }

  void AddElementList(Form area) {
    area.Output("",
                [this] {
                  return suggestion_ ? SuggestionLabel(suggestion_->Setting())
                                     : "Suggested Spacegroup: Please Search\n";
                })
        .Named("Suggestion");
    area.Label("Symmetry Elements found:");
    const auto list = area.Table({.columns = {{"Sym.Element", 38}},
                                  .rowCount = [this] { return static_cast<int>(elements_.size()); },
                                  .cell = [this](int row, int) { return elements_.at(row).text; }})
                          .Named("Sym.Element");
    list.OnEnter([this, list] {
      if (const std::optional<int> row = list->SelectedRow()) DrawElement(elements_.at(*row));
    });
  }

  void TakeAtoms(HiddenAtoms hidden) {
    content_ = CellContentOf(record(), hidden);
    recordIndex_ = document().currentRecord;
    const std::vector<AtomRecord>& sites = record().CurrentStep().baseAtoms;
    StartAnew(sites.empty() ? content_.atoms : sites);
  }

  void StartAnew(std::span<const AtomRecord> sitesToList) {
    startText_ = StartValuesText(content_.cell, sitesToList);
    foundText_.clear();
    foundAtomsText_.clear();
  }

  // The structure's elements are offered, not only those the finder's atoms have left after an earlier change.
  void Equalize() {
    const auto elements = AskElementPair(this, record().atoms);
    if (!elements) return;
    EqualizeAtoms(content_, elements->first, elements->second);
    StartAnew(AsymmetricUnitOf(content_));
  }

  void SuggestSpaceGroup() {
    std::optional<SpaceGroupSuggestion> found = lowerGroup_ && suggestion_
                                                    ? FindSettingInCell(content_, accuracy_, suggestion_->Setting())
                                                    : FindSpaceGroup(content_, accuracy_);
    if (!found) return ShowMessage("No new Setting found!");
    foundAtomsText_ = FoundAtomsText(AsymmetricUnitOf(found->content));
    foundText_ = FoundValuesText(*found);
    elements_ = SearchSymmetryElements(found->content, accuracy_).elements;
    suggestion_ = std::move(found);
  }

  // The element drawn before goes first, so that a row without a figure leaves nothing that belongs to another row.
  void DrawElement(const SymmetryElement& element) {
    record().symmetryDisplay = {};
    context().Redraw();
    record().symmetryDisplay = ShowSymmetryElement(element, suggestion_->toStructure);
    context().Redraw();
  }

  void Convert() {
    molData crystal = ConvertToCrystal(record(), *suggestion_);
    const std::string name = crystal.source.title;
    Hide();
    context().AddDocument(MakeDocument(std::move(crystal), context().preferences()), name);
  }

  CellContent content_;
  int recordIndex_ = 0;
  double accuracy_ = kDefaultSymmetryAccuracy;
  bool lowerGroup_ = false;
  std::optional<SpaceGroupSuggestion> suggestion_;
  std::vector<SymmetryElement> elements_;
  std::string startText_;
  std::string foundText_;  // empty while the atoms have not been searched as they are now
  std::string foundAtomsText_;
};

}  // namespace

int AskAmongSettings(wxWindow* parent, const std::vector<std::string>& settings) {
  int chosen = 0;
  FormDialog dialog{parent, "Different Spacegroup found"};
  dialog.form.Label("Using different Cell-Settings the following spacegroups have been found:");
  dialog.form.Choice("", chosen, settings).Named("Settings");
  dialog.form.Label("Please Choose the one to use!");
  return dialog.Run() ? chosen : 0;
}

void RegisterSymmetryFinder(ToolWindows& windows) {
  windows.Add({.command = Command::SymmetryFinder,
               .title = "Convert to Crystal: ",
               .when = HasCell,
               .make = Make<FCrysSym>,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
