#include "gui/crystal/crystal_page.h"

#include <utility>

#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "geometry/outline.h"
#include "gui/modules/module_dialogs.h"
#include "gui/volume/surface_module.h"
#include "gui/widgets/convert.h"
#include "tools/crystal/site_line.h"

namespace osprey {
namespace {

constexpr std::array kConstantNames{"a", "b", "c", "alpha", "beta", "gamma"};
constexpr std::array kAxisNames{"X", "Y", "Z"};
// characters
constexpr int kNumberWidth = 8;
constexpr int kSpaceGroupWidth = 16;
constexpr int kAxisChoiceWidth = 10;

std::vector<std::string> SpaceGroupEntries() {
  std::vector<std::string> entries{"--"};
  for (int number = 1; number <= kSpaceGroupCount; ++number) {
    entries.push_back(Sprintf("%d %s", number, GetSpaceGroupInfo(number).symbol));
  }
  return entries;
}

}  // namespace

CrystalPage::CrystalPage(const ToolContext& context, Form form, int recordIndex, Role role)
    : context_{context},
      form_{form},
      role_{role},
      entry_{context.document(), recordIndex},
      sitesSeen_{entry_.sites()},
      shift_{entry_.record().view.positionShift},
      rotation_{entry_.record().view.crystalRotation} {
  entry_.molecularCrystal = context.preferences().open_molec_crys;
  ShowSetting();
  AddSpaceGroup(form);
  AddCell(form);
  AddSites(form);
  AddRange(form);
  AddPlacement(form, role);
}

void CrystalPage::AddSpaceGroup(Form& form) {
  const auto number = [this] { return entry_.setting() ? entry_.setting()->number : 0; };
  const auto info = [number] { return GetSpaceGroupInfo(number()); };
  Form group = form.Row();
  spaceGroupField_ =
      group.Text("Space Group", spaceGroupText_)
                            .Width(kSpaceGroupWidth)
                            .OnEnter([this] { OnSpaceGroupText(); })
                            .EnterOnLeave();
  const Binding<int> listed{[number] { return number() <= kSpaceGroupCount ? number() : 0; },
                            [this](int chosen) {
                              if (chosen > 0) spaceGroupText_ = std::to_string(chosen);
                              OnSpaceGroupText();
                            }};
  group.Choice("", listed, SpaceGroupEntries()).Named("Space groups");
  form.Separator();

  Form setting = form.Row();
  const auto hasOrigins = [info] { return info().choiceCount > 1; };
  setting.Output("Origin", [this] { return entry_.setting() ? std::to_string(entry_.setting()->originChoice) : ""; });
  setting.Button("Convert", [this] { OnConvert(); }).EnabledIf(hasOrigins);
  const auto hasAxes = [info] { return info().axisSettingCount > 0; };
  const Binding<int> axis{[=, this] { return hasAxes() ? static_cast<int>(entry_.setting()->axisChoice) : -1; },
                          [this](int index) {
                            entry_.SetAxisChoice(static_cast<AxisChoice>(index));
                            CellChanged();
                          }};
  const auto axisNames = [=]() -> std::vector<std::string> {
    if (!hasAxes()) return {};
    return {std::string{info().firstAxisName}, std::string{info().secondAxisName}};
  };
  setting.Choice("Unique Axis", axis, axisNames).Width(kAxisChoiceWidth).EnabledIf(hasAxes);
  form.Separator();
}

void CrystalPage::AddCell(Form& form) {
  Form grid = form.Grid(4);
  for (int index = 0; index < std::ssize(kCellConstants); ++index) {
    if (index == 0 || index == AngleConstant(0)) grid.Label(index == 0 ? "lattice a / b / c" : "alpha / beta / gamma");
    const Binding<std::string> text{
        [this, index] {
          const double value = entry_.constants().*kCellConstants[index];
          return value == 0 ? "" : Sprintf("%.4f", value);
        },
        // An empty field is a constant not given.
        [this, index](const std::string& typed) {
          const std::optional<double> value = IsBlank(typed) ? 0 : ReadTypedNumber(typed);
          if (!value) throw RefusedText{NotANumberMessage(kConstantNames[index], typed)};
          entry_.SetConstant(index, *value);
        }};
    constantFields_[index] = grid.Text("", text)
                                 .Named(kConstantNames[index])
                                 .Width(kNumberWidth)
                                 .EnabledIf([this, index] { return entry_.CanEnter(index); })
                                 .OnEnter([this, index] {
                                   entry_.CheckConstant(index);
                                   OnSpaceGroupText();
                                 })
                                 .EnterOnLeave();
  }
}

void CrystalPage::AddSites(Form& form) {
  const auto isComplete = [this] { return entry_.IsComplete(); };
  const auto list =
      form.Table({.columns = {{"Atom", 8}, {"X", 9}, {"Y", 9}, {"Z", 9}, {"Occ", 6}},
                  .rowCount = [this] { return static_cast<int>(entry_.sites().size()); },
                  .cell =
                      [this](int row, int column) {
                        return row < std::ssize(entry_.sites()) ? SiteColumns(entry_.sites()[row]).at(column) : "";
                      },
                  .visibleRows = NeedsSmallDialogs(context_.preferences().small_sys_dial) ? 5 : 8})
          .Named("Sites");
  list.OnEnter([this, list] {
    changeRow_ = list->SelectedRow();
    if (changeRow_) atomLine_ = Join(SiteColumns(entry_.sites().at(*changeRow_)), " ");
  });
  atomLineField_ = form.Text("", atomLine_).Named("Atom line").EnabledIf(isComplete).OnEnter([this] { OnAtomLine(); });
  atomLineField_->SetToolTip("Symbol x y z [occupancy], such as: Fe1 1/3 2/3 0.25");

  Form buttons = form.Row();
  wxButton* add = buttons.Button("ADD", [this] { OnAtomLine(); }).EnabledIf(isComplete);
  form.OnLoad([this, add, isComplete] {
    add->SetLabel(changeRow_ ? "CHANGE" : "ADD");
    // A disabled button shows no tool tip, so the hint stands on the line above it as well.
    const wxString hint = isComplete() ? "" : "First give the space group and the lattice constants";
    add->SetToolTip(hint);
    atomLineField_->SetHint(hint);
  });
  buttons.Button("Remove", [this] { OnRemoveLine(); }).EnabledIf(isComplete);
  buttons.Check("Molecular Crystal", entry_.molecularCrystal).OnChange([this] {
    entry_.ApplyCellFields();
    context_.Changed();
  });
}

void CrystalPage::AddRange(Form& form) {
  form.Separator();
  const auto isComplete = [this] { return entry_.IsComplete(); };
  const auto hasRange = [this] { return !entry_.molecularCrystal; };
  Form grid = form.Grid(4);
  const auto addAxis = [&](int axis) {
    for (const auto& field :
         AddRangeFields(grid, Sprintf("%s Mult", kAxisNames[axis]), entry_.range, axis, "%.4f", kNumberWidth)) {
      field.EnabledIf(hasRange);
    }
  };
  const auto make = [this] {
    entry_.ApplyCellFields();
    TakeShift();
    context_.Changed();
  };
  addAxis(0);
  grid.Button("Make", make).EnabledIf(isComplete);
  addAxis(1);
  grid.Button("Reset", [this] { entry_.range = {}; }).EnabledIf(isComplete);
  addAxis(2);
  if (!entry_.record().surfacePages.empty()) grid.Button("Module", [this] { ShowSurfacePage(context_); });
}

void CrystalPage::AddPlacement(Form& form, Role role) {
  if (role == Role::First) return;
  Form grid = form.Grid(4);
  const auto addField = [&](const std::string& name, double& value) {
    return grid.Number("", value).Named(name).Width(kNumberWidth).OnEnter([this] { ApplyPlacement(); });
  };
  grid.Label("X/Y/Z Shift");
  for (int axis = 0; axis < 3; ++axis) addField(Sprintf("%s Shift", kAxisNames[axis]), shift_[axis]);
  grid.Label("X/Y/Z Rot");
  for (int axis = 0; axis < 3; ++axis) {
    addField(Sprintf("%s Rot", kAxisNames[axis]), rotation_[axis]).EnabledIf([this, axis] {
      const Vector3& applied = entry_.record().view.crystalRotation;
      return applied == Vector3{} || applied[axis] != 0;
    });
  }
}

// A record turns about one axis at a time.
void CrystalPage::ApplyPlacement() {
  if (rotation_.x != 0) rotation_.y = 0;
  if (rotation_.x != 0 || rotation_.y != 0) rotation_.z = 0;
  entry_.record().view.positionShift = shift_;
  entry_.record().view.crystalRotation = rotation_;
  ComputeStructureExtent(entry_.record());
  context_.Changed();
}

// The rotation fields count only when Enter is pressed in one of them.
void CrystalPage::TakeShift() {
  if (role_ == Role::Further) entry_.record().view.positionShift = shift_;
  ComputeStructureExtent(entry_.record());  // the view makes room for the crystal where it now stands
}

void CrystalPage::OnSpaceGroupText() {
  if (IsBlank(spaceGroupText_)) return;
  RequireSpaceGroup(spaceGroupText_);  // a text that names no group stays in its field, to be put right
  try {
    entry_.SetSpaceGroup(spaceGroupText_);
  } catch (...) {
    ShowSetting();  // a group that could not be applied is not shown as if it were
    throw;
  }
  if (!entry_.sites().empty()) context_.document().currentRecord = entry_.recordIndex();
  CellChanged();
}

void CrystalPage::OnConvert() {
  entry_.ConvertOrigin(!entry_.sites().empty() &&
                       AskYesNo(form_.window(), "Transform Atompositions also?", "Question"));
  TakeShift();
  CellChanged();
}

void CrystalPage::OnAtomLine() {
  if (entry_.SetAtomLine(atomLine_, changeRow_)) atomLine_.clear();
  changeRow_.reset();
  context_.Changed();
}

void CrystalPage::OnRemoveLine() {
  if (const std::optional<int> row = std::exchange(changeRow_, std::nullopt)) {
    entry_.RemoveSite(*row);
  } else if (!entry_.RemoveAtomLine(atomLine_)) {
    return;
  }
  atomLine_.clear();
  context_.Changed();
}

void CrystalPage::ShowSetting() { spaceGroupText_ = entry_.setting() ? SpaceGroupText(*entry_.setting()) : ""; }

void CrystalPage::CellChanged() {
  ShowSetting();
  context_.Changed();
  form_.window()->CallAfter([this] { StepCellEntry(); });
}

void CrystalPage::FillFromRecord() {
  if (entry_.FillFromRecord()) ShowSetting();
  if (sitesSeen_ == entry_.sites()) return;
  // The row that was loaded may now be another site's.
  changeRow_.reset();
  sitesSeen_ = entry_.sites();
}

void CrystalPage::StepCellEntry() {
  const std::optional<int> missing = FirstMissingConstant(entry_.constants());
  (!entry_.setting() ? spaceGroupField_ : missing ? constantFields_[*missing] : atomLineField_)->SetFocus();
}

}  // namespace osprey
