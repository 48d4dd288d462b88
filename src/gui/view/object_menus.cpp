#include "gui/view/object_menus.h"

#include <wx/menu.h>

#include <cmath>

#include "geometry/bonds.h"
#include "gui/view/property_dialogs.h"
#include "gui/widgets/convert.h"
#include "gui/widgets/form_window.h"
#include "gui/widgets/prompts.h"
#include "scene/sizes.h"
#include "workspace/pick_actions.h"

namespace osprey {
namespace {

molData& RecordOf(const ClickedObject& object) { return object.document.records.at(object.hit.record); }

// A player can rebuild atoms and bonds while a menu or dialog is open, so an edit looks its object up when it is made.
class AtomEditor {
 public:
  explicit AtomEditor(const ClickedObject& object)
      : object_{object}, atom_{object.hit.record, RecordOf(object).atoms[object.hit.target.index].id} {}

  void Edit(const std::function<void(AtomRecord&)>& change) const {
    if (!object_.document.FindAtom(atom_)) return;
    object_.document.PushAtomUndo(atom_);
    change(*object_.document.FindAtom(atom_));
  }

  void ChangeColour() const {
    const AtomRecord* atom = object_.document.FindAtom(atom_);
    if (!atom) return;
    if (const auto colour = AskColour(object_.view, {.start = AtomColour(RecordOf(object_), *atom)})) {
      Edit([&](AtomRecord& edited) { edited.MutableExtras().colour = colour; });
    }
  }

  void Modify() const { EditAtomProperties(object_.view, object_.document, atom_); }

 private:
  ClickedObject object_;
  AtomRef atom_;
};

class BondEditor {
 public:
  explicit BondEditor(const ClickedObject& object)
      : object_{object}, clicked_{RecordOf(object).CurrentStep().bonds.at(object.hit.target.index)} {}

  // A bond of type None is removed.
  void Edit(const std::function<void(BondRecord&)>& change) const {
    StepData& step = RecordOf(object_).CurrentStep();
    const auto bond = std::ranges::find(step.bonds, clicked_);
    if (bond == step.bonds.end()) return;
    object_.document.PushMeasureUndo(object_.hit.record);
    change(*bond);
    bond->dynamic = false;
    step.bondsSetByHand = true;
    if (bond->type == BondType::None) step.bonds.erase(bond);
  }

  void ChangeColour() const {
    const Colour start = clicked_.colour.value_or(RecordOf(object_).display.bondColour);
    if (const auto colour = AskColour(object_.view, {kBondColourTitle, start}))
      Edit([&](BondRecord& bond) { bond.colour = colour; });
  }

  void SetLook(Flags<BondStyle> look) const {
    Edit([&](BondRecord& bond) {
      bond.style.Clear({BondStyle::Dashed, BondStyle::Line});
      bond.style.Set(look);
    });
  }

  void ChangeThickness() const {
    int percent = static_cast<int>(std::lround(100 * clicked_.thickness));
    FormDialog dialog{object_.view, "Modify Bond"};
    dialog.form.Slider("Thickness (%)", percent, 1, 500);
    if (dialog.Run("Apply")) Edit([&](BondRecord& bond) { bond.thickness = percent / 100.0; });
  }

  void Modify() const {
    if (const auto edited = AskBondProperties(object_.view, RecordOf(object_), clicked_)) {
      Edit([&](BondRecord& bond) { bond = *edited; });
    }
  }

 private:
  ClickedObject object_;
  BondRecord clicked_;
};

std::vector<ObjectCommand> AtomCommands(const ClickedObject& object) {
  const AtomEditor editor{object};
  const auto hide = [object](AtomRecord& atom) { ApplyAtomAction(RecordOf(object), atom, Command::SelectionHide); };
  return {{"Hide Atom", [=] { editor.Edit(hide); }},
          {"Change Color", [=] { editor.ChangeColour(); }},
          {"Reset Color", [=] { editor.Edit([](AtomRecord& atom) { atom.ResetExtra(&AtomExtras::colour); }); }},
          {"Modify Atom", [=] { editor.Modify(); }}};
}

std::vector<ObjectCommand> BondCommands(const ClickedObject& object) {
  const BondEditor editor{object};
  return {{"Delete Bond", [=] { editor.Edit([](BondRecord& bond) { bond.type = BondType::None; }); }},
          {"Change Color", [=] { editor.ChangeColour(); }},
          {"Reset Color", [=] { editor.Edit([](BondRecord& bond) { bond.colour.reset(); }); }},
          {"Dashed Bond", [=] { editor.SetLook(BondStyle::Dashed); }},
          {"Line Bond", [=] { editor.SetLook(BondStyle::Line); }},
          {"Full Bond", [=] { editor.SetLook({}); }},
          {"Smaller Bond", [=] { editor.Edit([](BondRecord& bond) { bond.thickness *= 0.95; }); }},
          {"Modify Bond", [=] { editor.ChangeThickness(); }},
          {"Bigger Bond", [=] { editor.Edit([](BondRecord& bond) { bond.thickness *= 1.05; }); }}};
}

template <class FaceType>
std::vector<ObjectCommand> FaceCommands(const ClickedObject& object, std::vector<FaceType> molData::*list,
                                        const std::string& deleteLabel) {
  const int index = object.hit.target.index;
  const FaceType clicked = (RecordOf(object).*list).at(index);
  // Without a face the clicked one is removed.
  const auto replace = [=](const std::optional<FaceType>& face) {
    std::vector<FaceType>& faces = RecordOf(object).*list;
    if (index >= std::ssize(faces) || faces[index] != clicked) return;
    const bool latticePlane = object.hit.target.kind == PickTarget::Kind::PlaneFace;
    latticePlane ? object.document.PushUndoRecord(object.hit.record)
                 : object.document.PushMeasureUndo(object.hit.record);
    if (face) {
      faces[index] = *face;
    } else {
      faces.erase(faces.begin() + index);
    }
  };
  const auto with = [=](auto member, auto value) {
    FaceType face = clicked;
    face.*member = value;
    replace(face);
  };
  const auto changeColour = [=] {
    const Colour start = clicked.colour.value_or(object.workspace.preferences().surfacecolor);
    if (const auto colour = AskColour(object.view, {.start = start})) with(&FaceType::colour, colour);
  };
  const auto changeOpacity = [=] {
    int percent = static_cast<int>(
        std::lround(100 * (clicked.opacity > 0 ? clicked.opacity : object.document.faceOpacity)));
    FormDialog dialog{object.view, "Change Opacity"};
    dialog.form.Slider("Opacity value (%)", percent, 1, 100);
    if (dialog.Run("Apply")) with(&FaceType::opacity, percent / 100.0);
  };
  return {{deleteLabel, [=] { replace(std::nullopt); }},
          {"Change Color", changeColour},
          {"Change Opacity", changeOpacity},
          {"Show Normalvector", [=] { with(&FaceType::showNormal, !clicked.showNormal); }},
          {"Toggle Normalvector", [=] { with(&FaceType::normal, -clicked.normal); }}};
}

}  // namespace

std::vector<ObjectCommand> ObjectCommands(const ClickedObject& object) {
  switch (object.hit.target.kind) {
    case PickTarget::Kind::Atom: return AtomCommands(object);
    case PickTarget::Kind::Bond: return BondCommands(object);
    case PickTarget::Kind::Triangle: return FaceCommands(object, &molData::triangles, "Delete Triangle");
    case PickTarget::Kind::Quad: return FaceCommands(object, &molData::quads, "Delete Plane");
    case PickTarget::Kind::PlaneFace: return FaceCommands(object, &molData::planeFaces, "Delete Plane");
    default: return {};
  }
}

void PopUpObjectMenu(const ClickedObject& object) {
  constexpr int kFirstId = wxID_HIGHEST + 1;
  if (!UserIsPresent()) return;
  const std::vector<ObjectCommand> commands = ObjectCommands(object);
  wxMenu menu;
  for (int n = 0; n < std::ssize(commands); ++n) menu.Append(kFirstId + n, ToWx(commands[n].label));
  const int chosen = object.view->GetPopupMenuSelectionFromUser(menu);
  if (chosen == wxID_NONE) return;
  commands.at(chosen - kFirstId).run();
  object.workspace.Notify(Notice::Changed, &object.document);
}

bool OpenProperties(const ClickedObject& object) {
  if (object.hit.target.kind == PickTarget::Kind::Atom) {
    AtomEditor{object}.Modify();
  } else if (object.hit.target.kind == PickTarget::Kind::Bond) {
    BondEditor{object}.Modify();
  } else {
    return false;
  }
  object.workspace.Notify(Notice::Changed, &object.document);
  return true;
}

}  // namespace osprey
