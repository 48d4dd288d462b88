#include "picture_support.h"

#include <cstdlib>

#include "base/process.h"
#include "scene/scene_builder.h"
#include "support/documents.h"
#include "volume/colour_scale.h"

namespace osprey {
namespace {

constexpr ViewSize kSize{800, 600};

void AddFaces(RecordScene& shapes) {
  const Colour blue{0.2, 0.3, 0.9};
  shapes.faces.push_back({{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0.5}}, {0, 0, 1}, blue});
  shapes.faces.push_back({{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {0, 0, 1}, {0.9, 0.8, 0.1}});
  Face outline{{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, {0, 0, 1}, blue, 1, false};
  outline.outline = {{{0, 0, 1}, {1, 0, 1}}, {{1, 0, 1}, {1, 1, 1}}};
  outline.outlineColour = {0, 0, 0};
  shapes.faces.push_back(outline);
  shapes.planes.push_back({{{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}, {0, 1, 0}, {0.5, 0.9, 0.5}, 0.5});
}

void AddSurface(RecordScene& shapes) {
  auto mesh = std::make_shared<IsoSurfaceMesh>();
  mesh->vertices = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2.5}};
  mesh->triangles.positive = {{0, 1, 2}};
  mesh->triangles.negative = {{0, 2, 3}};
  auto triangles = std::make_shared<LobeTriangles>(mesh->triangles);
  shapes.surfaces.push_back({mesh, {{{0, 0, 0}, triangles}, {{0.5, 0, 0}, triangles}}, {1, 0, 0}, {0, 1, 0}});
}

void AddSlice(RecordScene& shapes) {
  auto slice = std::make_shared<SliceImage>();
  slice->polygon = {{{-2, -2, 0.2}, 0, 0}, {{2, -2, 0.2}, 1, 0}, {{2.5, 0, 0.2}, 1, 0.5},
                    {{2, 2, 0.2}, 1, 1},   {{-2, 2, 0.2}, 0, 1}};
  slice->sampleCount = 8;
  for (int n = 0; n < 64; ++n) slice->pixels.push_back(HueRamp(n / 63.0));
  slice->pixels[9] = {0, 0, 0, 255};  // black cells are left out
  slice->contours = {{{{-1, 0, 0.2}, {1, 0, 0.2}}, {0, 0, 255, 255}}, {{{0, -1, 0.2}, {0, 1, 0.2}}, {255, 0, 0, 255}}};
  shapes.slices.push_back(slice);
}

void AddLobes(RecordScene& shapes, const PreferenceSet& preferences) {
  shapes.lobes.push_back({{0, 0, 1.5}, Matrix3::Diagonal({0.4, 0.4, 0.4}), BodyShape::Ellipsoid,
                          preferences.surfacecolor});
  shapes.lobes.push_back({{0, 0, -1.5}, Matrix3::Diagonal({0.4, 0.4, 0.4}), BodyShape::Ellipsoid,
                          preferences.negsurfacecolor});
  shapes.lobes.push_back({{0, 0, 0}, Matrix3::Diagonal({0.56, 0.56, 0.2}), BodyShape::Ellipsoid,
                          preferences.negsurfacecolor});
  shapes.positiveLobes = {true, false, false};
}

}  // namespace

Scene RichScene(OspreyMolecule& document, const PreferenceSet& preferences) {
  molData& record = document.Current();
  record.display.showSymbols = record.display.showNumbers = true;
  record.atoms[0].label = "O(1)\\%d";
  record.atoms[1].label = "C)";
  Scene scene = BuildScene(document, preferences, SceneOptions{}, kSize);
  RecordScene& shapes = scene.records.at(0);
  shapes.labels.push_back({{0, 0, 0}, "1.234A (%)"});
  shapes.rods.push_back({{{-3, -3, -3}, {3, -3, -3}}, 0.03, {0, 0, 0}});  // a cell edge
  shapes.arrows.push_back({{{0, 0, 0}, {0, 1.5, 0.5}}, 0.05, {1, 0, 0}});
  AddFaces(shapes);
  AddSurface(shapes);
  AddSlice(shapes);
  AddLobes(shapes, preferences);
  scene.texts = {{0.1, 0.1, "Step 3 (E = -1.5) \\ 100%", {1, 1, 1}}};
  scene.key.entries = {{"O", {1, 0, 0}, 1}, {"C(", {0.4, 0.4, 0.4}, 0.8}};
  scene.cornerAxes = Axes{Matrix3::Identity(), 0.1, "xyz", {1, 1, 1}};
  scene.colourBars = {{&HueTable(), "-0.5 (low)", "2.5\\"}};
  return scene;
}

std::optional<ToolRun> RunTool(const std::vector<std::string>& arguments, const std::string& input) {
  if (std::system(("command -v " + arguments.at(0) + " > /dev/null 2>&1").c_str()) != 0) return std::nullopt;
  const ProcessResult result = RunProcess({.arguments = arguments, .input = input});
  return ToolRun{result.status, result.output, result.errors};
}

std::string PrintText(const Scene& scene, const molData& record, PrintOptions options) {
  VectorPicture picture = BuildPicture(scene, record, options, {});
  SetElementColours(picture, record.elements);
  return WritePicture(picture, options.quality, "view.fig");
}

}  // namespace osprey
