#include "gui/view/atom_windows.h"

#include "base/error.h"
#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "geometry/species.h"
#include "gui/app/tool_windows.h"
#include "gui/widgets/convert.h"
#include "preferences/elements.h"
#include "tools/view_tools/atom_tools.h"
#include "tools/view_tools/bond_tools.h"

namespace osprey {
namespace {

std::vector<std::string> Symbols(const std::vector<Species>& species) {
  std::vector<std::string> symbols;
  for (const Species& s : species) symbols.emplace_back(ElementSymbol(s.element));
  return symbols;
}

std::optional<AtomId> PickedAtom(const OspreyMolecule& document) {
  const AtomRef& first = document.pickedAtoms[0];
  if (first.id == AtomId::None || first.record != document.currentRecord) return {};
  return first.id;
}

// A box or shell bound: whether it is used, and its value.
struct Bound {
  bool on = false;
  double value = 0;
  std::optional<double> Used() const { return on ? std::optional{value} : std::nullopt; }
};

class AtomWindow : public ToolWindow {
 public:
  explicit AtomWindow(const ToolContext& context) : ToolWindow{context} {
    form.Label("Atom A");
    form.List(typeRow_, [this] { return Symbols(species_); }, 6).Named("Atom A");
    form.Check("Use Selected Atom as A", useSelected_);
    form.Radio("Options", option_,
               {"Line", "Ball&Stick", "Spacefill", "Mod. B&S", "Hide", "Show", "Set Track", "Unset Track"}, 2);
    form.Label("Use");
    Form grid = form.Grid(4);
    const std::array<const char*, 8> labels{"min x", "max x", "min y", "max y", "min z", "max z", "min dr", "max dr"};
    for (int i = 0; i < 8; ++i) {
      grid.Check(labels[i], bounds_[i].on);
      grid.Number("", bounds_[i].value).Width(6).Named(std::string{labels[i]} + " value");
    }
    Form make = form.Row();
    make.Check("Use All", useAll_);
    make.Check("Exlusive Range", exclusive_);
    make.Button("Make", [this] { Make(); });
    form.Button("Shift Selected Atom in Origin and the Rest", [this] { ShiftOrigin(); });
    form.Button("Shift Only Selected Atom in Origin", [this] { ShiftAtomToOrigin(); });
    Form centre = form.Row();
    centre.Check("in X", axes_[0]);
    centre.Check("in Y", axes_[1]);
    centre.Check("in Z", axes_[2]);
    centre.Button("Shift Atoms in Center (PBC)", [this] { Centre(); });
    centre.Button("Shift Atoms in Center", [this] { CentreOnAtom(); });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  // Each opening starts from the default shell 0.5 to 3.0 around the reference.
  void OnOpen() override {
    species_ = CollectSpecies(record());
    typeRow_ = -1;
    for (int i = 0; i < 8; ++i) bounds_[i] = {.on = i >= 6, .value = i % 2 == 0 ? 0.5 : 3.0};
    useAll_ = false;
  }

 private:
  AtomRangeRequest Request() const {
    AtomRangeRequest request{.useAll = useAll_, .exclusive = exclusive_};
    for (int axis = 0; axis < 3; ++axis)
      request.axes[axis] = {bounds_[2 * axis].Used(), bounds_[2 * axis + 1].Used()};
    request.minRadius = bounds_[6].Used();
    request.maxRadius = bounds_[7].Used();
    if (useSelected_) {
      request.picked = PickedAtom(document()).value_or(AtomId::None);
    } else if (typeRow_ >= 0 && typeRow_ < std::ssize(species_)) {
      request.element = species_[typeRow_].element;
    }
    return request;
  }

  void Make() {
    wxBusyCursor busy;
    molData& shown = record();
    const std::vector<AtomId> atoms = AtomsInRange(shown, Request());
    ApplyAtomOption(shown, atoms, static_cast<AtomOption>(option_));
    context().Changed();
  }

  // Shifts are not undone: they change how the atoms are shown, not where they are.
  void ShiftOrigin() {
    const std::optional<AtomId> atom = PickedAtom(document());
    document().originShift = OriginShiftToAtom(record(), atom.value_or(AtomId::None));
    context().Changed();
  }
  void ShiftAtomToOrigin() {
    const Vector3 d = DisplacementToOrigin(record(), PickedAtom(document()).value_or(AtomId::None));
    SetDisplacements(record(), std::vector<Vector3>(record().atoms.size(), d));
    context().Changed();
  }
  void Centre() {
    SetDisplacements(record(), CentringDisplacements(record(), axes_));
    context().Changed();
  }
  void CentreOnAtom() {
    const Vector3 d = DisplacementToCellCentre(record(), PickedAtom(document()));
    SetDisplacements(record(), std::vector<Vector3>(record().atoms.size(), d));
    context().Changed();
  }

  std::vector<Species> species_;
  int typeRow_ = -1;
  bool useSelected_ = false, useAll_ = false, exclusive_ = false;
  int option_ = 0;
  std::array<Bound, 8> bounds_{};
  std::array<bool, 3> axes_{true, true, true};
};

class BondWindow : public ToolWindow {
 public:
  explicit BondWindow(const ToolContext& context) : ToolWindow{context} {
    Form top = form.Row();
    for (auto [title, row] : {std::pair{"From", &fromRow_}, {"To", &toRow_}}) {
      Form list = top.Column();
      list.Label(title);
      list.List(*row, [this] { return Symbols(species_); }, 6).Named(title);
    }
    Form options = top.Column();
    options.Check("Use Selected Atom as \"From\"", useSelected_);
    options.Label("Other Options:");
    options.Check("Set Thickness for Selected", setThickness_);
    options.Check("Set Color for Selected", setColour_);
    options.Check("Set Dynamic for Selected", setDynamic_);
    Form thickness = form.Row();
    thickness.Slider("Bond thickness (%):", thickness_, 1, 500);
    thickness.Button("Apply Options", [this] { ApplyOptions(); });
    Form distances = form.Row();
    distances.Number("min dist", minDist_).Width(6);
    distances.Number("max dist", maxDist_).Width(6);
    colourButton_ = distances.Button("Set Color", [this] {
      if (const auto colour = AskColour(this, {.title = "Choose the Bond-Color", .start = colour_.value_or(Colour{})})) {
        colour_ = colour;
        colourButton_->SetBackgroundColour(ToWx(*colour));  // the button shows the colour chosen
      }
    });
    distances.Button("Clear Color", [this] {
      colour_.reset();
      colourButton_->SetBackgroundColour(wxNullColour);
    });
    Form looks = form.Row();
    looks.Check("Make Lines", lines_);
    const Binding<bool> coloured{[this] { return record().display.colourBonds; },
                                 [this](bool on) { record().display.colourBonds = on; }};
    looks.Check("Colored Bond", coloured).OnChange([this] { this->context().Redraw(); });
    looks.Check("Dynamic Bond", dynamicUnused_).Disabled();  // no action of its own
    const Binding<int> scale{[this] { return static_cast<int>(std::lround(record().display.bondThickness * 100)); },
                             [this](int percent) { record().display.bondThickness = percent / 100.0; }};
    form.Slider("General Bond scale (%):", scale, 1, 500).OnChange([this] { this->context().Redraw(); });
    Form actions = form.Row();
    actions.Button("Draw", [this] { Pairs(ToggleMode::AddOnly); });
    actions.Button("Dangling", [this] { Dangling(); });
    actions.Button("Remove", [this] { Pairs(ToggleMode::RemoveOnly); });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  void OnOpen() override {
    species_ = CollectSpecies(record());
    fromRow_ = toRow_ = -1;
    minDist_ = 0.5;
    maxDist_ = 3.0;
  }

 private:
  struct Pair {
    int elementA = 0, elementB = 0;
    std::optional<AtomId> atom;
  };

  int ElementOf(int row, const char* message) const {
    if (row < 0 || row >= std::ssize(species_)) throw Error{message};
    return species_[row].element;
  }

  Pair ChosenPair() const {
    Pair pair;
    if (useSelected_) {
      pair.atom = PickedAtom(document());
      if (!pair.atom) throw Error{"Select Atom A First!\n"};
      pair.elementA = record().atoms.Find(*pair.atom)->element;
    } else {
      pair.elementA = ElementOf(fromRow_, "Select Atom Sort A First!\n");
    }
    pair.elementB = ElementOf(toRow_, "Select Atom Sort B First!\n");
    return pair;
  }

  void Pairs(ToggleMode mode) {
    const DistanceWindow window = ClampDistanceWindow(minDist_, maxDist_);
    const Pair pair = ChosenPair();
    wxBusyCursor busy;
    BondRecord pattern{.dynamic = setDynamic_};
    if (lines_) pattern.style.Set(BondStyle::Line);
    if (setThickness_) pattern.thickness = thickness_ / 100.0;
    if (setColour_) pattern.colour = colour_;
    BondElementPairsByDistance(record(), {.elementA = pair.elementA, .elementB = pair.elementB, .partner = pair.atom,
                                          .minDistance = window.min, .maxDistance = window.max, .mode = mode,
                                          .pattern = pattern});
    context().Changed();
  }

  void ApplyOptions() {
    const DistanceWindow window = ClampDistanceWindow(minDist_, maxDist_);
    const Pair pair = ChosenPair();
    ApplyBondOptions(record(), {.elementA = pair.elementA, .elementB = pair.elementB, .window = window,
                                .lines = lines_, .dynamic = setDynamic_,
                                .colour = setColour_ ? colour_ : std::nullopt,
                                .thickness = setThickness_ ? std::optional{thickness_ / 100.0} : std::nullopt});
    context().Changed();
  }

  void Dangling() {
    WidenAndHideImages(record());
    context().Changed();
  }

  std::vector<Species> species_;
  int fromRow_ = -1, toRow_ = -1;
  bool useSelected_ = false, setThickness_ = false, setColour_ = false, setDynamic_ = false;
  bool lines_ = false, dynamicUnused_ = false;
  int thickness_ = 100;
  double minDist_ = 0.5, maxDist_ = 3.0;
  std::optional<Colour> colour_;
  wxButton* colourButton_ = nullptr;
};

class AutoBondWindow : public ToolWindow {
 public:
  explicit AutoBondWindow(const ToolContext& context) : ToolWindow{context} {
    form.Slider("Radii-Scale-Factor (%):", factor_, 1, 500);
    Form checks = form.Row();
    checks.Check("Make Lines", lines_);
    checks.Check("Dynamic Bond", dynamic_);
    Form actions = form.Row();
    actions.Button("Draw", [this] {
      RebuildAutomaticBonds(record(), factor_ / 100.0, dynamic_, lines_);
      this->context().Changed();
    });
    actions.Button("Dangling", [this] {
      WidenAndHideImages(record());
      this->context().Changed();
    });
    actions.Button("Remove All", [this] {
      record().CurrentStep().bonds.clear();
      this->context().Changed();
    });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  void OnOpen() override { factor_ = static_cast<int>(100 * context().preferences().bond_scale); }

 private:
  int factor_ = 100;
  bool lines_ = false, dynamic_ = false;
};

}  // namespace

void RegisterAtomWindows(ToolWindows& windows) {
  windows.Add({.command = Command::ModifyAtom, .title = "Calc Atom", .when = HasAtoms, .make = Make<AtomWindow>});
  windows.Add({.command = Command::CalculateBonds, .title = "Calc Bond", .when = HasAtoms, .make = Make<BondWindow>});
  windows.Add(
      {.command = Command::AutoBonds, .title = "Calc AutoBond", .when = HasAtoms, .make = Make<AutoBondWindow>});
}

}  // namespace osprey
