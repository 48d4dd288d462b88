// Lattice planes (h k l) across the shown crystal; a chosen plane cuts a surface or widens the range of cells.
#include <algorithm>

#include "geometry/crystal.h"
#include "geometry/supercell.h"
#include "gui/app/tool_windows.h"
#include "gui/crystal/crystal_tools.h"
#include "gui/widgets/prompts.h"
#include "tools/crystal/lattice_planes.h"

namespace osprey {
namespace {

class PlanesWindow : public ToolWindow {
 public:
  explicit PlanesWindow(const ToolContext& context) : ToolWindow{context} {
    Form indices = form.Row();
    indices.Integer("h:", miller_.h).Width(4);
    indices.Integer("k:", miller_.k).Width(4);
    indices.Integer("l:", miller_.l).Width(4);
    form.Slider("Opacity value (%)", Binding<int>{[this] { return opacity_; }, [this](int value) { SetOpacity(value); }},
                0, 100);
    form.Slider("Plane size (%)", size_, 0, 200);
    form.Choice("Active Plane:", active_, [this] { return EntryTexts(); }).OnChange([this] { Redraw(); });
    Form make = form.Row();
    make.Button("Make", [this] { Make(); });
    make.Button("Remove", [this] { Remove(); }).EnabledIf([this] { return active_ > 0; });
    make.Button("Color", [this] { ChooseColour(); }).EnabledIf([this] { return active_ > 0; });
    form.Choice("Direction of surface normal: ", againstNormal_, {"positiv", "negativ"}).EnabledIf([this] {
      return active_ > 0;
    });
    Form use = form.Row();
    use.Button("Generate Surface", [this] { GenerateSurface(); }).EnabledIf([this] { return active_ > 0; });
    use.Button("Generate Supercell", [this] { GenerateSupercell(); }).EnabledIf([this] { return active_ > 0; });
    // The cut hides atoms from the drawing only, as a view does; what is written is the structure shown.
    form.Label(
        "Generate Surface cuts the atoms beyond the plane from the picture only:\n"
        "exports and saved files still hold every atom.");
    form.Buttons().Button("Close", [this] { Hide(); });
  }

 private:
  std::vector<std::string> EntryTexts() const {
    std::vector<std::string> texts{"none"};
    for (const Miller& plane : planes_) texts.push_back(MillerText(plane));
    return texts;
  }

  // The faces of the active plane.
  template <class Action>
  void ForEachFace(Action action) {
    for (TriangleRecord& face : record().planeFaces) {
      if (face.planeNumber == active_) action(face);
    }
  }
  const TriangleRecord* FirstFace() const {
    const auto& faces = record().planeFaces;
    const auto found = std::ranges::find(faces, active_, &TriangleRecord::planeNumber);
    return found == faces.end() ? nullptr : &*found;
  }

  void Redraw() const { context().Redraw(); }

  void Make() {
    const int number = static_cast<int>(planes_.size()) + 1;
    for (TriangleRecord face : LatticePlaneFaces(*record().cell, miller_, size_ / 100.0 - 1)) {
      face.planeNumber = number;
      face.opacity = opacity_ / 100.0;
      record().planeFaces.push_back(face);
    }
    planes_.push_back(miller_);
    active_ = number;
    form.Load();
    Redraw();
  }

  void SetOpacity(int value) {
    opacity_ = value;
    if (active_ > 0) ForEachFace([&](TriangleRecord& face) { face.opacity = value / 100.0; });
    Redraw();
  }

  void Remove() {
    std::erase_if(record().planeFaces, [&](const TriangleRecord& face) { return face.planeNumber == active_; });
    for (TriangleRecord& face : record().planeFaces) {
      if (face.planeNumber > active_) --face.planeNumber;
    }
    planes_.erase(planes_.begin() + (active_ - 1));
    active_ = 0;
    form.Load();
    Redraw();
  }

  void ChooseColour() {
    if (active_ <= 0 || record().planeFaces.empty()) {
      ShowMessageBox(this, "No aktive plane selected!");
      return;
    }
    const TriangleRecord* first = FirstFace();
    const Colour start = first && first->colour ? *first->colour : Colour{};
    if (const std::optional<Colour> chosen = AskColour(this, {.start = start})) {
      ForEachFace([&](TriangleRecord& face) { face.colour = *chosen; });
    }
    Redraw();
  }

  void GenerateSurface() {
    if (const TriangleRecord* face = FirstFace()) HideBeyondPlane(record(), *face, againstNormal_ == 1);
    context().Changed();
  }

  void GenerateSupercell() {
    const TriangleRecord* face = FirstFace();
    if (!face) return;
    const Miller indices{face->planeIndices[0], face->planeIndices[1], face->planeIndices[2]};
    CellRecord cell = *record().cell;
    if (const std::optional<CellRange> range =
            RangeForPlaneSupercell(cell.range, indices, face->normal, againstNormal_ == 1)) {
      cell.range = *range;
    } else {
      ShowMessageBox(this, "Supercell /" + MillerText(indices) + "/ not yet supported. Sorry!");
    }
    ShowOverRange(record(), cell.range);
    context().Changed();
  }

  Miller miller_;
  int opacity_ = 50;
  int size_ = 100;
  int active_ = 0;  // 0: none; else the plane's number, which is its place in the list
  int againstNormal_ = 0;
  std::vector<Miller> planes_;
};

}  // namespace

void RegisterPlanesWindow(ToolWindows& windows) {
  windows.Add({.command = Command::Planes, .title = "Planes: ", .when = HasCell, .make = Make<PlanesWindow>});
}

}  // namespace osprey
