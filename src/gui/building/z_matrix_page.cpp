#include "gui/building/z_matrix_page.h"

#include "base/text.h"
#include "document/osprey_molecule.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/table_view.h"
#include "tools/building/atom_builder.h"

namespace osprey {

bool IsFieldOpen(const ZMatrixPageState& state, LineField field) {
  const int index = state.lineIndex;
  const int stage = state.changing ? 2 : state.stage;
  switch (field) {
    case LineField::Atom:
    case LineField::Distance: return true;
    case LineField::DistanceAtom: return index >= 2 || (state.changing && index >= 1);
    case LineField::AngleAtom: return index >= 2 && stage >= 1;
    case LineField::Angle: return index <= 1 || stage >= 1;
    case LineField::DihedralAtom: return index >= 3 && stage >= 2;
    case LineField::Dihedral: return index <= 2 || stage >= 2;
  }
  return false;
}

namespace {

// The field of an atom that the view marks carries the mark's colour, so that the two are told apart.
void ShowMark(Form& form, wxTextCtrl* field, const ZMatrixPageState& state, int slot) {
  form.OnLoad([field, &state, slot] {
    const Colour& mark = kPickColours[slot];
    const bool dark = 0.3 * mark.red + 0.6 * mark.green + 0.1 * mark.blue < 0.25;  // the text stays legible on blue
    field->SetBackgroundColour(state.marked[slot] ? ToWx(mark) : wxNullColour);
    field->SetForegroundColour(state.marked[slot] && dark ? *wxWHITE : wxNullColour);
    field->Refresh();
  });
}

void InputRow(Form rows, ZMatrixPageState& state, const ZMatrixPageActions& actions, const std::string& label, int row,
              LineField atomField, std::string& atom, std::string& value, bool& isStatic, LineField valueField,
              const std::string& valueName) {
  Form line = rows.Row();
  wxTextCtrl* atomText = line.Text(label, atom)
      .Width(6)
      .EnabledIf([&state, atomField] { return IsFieldOpen(state, atomField); })
      .OnChange([&actions, atomField] { actions.fieldChanged(atomField); });
  ShowMark(line, atomText, state, row + 1);
  line.Output("", [&state, row] { return state.rowLabels[row]; }).Named(valueName + " label").Width(14);
  line.Text("", value)
      .Width(8)
      .Named(valueName)
      .EnabledIf([&state, valueField] { return IsFieldOpen(state, valueField); })
      .OnChange([&actions, valueField] { actions.fieldChanged(valueField); });
  line.Check("Static", isStatic).Named(valueName + " Static").EnabledIf([&state, valueField] {
    return IsFieldOpen(state, valueField) && state.lineIndex >= 1;
  });
}

}  // namespace

void BuildZMatrixPage(Form page, ZMatrixPageState& state, const ZMatrixPageActions& actions) {
  Form both = page.Row();
  Form left = both.Column();
  Form inputs = left.Row();
  Form rows = inputs.Column();
  Form boxes = rows.Row();
  boxes.Check("Text-Input-Method", state.textInput).Disabled();
  boxes.Check("Single Bonds", state.singleBonds);
  Form atomRow = rows.Row();
  wxTextCtrl* atomText = atomRow.Text("Atomtype:", state.fields.atom).Width(6).OnChange([&actions] {
    actions.fieldChanged(LineField::Atom);
  });
  ShowMark(atomRow, atomText, state, 0);
  state.atomField = atomText;
  LineFields& f = state.fields;
  InputRow(rows, state, actions, "Distance from", 0, LineField::DistanceAtom, f.distanceAtom, f.distance,
           f.distanceStatic, LineField::Distance, "Distance");
  InputRow(rows, state, actions, "Angle from", 1, LineField::AngleAtom, f.angleAtom, f.angle, f.angleStatic,
           LineField::Angle, "Angle");
  InputRow(rows, state, actions, "Dihedral from", 2, LineField::DihedralAtom, f.dihedralAtom, f.dihedral,
           f.dihedralStatic, LineField::Dihedral, "Dihedral");
  rows.Output("", [&actions] { return Sprintf("Basenumber to add: %d", actions.baseNumber()); }).Named("Basenumber");
  Form buttons = inputs.Column();
  state.acceptButton = buttons.Button("Accept", actions.accept).EnabledIf([&state] { return state.acceptable; });
  buttons.Button("Delete", actions.remove).EnabledIf([&state] { return state.changing; });
  buttons.Button("Clear", actions.clear).EnabledIf([&actions] { return !actions.lines().empty(); });
  state.lineList =
      left.Table({.columns = {{"A", 5}, {"B", 5}, {"Dist", 10}, {"C", 5}, {"Angle", 10}, {"D", 5}, {"Dihed", 10}},
                  .rowCount = [&actions] { return static_cast<int>(actions.lines().size()); },
                  .cell = [&actions](int row, int column) { return ZMatrixBuilderRow(actions.lines(), row)[column]; },
                  .visibleRows = actions.smallLists() ? 6 : 10})
          .Named("Lines")
          .OnEnter(actions.lineActivated);
  left.KeepSize();

  Form right = both.Column();
  state.fragmentList = right
                           .Table({.columns = {{"Fragment", 16}},
                                   .rowCount = [&state] { return static_cast<int>(state.fragments.size()); },
                                   .cell = [&state](int row, int) { return state.fragments[row].name; },
                                   .visibleRows = 8})
                           .Named("Fragments")
                           .OnEnter(actions.fragmentActivated);
  right.KeepSize();
  right.Button("Open Frag.", actions.openFragments);
  right.Label("");
  right.Button("Recalc Bonds", actions.recalcBonds);
  right.Label("");
  right.Button("Close", actions.close);
}

}  // namespace osprey
