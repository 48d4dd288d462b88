#include "gui/polyhedra/polyhedra_window.h"

#include "base/error.h"
#include "document/osprey_molecule.h"
#include "geometry/species.h"
#include "gui/app/tool_windows.h"
#include "preferences/elements.h"
#include "tools/view_tools/polyhedra.h"
#include "workspace/picks.h"

namespace osprey {
namespace {

constexpr int kAllRow = 0, kNoneRow = 1, kFirstSpeciesRow = 2;
constexpr int kLastColouredElement = 109;

constexpr const char* kNoPolyhedronText =
    "No polyhedron of this form was found.\nThe corner atoms, the distances and the tolerance may not fit it.";

class PolyhedraWindow : public ToolWindow {
 public:
  explicit PolyhedraWindow(const ToolContext& context) : ToolWindow{context} {
    // The document draws its faces with this window's opacity and colour from now on.
    document().faceOpacity = 0.6;
    document().newFaceColour = context.preferences().surfacecolor;
    Form top = form.Row();
    AddTypeLists(top.Column());
    AddSettings(top.Column());
    const Binding<int> percent{[this] { return static_cast<int>(std::lround(document().faceOpacity * 100)); },
                               [this](int value) { document().faceOpacity = value / 100.0; }};
    form.Slider("Opacity value (%)", percent, 0, 100).OnChange([this] { this->context().Redraw(); });
    Form actions = form.Row();
    actions.Button("Make Selected", [this] { MakeSelected(); });
    Form build = actions.Buttons();
    build.Button("Draw", [this] { Build(true); });
    build.Button("Remove", [this] { Build(false); });
    form.Buttons().Button("Close", [this] { Hide(); });
  }

  void OnOpen() override {
    species_ = CollectSpecies(record());
    centreRows_.clear();
    cornerRows_.clear();
  }

 private:
  void AddTypeLists(Form column) {
    Form lists = column.Row();
    Form centre = lists.Column();
    centre.Label("Center");
    centre.MultiList(centreRows_, [this] { return Names(true); }, 6).Named("Center");
    Form corner = lists.Column();
    corner.Label("Corner");
    corner.MultiList(cornerRows_, [this] { return Names(false); }, 6).Named("Corner");
    column.Button("Color", [this] { ChooseColour(); });
    column.Check("Use Corner Atom Color", useCornerColour_);
    column.Check("Use Central Atom Color", useCentreColour_);
  }

  void AddSettings(Form column) {
    column.Number("Tolerance (A):", request_.tolerance).Width(6);
    column.Number("Min.Dist. (A):", request_.minDist).Width(6);
    column.Number("Max.Dist. (A):", request_.maxDist).Width(6);
    column.Choice("Style:", request_.style, {"Normal", "Surrounded", "Outlined"});
    column.Choice("Form:", request_.form,
                  {"All", "Regular Octahedron", "Tetrahedron", "Cubic", "Distorted Octahedron", "Prismatic"});
  }

  std::vector<std::string> Names(bool withModes) const {
    std::vector<std::string> names;
    if (withModes) names = {"ALL", "NONE"};
    for (const Species& s : species_) names.emplace_back(ElementSymbol(s.element));
    return names;
  }

  void ChooseColour() {
    const Colour start = document().newFaceColour.value_or(context().preferences().surfacecolor);
    if (const std::optional<Colour> colour = AskColour(this, {.title = "Choose the Color", .start = start}))
      document().newFaceColour = colour;
  }

  // Reads the lists into the request; false after telling the user what is missing.
  bool ReadLists() {
    if (centreRows_.empty()) return ShowMessage("Please select the central atom type or NONE!"), false;
    if (cornerRows_.empty()) return ShowMessage("Please select the corner atom type!"), false;
    request_.cornerElements.clear();
    request_.centreElements.clear();
    for (const int row : cornerRows_)
      if (row < std::ssize(species_)) request_.cornerElements.push_back(species_[row].element);
    const int first = *std::ranges::min_element(centreRows_);
    request_.centreMode = first == kAllRow ? CentreMode::All : first == kNoneRow ? CentreMode::None : CentreMode::Listed;
    if (request_.centreMode == CentreMode::Listed)
      for (const int row : centreRows_)
        if (row >= kFirstSpeciesRow && row - kFirstSpeciesRow < std::ssize(species_))
          request_.centreElements.push_back(species_[row - kFirstSpeciesRow].element);
    return true;
  }

  // Draw and Remove set the colour anew: a colour chosen before serves Make Selected and picked faces only.
  Colour FaceColour() const {
    const auto coloured = [](const std::vector<int>& elements) {
      return !elements.empty() && elements.front() >= 1 && elements.front() <= kLastColouredElement;
    };
    if (useCornerColour_ && coloured(request_.cornerElements))
      return record().elements[request_.cornerElements.front()].colour;
    if (useCentreColour_ && coloured(request_.centreElements))
      return record().elements[request_.centreElements.front()].colour;
    return context().preferences().surfacecolor;
  }

  void Build(bool draw) {
    if (ReadLists()) {
      document().newFaceColour = FaceColour();
      molData& shown = record();
      if (!draw) {
        RemovePolyhedra(shown, request_);
      } else if (AddPolyhedronFaces(shown, FindPolyhedra(shown, request_), request_.style, document().newFaceColour) ==
                 0) {
        ShowMessage(kNoPolyhedronText);
      }
    }
    context().Redraw();
  }

  void MakeSelected() {
    molData& shown = record();
    const std::optional<Polyhedron> polyhedron = PolyhedronOfPicked(shown, request_);
    if (!polyhedron) return;  // not a shape: the picks stay, and nothing is said
    AddPolyhedronFaces(shown, std::span{&*polyhedron, 1}, request_.style, document().newFaceColour);
    ClearPickedAtoms(document());
    context().Changed();
  }

  PolyhedronRequest request_{.style = FaceDrawKind::Outlined};
  std::vector<Species> species_;
  std::vector<int> centreRows_, cornerRows_;
  bool useCornerColour_ = false, useCentreColour_ = false;
};

}  // namespace

void RegisterPolyhedraWindow(ToolWindows& windows) {
  windows.Add({.command = Command::Polyhedra, .title = "Calc Polyhedral", .when = HasAtoms,
               .make = Make<PolyhedraWindow>});
}

}  // namespace osprey
