#include "scene/scene_builder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/error.h"
#include "base/text.h"
#include "geometry/species.h"
#include "scene/record_scene.h"

namespace osprey {
namespace {

bool HasValueColouredAtoms(const OspreyMolecule& document) {
  return std::ranges::any_of(document.records, [](const molData& record) {
    return std::any_of(record.atoms.begin(), record.atoms.end(),
                       [](const AtomRecord& atom) { return atom.colourScaled; });
  });
}

bool HasAnythingToDraw(const molData& record) {
  return !record.atoms.empty() || record.cell || !record.surfacePages.empty();
}

// Of unit length: along the cell's edges for a crystal.
Axes AxesOf(const OspreyMolecule& document, const molData& record) {
  Axes axes{Matrix3::Identity(), 0, "xyz", record.display.bondColour, !record.display.fineSpheres};
  if (record.cell && record.Is(Kind::Crystal)) {
    for (int axis = 0; axis < 3; ++axis) axes.arms[axis] = record.cell->Vectors()[axis].Normalized();
    axes.letters = "abc";
  }
  axes.arms = axes.arms * document.coordSystem;
  return axes;
}

Axes CornerAxes(const OspreyMolecule& document, const Camera& camera) {
  const molData& record = document.Current();
  const double length = record.display.coordSystemSize / 40;
  Axes axes = AxesOf(document, record);
  axes.arms = axes.arms * (camera.rotation * PlacementOf(record.view).rotation).Transposed() * length;
  axes.radius = length / 45;
  return axes;
}

Axes OriginAxes(const RecordContext& context, const Colour& colour) {
  const double length = 0.1 * context.record.display.coordSystemSize / context.camera.scale;
  Axes axes = AxesOf(context.document, context.record);
  axes.arms = axes.arms * length;
  axes.radius = length / 200;
  axes.colour = colour;
  return axes;
}

AtomKey DrawAtomKey(const OspreyMolecule& document) {
  const ElementTable& table = document.Current().elements;
  AtomKey key{{}, document.atomKeyPosition, document.realAtomSize ? 0.3 : 1};
  const std::vector<int> elements = KeyElements(document);
  double largest = 0;
  for (int n = 0; n < std::ssize(elements); ++n) {
    if (!document.IsSpeciesShown(n)) continue;
    const ElementData& data = table[elements[n]];
    key.entries.push_back({std::string{ElementSymbol(elements[n])}, data.colour, data.radius});
    largest = std::max(largest, data.radius);
  }
  for (AtomKey::Entry& entry : key.entries) entry.size = largest > 0 ? entry.size / largest : 0;
  return key;
}

// Three decimals, or three digits where those would show too few.
std::string LegendText(double value, const Interval& range) {
  return Sprintf(range.Length() > 0 && range.Length() < 0.1 ? "%.3g" : "%.3f", value);
}

// A contour plot has no bar: its lines take their colours from their rank, not from their value.
void AddColourBars(const OspreyMolecule& document, Scene& scene) {
  if (HasValueColouredAtoms(document)) {
    scene.colourBars.push_back(
        {&HueTable(), Sprintf("%f", document.colourScaleMin), Sprintf("%f", document.colourScaleMax)});
  }
  for (const auto& slice : scene.records[document.currentRecord].slices) {
    if (slice->request.settings.contourPlot) continue;
    const Interval& range = slice->legendRange;
    const ColourBar bar{&SelectedTable(slice->request.colourScale), LegendText(range.min, range),
                        LegendText(range.max, range)};
    if (std::ranges::count(scene.colourBars, bar) == 0) scene.colourBars.push_back(bar);
  }
}

RecordScene PickableShapes(const RecordContext& context) {
  RecordScene scene;
  scene.placement = PlacementOf(context.record.view);
  DrawAtoms(context, scene);
  DrawBonds(context, scene);
  DrawFaces(context, scene);
  DrawPlaneOverlays(context, scene);
  return scene;
}

RecordScene DrawRecordScene(const RecordContext& context, const Colour& fontColour) {
  const DisplayState& display = context.record.display;
  RecordScene scene = PickableShapes(context);
  scene.wireframe = !display.solidFaces;
  scene.fine = display.fineSpheres;
  DrawCellLines(context, scene);
  DrawArrowList(context, scene);
  DrawMarks(context, scene);
  DrawAtomLabels(context, scene);
  DrawSimpleOrbitals(context, scene);
  DrawSurfacePages(context, scene);
  if (display.showCoordSystem && display.coordSysInZero && display.fineSpheres) {
    scene.originAxes = OriginAxes(context, fontColour);
  }
  return scene;
}

Scene BlankScene(const PreferenceSet& preferences, const SceneOptions& options, const Camera& camera) {
  Scene scene;
  scene.camera = camera;
  scene.background = options.background;
  scene.fontColour = preferences.GetFontColour(options.background);
  return scene;
}

// The shapes of a large structure are a ball and a label an atom and two rods a bond, and need not fit beside it.
std::string NeedsMoreMemoryToDraw(const OspreyMolecule& document) {
  double atoms = 0, bonds = 0;
  for (const molData& record : document.records) {
    atoms += static_cast<double>(record.atoms.size());
    bonds += static_cast<double>(record.CurrentStep().bonds.size());
  }
  const double bytes = atoms * (sizeof(Ball) + sizeof(Label)) + bonds * 2 * sizeof(Rod);
  return Sprintf(
      "Drawing %.0f atoms and %.0f bonds needs more memory than there is: their shapes alone take some "
      "%.1f GB.",
      atoms, bonds, bytes / 1e9);
}

Scene WithNotice(Scene scene, const std::string& text) {
  scene.texts.push_back({0.5, 0.5, text, scene.fontColour, true});
  return scene;
}

}  // namespace

Camera CameraOf(const OspreyMolecule& document, const ViewSize& size) {
  const molData& record = document.Current();
  const bool leaveRoom = record.display.showCoordSystem || record.display.showKey || HasValueColouredAtoms(document);
  return MakeCamera(record.view, document.TotalExtent(), size, leaveRoom);
}

Scene BuildScene(const OspreyMolecule& document, const PreferenceSet& preferences, const SceneOptions& options,
                 const ViewSize& size) {
  Scene scene = BlankScene(preferences, options, CameraOf(document, size));
  if (std::ranges::none_of(document.records, HasAnythingToDraw)) return WithNotice(scene, "No molecule data to draw!");
  if (options.stereo) scene.stereo = options.stereoMode;

  try {
    for (int index = 0; index < std::ssize(document.records); ++index) {
      const RecordContext context{document, index, document.records[index], preferences, options, scene.camera};
      scene.records.push_back(DrawRecordScene(context, scene.fontColour));
      if (index == document.currentRecord) AddValueTexts(context, scene.texts);
      AddTextLabels(context, scene.texts);
    }
  } catch (const std::bad_alloc&) {
    throw Error{NeedsMoreMemoryToDraw(document)};
  }
  const molData& current = document.Current();
  if (current.display.showCoordSystem && !current.atoms.empty()) scene.cornerAxes = CornerAxes(document, scene.camera);
  if (current.display.showKey) scene.key = DrawAtomKey(document);
  AddColourBars(document, scene);
  if (document.coordSystemMoving) {
    ScreenText& hint = scene.texts.emplace_back(ScreenText{.x = 0.01, .y = 0.04, .colour = {1, 0, 0}, .wrapped = true});
    hint.text = "After finishing moving please select MERGE COORD.Sys. in the ACTION menu!";
  }
  return scene;
}

Scene BuildEmptyScene(const PreferenceSet& preferences, const SceneOptions& options, const ViewSize& size) {
  return WithNotice(BlankScene(preferences, options, MakeCamera({}, {}, size, false)), "No molecule loaded.");
}

std::optional<Hit> PickAt(const OspreyMolecule& document, const PreferenceSet& preferences, const ViewSize& size,
                          const Pixel& pixel) {
  const SceneOptions options;
  Scene scene = BlankScene(preferences, options, CameraOf(document, size));
  for (int index = 0; index < std::ssize(document.records); ++index) {
    scene.records.push_back(
        PickableShapes({document, index, document.records[index], preferences, options, scene.camera}));
  }
  return Pick(scene, pixel);
}

std::vector<int> KeyElements(const OspreyMolecule& document) {
  std::vector<Species> species;
  for (const molData& record : document.records) species = CollectSpecies(record, std::move(species));
  std::vector<int> elements;
  std::ranges::transform(species, std::back_inserter(elements), &Species::element);
  return elements;
}

}  // namespace osprey
