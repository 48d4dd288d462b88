// The Z-matrix builder's window: one page for each Z-matrix of the record, on which lines are typed, listed, changed
// and deleted, and fragments placed. It follows atoms that are dragged in the view.
#include <wx/notebook.h>

#include <deque>
#include <tuple>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "geometry/outline.h"
#include "gui/building/building_windows.h"
#include "gui/building/view_picks.h"
#include "gui/building/z_matrix_page.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/table_view.h"

namespace osprey {
namespace {

class ZMatrixBuilder : public ToolWindow, public ViewPickReceiver {
 public:
  explicit ZMatrixBuilder(const ToolContext& context) : ToolWindow{context} {
    EnsureZMatrix(record());
    for (int page = 0; page < std::ssize(record().zMatrices); ++page) AddPage(page);
    if (wxNotebook* notebook = form.notebook()) {
      notebook->SetSelection(record().currentZMatrix);
      notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        ShowPage();
      });
    }
    ShowPage();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RunZMatrixEditor(this); }, kZMatrixEditorCommand);
    Bind(wxEVT_BUTTON, form.Handler([this] { AcceptWithDefaults(); }), kAcceptWithDefaultsCommand);
  }

  void OnOpen() override {
    for (ZMatrixPageState& state : states_) ResetPage(state);
  }

  void OnAtomMoved(AtomId atom) override {
    for (ZMatrixPageState& state : states_) {
      if (!Exists(state) || RemeasureAfterDrag(record(), state.page, atom).empty()) continue;
      state.lineList->Reload();
    }
    context().Changed();
  }

 private:
  void AddPage(int page) {
    ZMatrixPageState& state = states_.emplace_back(ZMatrixPageState{.page = page});
    ZMatrixPageActions& actions = actions_.emplace_back();
    actions.fieldChanged = [this, &state](LineField) { Preview(state); };
    actions.accept = [this, &state] { Accept(state); };
    actions.remove = [this, &state] { Delete(state); };
    actions.clear = [this, &state] { ClearFields(state); };
    actions.lineActivated = [this, &state] { LoadLine(state); };
    actions.openFragments = [this, &state] { OpenFragments(state); };
    actions.fragmentActivated = [this, &state] { SelectFragment(state); };
    actions.recalcBonds = [this] {
      BuildBonds(record(), {.force = BondForce::Always});
      context().Redraw();
    };
    actions.close = [this] { OnClose(); };
    actions.lines = [this, &state]() -> const ZMatrix& { return Lines(state); };
    actions.baseNumber = [this, &state] { return BaseNumber(record(), state.page); };
    actions.smallLists = [this] { return NeedsSmallDialogs(this->context().preferences().small_sys_dial); };
    BuildZMatrixPage(form.Page(Sprintf("%d", page + 1)), state, actions);
    ResetPage(state);
  }

  bool Exists(const ZMatrixPageState& state) const { return state.page < std::ssize(record().zMatrices); }
  const ZMatrix& Lines(const ZMatrixPageState& state) const {
    static const ZMatrix none;
    return Exists(state) ? record().zMatrices[state.page] : none;
  }

  void ResetPage(ZMatrixPageState& state) {
    state.fields = {};
    state.stage = 0;
    state.changing = false;
    state.lineIndex = static_cast<int>(Lines(state).size());
    state.rowLabels = {"to A:", "to B,A:", "to C,B,A:"};
    state.marked = {};
    FillFirstReference(state);
    Preview(state);
  }

  // The second line is always measured from the first.
  void FillFirstReference(ZMatrixPageState& state) {
    if (state.lineIndex == 1 && !state.changing) state.fields.distanceAtom = LineLabel(Lines(state), 1);
  }

  void Preview(ZMatrixPageState& state) {
    if (!Exists(state)) return;
    const LineCheck check = CheckLine(record(), state.page, state.lineIndex, state.fields, CheckMode::Preview,
                                      state.changing ? 2 : state.stage);
    state.acceptable = check.answersAccept;
    if (!state.changing) state.stage = check.stage;
  }

  // The shown page's "Accept" answers Enter in any of its fields, and its atom type is typed first.
  void ShowPage() {
    ZMatrixPageState& state = SelectedPage();
    if (state.acceptButton) state.acceptButton->SetDefault();
    if (state.atomField) state.atomField->SetFocus();
  }

  ZMatrixPageState& SelectedPage() {
    const int selected = form.notebook() ? form.notebook()->GetSelection() : 0;
    return states_.at(std::max(selected, 0));
  }

  // As "Accept", after an empty distance and an absurd angle took the elements' values; the line stays in work.
  void AcceptWithDefaults() {
    ZMatrixPageState& state = SelectedPage();
    const int index = state.lineIndex;
    const LineFields fields =
        CheckLine(record(), state.page, index, state.fields, CheckMode::Defaults, state.stage).fields;
    state.fields = fields;
    if (!Accept(state, CheckMode::Defaults)) return;
    state.fields = fields;
    state.changing = true;
    state.lineIndex = index;
    Preview(state);
  }

  bool Accept(ZMatrixPageState& state, CheckMode mode = CheckMode::Messages) {
    const LineCheck check = CheckLine(record(), state.page, state.lineIndex, state.fields, mode, state.stage);
    if (!check.problem.empty()) {
      ShowMessageBox(this, check.problem);
      if (check.field) FocusField(*check.field);
      return false;
    }
    if (!check.acceptable) return false;
    const std::optional<int> element = ElementIndexOfSymbol(state.fields.atom);
    if (!element || *element > 110) throw Error{"Atom Symbol not recognized!"};
    const ZMatrix& lines = Lines(state);
    if (state.changing) {
      const ZMatrixLine changed =
          MakeLine(record(), state.page, state.lineIndex, state.fields, &lines[state.lineIndex]);
      ChangeLine(record(), state.page, state.lineIndex, changed);
    } else {
      const ZMatrixLine line = MakeLine(record(), state.page, state.lineIndex, state.fields);
      AppendLine(record(), state.page, line, {.single = state.singleBonds});
    }
    ForgetMarks();
    Changed(state);
    ResetPage(state);
    if (state.atomField) state.atomField->SetFocus();  // the next line starts with its atom type
    if (state.activeFragment) NextFragmentAtom(state);
    return true;
  }

  void Delete(ZMatrixPageState& state) {
    DeleteLine(record(), state.page, state.lineIndex);
    ForgetMarks();
    Changed(state);
    ResetPage(state);
  }

  void ClearFields(ZMatrixPageState& state) {
    state.fields = {};
    FillFirstReference(state);
    Preview(state);
  }

  void Changed(ZMatrixPageState& state) {
    ComputeStructureExtent(record());
    context().Changed();
    state.lineList->Reload();
  }

  void LoadLine(ZMatrixPageState& state) {
    const std::optional<int> row = state.lineList->SelectedRow();
    if (!row || *row >= std::ssize(Lines(state))) return;
    if ((state.changing || state.activeFragment) && !AskYesNo(this, kDiscardBuildText)) return;
    const ZMatrix& lines = Lines(state);
    state.changing = true;
    state.lineIndex = *row;
    state.fields = FieldsOfLine(lines, *row);
    // The second line's angle turns its bond about z from x, and its dihedral tilts it from z (geometry/z_matrix.h).
    state.rowLabels = *row == 0   ? std::array<std::string, 3>{"X-Pos:", "Y-Pos:", "Z-Pos:"}
                      : *row == 1 ? std::array<std::string, 3>{"to A:", "to X,Z-Axis:", "to Z-Axis:"}
                      : *row == 2 ? std::array<std::string, 3>{"to A:", "to B,A:", "to Atom 2,1,Z-Axis:"}
                                  : std::array<std::string, 3>{"to A:", "to B,A:", "to C,B,A:"};
    MarkLine(state, *row);
    Preview(state);
  }

  // Marks the line's atom and its references in the view, each in the colour of its pick.
  void MarkLine(ZMatrixPageState& state, int row) {
    const ZMatrix& lines = Lines(state);
    std::array<AtomRef, 4>& picked = document().pickedAtoms;
    picked = {};
    state.marked = {};
    const int shown = document().currentRecord;
    picked[0] = {shown, lines[row].atom};
    state.marked[0] = true;
    const ZMatrixValue* values[]{&lines[row].distance, &lines[row].angle, &lines[row].dihedral};
    for (int k = 0; k < 3; ++k) {
      const std::optional<int> reference = values[k]->reference;
      if (!reference || *reference < 1 || *reference > std::ssize(lines)) continue;
      picked[k + 1] = {shown, lines[*reference - 1].atom};
      state.marked[k + 1] = true;
    }
    document().pickColourOn = state.marked;
    context().Redraw();
  }

  void ForgetMarks() {
    document().pickedAtoms = {};
    document().pickColourOn = {};
  }

  void FocusField(LineField field) {
    const int page = form.notebook() ? form.notebook()->GetSelection() : 0;
    const std::string names[]{"Atomtype:", "Distance from", "Distance", "Angle from",
                              "Angle",     "Dihedral from", "Dihedral"};
    const wxString name = ToWx(names[static_cast<int>(field) - static_cast<int>(LineField::Atom)]);
    wxWindow* pageWindow = form.notebook() ? form.notebook()->GetPage(page) : this;
    if (auto* control = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(name, pageWindow))) {
      control->SetFocus();
      control->SelectAll();
    }
  }

  void OpenFragments(ZMatrixPageState& state) {
    const std::optional<Path> path = AskFileToOpen(this, {.title = "Open Fragments", .wildcard = "*.frag"});
    if (!path) return;
    std::vector<Fragment> read = ReadFragmentFile(ReadWholeFile(*path));
    std::ranges::move(read, std::back_inserter(state.fragments));
    state.fragmentList->Reload();
  }

  void SelectFragment(ZMatrixPageState& state) {
    const std::optional<int> row = state.fragmentList->SelectedRow();
    if (!row || *row >= std::ssize(state.fragments)) return;
    if (state.activeFragment && !AskYesNo(this, "Abort current Fragment?")) return;
    state.activeFragment = *row;
    state.fragmentAtom = 0;
    state.fragmentOffset = static_cast<int>(Lines(state).size());
    ResetPage(state);
    ShowFragmentAtom(state);
  }

  // Fills what the fragment gives; what it leaves open stays for the user.
  void ShowFragmentAtom(ZMatrixPageState& state) {
    const Fragment& fragment = state.fragments.at(*state.activeFragment);
    const LineFields offered = OfferFragmentAtom(fragment, state.fragmentAtom, state.fragmentOffset);
    LineFields& fields = state.fields;
    fields.atom = offered.atom;
    for (auto [field, given] : {std::pair{&fields.distanceAtom, &offered.distanceAtom},
                                {&fields.distance, &offered.distance},
                                {&fields.angleAtom, &offered.angleAtom},
                                {&fields.angle, &offered.angle},
                                {&fields.dihedralAtom, &offered.dihedralAtom},
                                {&fields.dihedral, &offered.dihedral}}) {
      if (!given->empty()) *field = *given;
    }
    state.stage = 2;
    Preview(state);
    state.stage = std::max(state.stage, 2);
    // The first reference that the fragment leaves open is the one to type next.
    const int index = state.lineIndex;
    for (auto [field, text, from] : {std::tuple{LineField::DistanceAtom, &fields.distanceAtom, 1},
                                     {LineField::AngleAtom, &fields.angleAtom, 2},
                                     {LineField::DihedralAtom, &fields.dihedralAtom, 3}}) {
      if (index >= from && text->empty()) return FocusField(field);
    }
  }

  void NextFragmentAtom(ZMatrixPageState& state) {
    ++state.fragmentAtom;
    if (state.fragmentAtom < std::ssize(state.fragments.at(*state.activeFragment).atoms))
      return ShowFragmentAtom(state);
    state.activeFragment.reset();
    state.fragmentAtom = 0;
  }

  void OnClose() {
    if (record().atoms.empty()) return context().CloseDocument();
    Hide();
  }

  std::deque<ZMatrixPageState> states_;
  std::deque<ZMatrixPageActions> actions_;
};

}  // namespace

void RegisterZMatrixBuilder(ToolWindows& windows) {
  windows.Add({.command = Command::ZMatrixBuilder,
               .title = "Z-Matrix: ",
               .make = Make<ZMatrixBuilder>,
               .reopen = Reopen::Rebuild});
}

}  // namespace osprey
