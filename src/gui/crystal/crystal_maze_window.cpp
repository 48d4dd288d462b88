// The chain of group-subgroup steps between two space groups, and the crystal re-expressed in a group of the chain.
#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "document/osprey_molecule.h"
#include "gui/app/tool_windows.h"
#include "gui/crystal/crystal_tools.h"
#include "gui/widgets/prompts.h"
#include "preferences/group_relations_file.h"
#include "tools/crystal/group_relations.h"
#include "tools/crystal/group_transition.h"

namespace osprey {
namespace {

constexpr const char* kSameGroups = "Start- and end-spacegroup should be different.\nBelive me...";
constexpr const char* kNoChain = "No connection found within search depth of 8!";

struct GroupPick {
  int system = 0;
  int position = 0;
};

class CrystalMaze : public ToolWindow {
 public:
  explicit CrystalMaze(const ToolContext& context)
      : ToolWindow{context}, record_{static_cast<std::size_t>(document().currentRecord)} {
    if (const std::optional<GroupPlace> place = LocateGroup(CellGroup())) {
      start_ = end_ = {place->system, place->position};
    }
    BuildForm();
  }

  // Until the file has been read, each opening tries again and says when it is missing.
  void OnOpen() override {
    if (!relations_) Load();
  }

 private:
  void BuildForm() {
    const auto usable = [this] { return relations_.has_value(); };
    Form groups = form.Grid(4);
    AddPick(groups, "Start", start_);
    AddPick(groups, "End", end_);
    form.Row().Button("Search", [this] { Search(); }).EnabledIf(usable);
    form.Row()
        .Choice("", line_, [this] { return lines_; })
        .OnChange([this] { FillRows(); })
        .EnabledIf([this] { return !lines_.empty(); })
        .Width(40)
        .Named("Chains");
    Form result = form.Row();
    result
        .List(
            row_, [this] { return rowTexts_; }, 12)
        .OnEnter([this] { showable_ = row_ >= 0; })
        .EnabledIf([this] { return !rowTexts_.empty(); })
        .Width(20)
        .Named("SpaceGroups");
    Form side = result.Column();
    side.Button("Show Me!", [this] { ShowMe(); }).EnabledIf([this] { return showable_ && row_ >= 0; });
    side.Check("Use Second Window", secondWindow_).EnabledIf([this] { return showable_ && row_ >= 0; });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  void AddPick(Form& grid, const std::string& side, GroupPick& pick) {
    const std::vector<std::string> systems(kCrystalSystemNames.begin(), kCrystalSystemNames.end());
    const auto usable = [this] { return relations_.has_value(); };
    grid.Choice(side + " Crystal System", pick.system, systems)
        .OnChange([this, &pick] { pick.position = 0, ResetResults(); })
        .EnabledIf(usable);
    grid.Choice(side + " Space Group", pick.position, [&pick] { return GroupTexts(pick.system); })
        .OnChange([this] { ResetResults(); })
        .EnabledIf(usable)
        .Width(16);
  }

  // The file is read once; without it only "Close" works.
  void Load() {
    const Path path = context().preferenceFolder() / kGroupRelationsName;
    relations_ = LoadGroupRelations(path);
    if (!relations_) return ShowMessage(path.string() + " not found. Exiting!\n");
    if (!relations_->warning.empty()) ShowMessage(relations_->warning);
  }

  int CellGroup() const {
    const molData& record = Record();
    return record.cell ? record.cell->setting.number : 0;
  }
  const molData& Record() const {
    return document().records.at(std::min<std::size_t>(record_, document().records.size() - 1));
  }

  void ResetResults() {
    lines_.clear();
    chains_.clear();
    line_ = 0;
    ClearRows();
    form.Load();
  }

  void ClearRows() {
    rowTexts_.clear();
    rowGroups_.clear();
    row_ = -1;
    showable_ = false;
  }

  void Search() {
    const int start = GroupAt({start_.system, start_.position});
    const int end = GroupAt({end_.system, end_.position});
    if (start == end) return ShowMessage(kSameGroups);
    const std::optional<std::vector<int>> chain = SearchChain(*relations_, start, end);
    if (!chain) {
      showable_ = false;
      form.Load();
      return ShowMessage(kNoChain);
    }
    lines_.push_back(ChainText(*chain));
    chains_.push_back(*chain);
    line_ = 0;
    FillRows();
  }

  // One row a group, in the order of the line.
  void FillRows() {
    ClearRows();
    if (line_ >= 0 && line_ < std::ssize(chains_)) {
      for (int group : ChainTextOrder(chains_[line_])) {
        rowGroups_.push_back(group);
        rowTexts_.push_back(std::string{GetSpaceGroupInfo(group).symbol} + " ");
      }
    }
    form.Load();
  }

  void ShowMe() {
    if (row_ < 0 || row_ >= std::ssize(rowGroups_)) return ShowMessage("Select a space group of the chain first!");
    // Without an accuracy the structure is still made, in the chosen group and without atoms.
    const std::optional<double> tolerance = AskAccuracy();
    const int group = rowGroups_[row_];
    molData crystal = StructureInGroup(Record(), group, tolerance);
    if (CellChanges(group)) {
      crystal.source.infoText += Sprintf("The cell is this structure's; in the tables %s has another cell.\n",
                                         std::string{GetSpaceGroupInfo(group).symbol});
    }
    const std::string name = "Struct-" + rowTexts_[row_];
    crystal.source.title = name;
    context().AddDocument(std::make_unique<OspreyMolecule>(std::move(crystal)), name, Workspace::Show::No);
  }

  // Whether a step from the structure's own group to the chosen one enlarges the cell.
  bool CellChanges(int group) const {
    const std::vector<int>& chain = chains_.at(line_);
    const auto own = std::ranges::find(chain, CellGroup());
    const auto chosen = std::ranges::find(chain, group);
    if (own == chain.end() || chosen == chain.end()) return false;
    return ChainChangesCell(*relations_, chain, own - chain.begin(), chosen - chain.begin());
  }

  std::optional<double> AskAccuracy() const {
    std::string text = "0.01";
    FormDialog dialog{context().parent(), "Please enter accuracy!"};
    // The question is asked in the box as well: a title bar may be missing or cut short.
    dialog.form.Label("Please enter accuracy!");
    dialog.form.Text("Accuracy (fraction of the cell):", text).Width(10).Named("Accuracy");
    // A typed word is asked for again: read as 0, it would merge no atoms and say nothing of it.
    while (dialog.Run()) {
      if (const std::optional<double> accuracy = ParseDouble(ReplaceAll(text, ",", "."))) return std::abs(*accuracy);
      ShowMessage(Sprintf("\"%s\" is no number: give the accuracy as a fraction of the cell, such as 0.01.", text));
    }
    return std::nullopt;
  }

  std::size_t record_;
  std::optional<GroupRelations> relations_;
  GroupPick start_;
  GroupPick end_;
  std::vector<std::string> lines_;
  std::vector<std::vector<int>> chains_;
  int line_ = 0;
  std::vector<std::string> rowTexts_;
  std::vector<int> rowGroups_;
  int row_ = -1;
  bool showable_ = false;
  bool secondWindow_ = false;
};

}  // namespace

void RegisterCrystalMaze(ToolWindows& windows) {
  windows.Add({.command = Command::CrystalMaze, .title = "Crystal Maze", .when = HasCell, .make = Make<CrystalMaze>});
}

}  // namespace osprey
