#include "gui/preferences/element_dialog.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "preferences/preference_store.h"

namespace osprey {
namespace {

using enum AtomPrefDial::Column;
using Row = AtomPrefDial::Row;

struct NumberColumn {
  AtomPrefDial::Column column;
  const char* format;
  const char* name;  // in the message about an empty field
  double& (*value)(ElementData&);
};

// In the order in which the fields are checked.
constexpr NumberColumn kNumberColumns[]{
    {Radius, "%.4f", "radius", [](ElementData& e) -> double& { return e.radius; }},
    {Angle, "%.2f", "angle", [](ElementData& e) -> double& { return e.angle; }},
    {Red, "%.2f", "red", [](ElementData& e) -> double& { return e.colour.red; }},
    {Green, "%.2f", "green", [](ElementData& e) -> double& { return e.colour.green; }},
    {Blue, "%.2f", "blue", [](ElementData& e) -> double& { return e.colour.blue; }},
    {Mass, "%.4f", "atomic mass", [](ElementData& e) -> double& { return e.mass; }},
    {Charge, "%.4f", "atomic charge", [](ElementData& e) -> double& { return e.charge; }},
    {BondDef, "%.4f", "bond radius", [](ElementData& e) -> double& { return e.bondRadius; }},
    {DefOx, "%.4f", "default oxidation", [](ElementData& e) -> double& { return e.oxidation; }},
    {En, "%.4f", "atomic EN", [](ElementData& e) -> double& { return e.electronegativity; }},
};

Row RowOf(int element, ElementData data) {
  Row row;
  row[Symbol] = ElementSymbol(element);
  row[FullName] = element == 0 ? "ghost" : data.fullName;
  for (const NumberColumn& number : kNumberColumns) row[number.column] = Sprintf(number.format, number.value(data));
  return row;
}

}  // namespace

AtomPrefDial::AtomPrefDial(AppContext& app) : FormWindow{app.window(), "Atom Preferences"}, app_{app} {
  const ElementTable& elements = app.workspace().preferences().elements;
  for (int element = 0; element < kElementCount; ++element) rows_.push_back(RowOf(element, elements[element]));
  AddList();
  AddFields();

  const auto editing = [this] { return activeRow_.has_value(); };
  Form edit = form.Row();
  const auto offered = [this, editing] { return editing() || justBuilt_; };
  edit.Button("Accept Changes", [this] { Accept(); }).EnabledIf(offered);
  edit.Button("Discard Changes", [this] { StopEditing(); }).EnabledIf(offered);
  Form buttons = form.Buttons();
  buttons.Button("Apply", [this] { Apply(); }).EnabledIf(std::not_fn(editing));
  buttons.Button("Save", [this] { Save(); }).EnabledIf(std::not_fn(editing));
  buttons.Button("Close", [this] { Hide(); });
}

void AtomPrefDial::AddList() {
  const auto list = form.Table({
      .columns = {{"Atom", 5},
                  {"r(A)", 6},
                  {"w(Grad)", 7},
                  {"R", 4},
                  {"G", 4},
                  {"B", 4},
                  {"Mass", 8},
                  {"BondDef", 8},
                  {"Charge", 7},
                  {"DefOx", 7},
                  {"EN", 6},
                  {"Full Name", 13}},
      .rowCount = [] { return kElementCount; },
      .cell = [this](int row, int column) { return rows_[row][column]; },
      .visibleRows = NeedsSmallDialogs(app_.workspace().preferences().small_sys_dial) ? 10 : 19,
  });
  list.Named("Elements").OnEnter([this, list] {
    activeRow_ = list->SelectedRow();
    if (activeRow_) fields_ = rows_[*activeRow_];
  });
}

void AtomPrefDial::AddFields() {
  struct Field {
    const char* label;
    Column column;
    int width;
  };
  constexpr Field kFields[]{{"Symbol", Symbol, 4}, {"Radius", Radius, 6},       {"Angle", Angle, 6},
                            {"Mass", Mass, 8},     {"Full Name", FullName, 13}, {"Charge", Charge, 7},
                            {"EN", En, 6},         {"DefOx", DefOx, 7},         {"BondDef", BondDef, 7}};
  Form grid = form.Grid(std::size(kFields));
  for (const Field& field : kFields) grid.Label(field.label);
  for (const Field& field : kFields) {
    const auto entry = grid.Text("", fields_[field.column]).Width(field.width).Named(field.label);
    if (field.column == Symbol) entry.Disabled();
  }
  Form colour = form.Row().Row();
  colour.Text("Red", fields_[Red]).Width(5);
  colour.Text("Green", fields_[Green]).Width(5);
  colour.Text("Blue", fields_[Blue]).Width(5);
  colour.Button("Color", [this] { OnColour(); });
}

void AtomPrefDial::OnColour() {
  if (!activeRow_) return;
  // The chooser starts at the stored colour with each channel cut, not rounded, to a byte: 0.90 opens at 229.
  const auto [red, green, blue] = app_.workspace().preferences().elements[*activeRow_].colour;
  const auto byte = [](double channel) { return std::clamp(static_cast<int>(255 * channel), 0, 255); };
  const auto chosen = AskColour(this, {.start = Colour::FromBytes(byte(red), byte(green), byte(blue))});
  if (!chosen) return;
  fields_[Red] = Sprintf("%.2f", chosen->red);
  fields_[Green] = Sprintf("%.2f", chosen->green);
  fields_[Blue] = Sprintf("%.2f", chosen->blue);
}

namespace {

// Save writes the texts as they stand, so a text must read back as the number it shows: one whole number, which
// the file's reader takes as the parser here does ("1-2" is no number to the first and -1 to the second).
bool IsNumberText(std::string_view text) {
  const std::optional<double> value = ParseDouble(text);
  return value && ReadTypedNumber(text) == *value;
}

}  // namespace

void AtomPrefDial::Accept() {
  if (!activeRow_) return StopEditing();
  Row& row = rows_[*activeRow_];
  for (const NumberColumn& number : kNumberColumns) {
    // The parser takes what is no number as 0, which would give the element a radius or mass of 0.
    if (!IsNumberText(fields_[number.column])) {
      ShowMessage(Sprintf("Illegal value for %s!", number.name));
    } else {
      row[number.column] = fields_[number.column];
    }
  }
  row[FullName] = fields_[FullName];
  StopEditing();
}

void AtomPrefDial::StopEditing() {
  justBuilt_ = false;
  activeRow_.reset();
  fields_ = {};
}

ElementTable AtomPrefDial::ListedElements() const {
  ElementTable table;
  for (int element = 0; element < kElementCount; ++element) {
    ElementData& data = table.Edit(element);
    for (const NumberColumn& number : kNumberColumns) {
      // Every shown text has been read or checked; one that did not read would leave the built-in value.
      if (const std::optional<double> value = ReadTypedNumber(rows_[element][number.column])) number.value(data) = *value;
    }
    data.fullName = rows_[element][FullName];
  }
  return table;
}

void AtomPrefDial::Apply() {
  Workspace& workspace = app_.workspace();
  const ElementTable& table = workspace.preferences().elements = ListedElements();
  if (molData* record = workspace.CurrentRecord()) record->elements = table;
  workspace.Notify(Notice::Changed, workspace.Current());
}

void AtomPrefDial::Save() {
  Hide();
  app_.preferenceStore().SaveElementRows(rows_);
}

}  // namespace osprey
