// Compares the crystals of all open structures two by two, and lets two of them share one cell.
#include "gui/app/tool_windows.h"
#include "gui/crystal/crystal_tools.h"
#include "gui/widgets/prompts.h"
#include "tools/crystal/compare_crystals.h"

namespace osprey {
namespace {

class CompareWindow : public ToolWindow {
 public:
  explicit CompareWindow(const ToolContext& context) : ToolWindow{context} {
    form.Label(
        "The mean distance between the k-th sites of two asymmetric units, in the files' order:\n"
        "it tells how far two settings of one list of sites differ, not whether two crystals match.");
    Form compare = form.Row();
    compare.Button("Compare All", [this] { CompareAll(); });
    compare.Choice("", chosen_, [this] { return Entries(); }).Width(50);
    Form options = form.Row();
    if (this->context().OpenDocuments().size() > 1) options.Button("Assimilate", [this] { AssimilateChosen(); });
    options.Check("Sorted", sorted_).OnChange([this] { Show(); });
    options.Check("Assimilated", commonCell_).OnChange([this] { Show(); });
    options.Check("Use First Cryst-Definition", firstCell_);
    form.Buttons().Button("Close", [this] { Hide(); });
  }

 private:
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries{"Select"};
    for (const CrystalPair& pair : shown_) entries.push_back(PairLine(pair, commonCell_));
    return entries;
  }

  // The first record of each open structure, by its place in the list.
  void CompareAll() {
    std::vector<const molData*> firsts;
    for (const OspreyMolecule* document : context().OpenDocuments()) firsts.push_back(&document->records.front());
    pairs_ = CompareCrystals(firsts, firstCell_);
    Show();
  }

  void Show() {
    shown_ = sorted_ ? SortedByMean(pairs_, commonCell_) : pairs_;
    chosen_ = 0;
    form.Load();
  }

  void AssimilateChosen() {
    if (chosen_ <= 0 || chosen_ > std::ssize(shown_)) return ShowMessageBox(this, "Select Items first!");
    // The lines name places in the list, which may have changed since.
    const CrystalPair& pair = shown_[chosen_ - 1];
    const std::vector<OspreyMolecule*> open = context().OpenDocuments();
    if (pair.first >= std::ssize(open) || pair.second >= std::ssize(open))
      return ShowMessageBox(this, "Strange - Numbers too high?");
    OspreyMolecule& first = *open[pair.first];
    Assimilate(first, open[pair.second]->records.front(), firstCell_);
    context().ShowDocument(first);
    context().Changed();
  }

  std::vector<CrystalPair> pairs_;
  std::vector<CrystalPair> shown_;
  int chosen_ = 0;
  bool sorted_ = false;
  bool commonCell_ = false;
  bool firstCell_ = false;
};

}  // namespace

void RegisterCompareWindow(ToolWindows& windows) {
  windows.Add({.command = Command::CompareMolecules,
               .title = "Compare Molecules",
               .when = HasCell,
               .make = Make<CompareWindow>,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
