#include "gui/view/property_dialogs.h"

#include "base/error.h"
#include "base/text.h"
#include "geometry/measure.h"
#include "gui/widgets/form_window.h"
#include "scene/sizes.h"

namespace osprey {
namespace {

// Choosing a colour makes it the object's own; clearing the box gives the usual one back.
void AddColourRow(Form& form, std::optional<Colour>& own, const Colour& usual) {
  Form row = form.Row("Colour:");
  row.ColourButton("", {[&own, usual] { return own.value_or(usual); }, [&own](Colour colour) { own = colour; }})
      .Named("Colour:");
  row.Check("Own colour", {[&own] { return own.has_value(); },
                           [&own, usual](bool on) { own = on ? std::optional{usual} : std::nullopt; }});
}

void AddFact(Form& form, const std::string& label, const std::string& text) {
  form.Output(label, [text] { return text; });
}

std::string NameOf(const AtomRecord& atom) { return Sprintf("%s%d", ElementSymbol(atom.element), atom.number); }

}  // namespace

void EditAtomProperties(wxWindow* parent, OspreyMolecule& document, const AtomRef& atom) {
  if (!document.FindAtom(atom)) return;
  const molData& record = document.records[atom.record];
  AtomTraits edited = *document.FindAtom(atom);
  const Vector3 start = ShownPosition(record, atom.id);
  Vector3 position = start;
  double radius = edited.Extras().radius.value_or(1);
  std::optional<Colour> colour = edited.Extras().colour;

  FormDialog dialog{parent, "Atom Properties"};
  Form& form = dialog.form;
  AddFact(form, "Element:", std::string{ElementSymbol(edited.element)});
  AddFact(form, "Number:", std::to_string(edited.number));
  form.Text("Label:", edited.label);
  Form place = form.Row("Position:");
  for (int axis = 0; axis < 3; ++axis) place.Number("", position[axis], "%.6f").Named(std::string(1, "xyz"[axis]));
  form.Number("Radius factor:", radius);
  AddColourRow(form, colour, record.elements[edited.element].colour);
  form.Choice("Style:",
              Among(edited.drawStyle, {DrawStyle::Default, DrawStyle::Lines, DrawStyle::BallStick,
                                       DrawStyle::ModBallStick, DrawStyle::Spacefill, DrawStyle::Special}),
              {"As the structure", "Line", "Ball and Stick", "Modified Ball and Stick", "Spacefill", "Atom"});
  if (!dialog.Run() || !document.FindAtom(atom)) return;
  if (!position.IsFinite() || !(radius > 0))
    throw Error{"An atom needs a finite position and a radius factor above 0."};

  document.PushAtomUndo(atom);
  AtomRecord& changed = *document.FindAtom(atom);
  changed.label = edited.label;
  changed.drawStyle = edited.drawStyle;
  if (colour != changed.Extras().colour || radius != changed.Extras().radius.value_or(1)) {
    changed.MutableExtras().colour = colour;
    changed.MutableExtras().radius = radius == 1 ? std::nullopt : std::optional{radius};
    changed.TidyExtras();
  }
  if (position != start) changed.SetPosition(record.Frame(), changed.GetPosition(record.Frame()) + position - start);
}

std::optional<BondRecord> AskBondProperties(wxWindow* parent, const molData& record, const BondRecord& bond) {
  BondRecord edited = bond;
  Flags<BondStyle> look = bond.style;
  look.Clear(BondStyle::Periodic);

  FormDialog dialog{parent, "Bond Properties"};
  Form& form = dialog.form;
  AddFact(form, "Atoms:", NameOf(*record.atoms.Find(bond.atom1)) + " - " + NameOf(*record.atoms.Find(bond.atom2)));
  AddFact(form, "Length:", Sprintf("%.4f Å", BondSegment(record, bond).Length()));
  form.Choice("Type:",
              Among(edited.type, {BondType::Single, BondType::Double, BondType::Triple, BondType::Quadruple,
                                  BondType::Conjugated, BondType::Hydrogen, BondType::Coordinative}),
              {"Single", "Double", "Triple", "Quadruple", "Conjugated", "Hydrogen", "Coordinative"});
  form.Number("Thickness:", edited.thickness);
  AddColourRow(form, edited.colour, record.display.bondColour);
  form.Choice("Style:", Among(look, {Flags<BondStyle>{}, BondStyle::Dashed, BondStyle::Line}),
              {"Full", "Dashed", "Line"});
  if (!dialog.Run()) return std::nullopt;
  if (!(edited.thickness > 0)) throw Error{"A bond needs a thickness above 0."};

  edited.style = look;
  edited.style.Set(BondStyle::Periodic, bond.style.Has(BondStyle::Periodic));
  return edited;
}

}  // namespace osprey
