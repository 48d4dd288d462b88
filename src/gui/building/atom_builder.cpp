// The atom-by-atom builder's window: the fields of the line in work, its list of lines, and the questions that the
// double clicks in the view raise, asked where the pointer is.
#include "tools/building/atom_builder.h"

#include "base/error.h"
#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "geometry/outline.h"
#include "gui/app/tool_windows.h"
#include "gui/building/building_windows.h"
#include "gui/building/view_picks.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/table_view.h"

namespace osprey {
namespace {

class AtomBuilderWindow : public ToolWindow, public ViewPickReceiver {
 public:
  explicit AtomBuilderWindow(const ToolContext& context) : ToolWindow{context} {
    SetTitle("New Molecule");
    form.Output("", [this] { return builder_.status; }).Named("Status");
    form.Row().Text("Actual New Atom:", builder_.fields.atomType).Width(6);
    AddRow("Distance to Atom", " in Angstrom:", builder_.fields.distanceAtom, builder_.fields.distance, 1);
    AddRow("Angle to Atom", " in Degreee:", builder_.fields.angleAtom, builder_.fields.angle, 2);
    AddRow("Dihedral to Atom:", " in Degree:", builder_.fields.dihedralAtom, builder_.fields.dihedral, 3);
    Form buttons = form.Row();
    buttons.Button("Accept", [this] { OnAccept(); }).EnabledIf([this] { return builder_.editedLine.has_value(); });
    buttons.Button("Delete", [this] { OnDelete(); }).EnabledIf([this] { return builder_.editedLine.has_value(); });
    list_ = form.Table({.columns = {{"A", 5}, {"B", 5}, {"Dist", 10}, {"C", 5}, {"Angle", 10}, {"D", 5}, {"Dihed", 10}},
                        .rowCount = [this] { return static_cast<int>(Lines().size()); },
                        .cell = [this](int row, int column) { return AtomBuilderRow(Lines(), row)[column]; },
                        .visibleRows = NeedsSmallDialogs(this->context().preferences().small_sys_dial) ? 5 : 8})
                .Named("Lines")
                .OnEnter([this] { OnLineActivated(); });
    form.Buttons().Button("Finish", [this] { OnFinish(); });
  }

  void OnOpen() override { context().modes().atomBuilding = true; }
  void OnHide() override { context().modes().atomBuilding = false; }

  void OnViewPick(std::optional<AtomId> atom, wxPoint screen) override {
    std::optional<BuilderQuestion> question = builder_.Pick(record(), atom);
    if (question) form.Load();  // the fields name the atom that the question is about
    while (question) {
      const std::optional<std::string> answer = Ask(*question, screen);
      if (!answer) {
        builder_.Cancel();
        break;
      }
      try {
        builder_.Answer(record(), *answer);
        question.reset();
      } catch (const Error& error) {
        ShowMessageBox(this, error.what());
      }
    }
    Finished();
  }

 private:
  void AddRow(const std::string& atomLabel, const std::string& valueLabel, std::string& atom, std::string& value,
              int firstLine) {
    Form row = form.Row();
    row.Text(atomLabel, atom).Width(6).Disabled();
    row.Text(valueLabel, value).Width(10).Named(atomLabel + " value").EnabledIf([this, firstLine] {
      return builder_.editedLine && *builder_.editedLine >= firstLine;
    });
  }

  const ZMatrix& Lines() const {
    static const ZMatrix none;
    const molData& shown = record();
    const bool exists = shown.currentZMatrix >= 0 && shown.currentZMatrix < std::ssize(shown.zMatrices);
    return exists ? shown.zMatrices[shown.currentZMatrix] : none;
  }

  std::optional<std::string> Ask(const BuilderQuestion& question, wxPoint screen) {
    std::string value = question.initial;
    FormDialog dialog{this, question.title};
    dialog.form.Text(question.text, value).Width(8);
    dialog.position = screen;
    if (!dialog.Run("Ok")) return std::nullopt;
    return value;
  }

  // Marks the chosen references, rebuilds the bonds of a small molecule and redraws.
  void Finished() {
    std::array<AtomRef, 4>& picked = document().pickedAtoms;
    picked = {};
    if (builder_.distanceAtom) picked[0] = {document().currentRecord, *builder_.distanceAtom};
    if (builder_.angleAtom) picked[1] = {document().currentRecord, *builder_.angleAtom};
    BuildBonds(record());
    ComputeStructureExtent(record());
    context().Changed();
    list_->Reload();
  }

  void OnLineActivated() {
    const std::optional<int> row = list_->SelectedRow();
    if (!row) return;
    if (builder_.LineInProgress() && !AskYesNo(this, kDiscardBuildText)) return;
    builder_.LoadLine(record(), *row);
  }

  void OnAccept() {
    builder_.Accept(record());
    Finished();
  }

  void OnDelete() {
    builder_.Delete(record());
    document().pickedAtoms = {};
    Finished();
  }

  void OnFinish() {
    if (record().atoms.empty()) return context().CloseDocument();
    Hide();
  }

  AtomBuilder builder_;
  TableView* list_ = nullptr;
};

}  // namespace

void RegisterAtomBuilder(ToolWindows& windows) {
  windows.Add({.command = Command::AtomBuilder, .title = "New Molecule", .make = Make<AtomBuilderWindow>});
}

}  // namespace osprey
