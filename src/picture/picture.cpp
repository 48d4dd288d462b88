#include "picture/picture.h"

#include <algorithm>
#include <functional>
#include <string>

#include "base/error.h"
#include "picture/builders.h"
#include "picture/subdivide.h"
#include "scene/scene_builder.h"

namespace osprey {
namespace {

constexpr double kKeyRadius = 0.5;  // of the largest entry, in angstrom
constexpr double kAnnotationSize = 1.8;
constexpr double kAnnotationDepth = 900;

// A builder that fails is reported and keeps what it made; the picture goes on with the next one.
void Build(const std::function<void()>& build) {
  try {
    build();
  } catch (const Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    ShowMessage(std::string{"Error: "} + error.what());
  }
}

// Annotations are kept as fractions of the view from its top left corner; the picture's frame stands for the view.
void AddAnnotations(const Scene& scene, VectorPicture& picture) {
  PrimitiveGroup group;
  const double width = picture.FrameMaxX() - picture.FrameMinX();
  const double height = picture.FrameMaxY() - picture.FrameMinY();
  for (const ScreenText& text : scene.texts) {
    if (text.text.empty()) continue;
    const double x = picture.FrameMinX() + text.x * width;
    const double y = picture.FrameMaxY() - text.y * height;
    group.items.push_back(MakeLabel({x, y, kAnnotationSize, text.text, text.colour}, kAnnotationDepth));
  }
  picture.groups.push_back(std::move(group));
}

void AddLegends(const Scene& scene, VectorPicture& picture) {
  if (scene.cornerAxes) {
    picture.axes = scene.cornerAxes->arms;
    if (scene.cornerAxes->letters.size() == 3) picture.axisLetters = scene.cornerAxes->letters;
  }
  for (const AtomKey::Entry& entry : scene.key.entries) {
    picture.key.push_back({entry.symbol, entry.colour, kKeyRadius * entry.size});
  }
  for (const ColourBar& bar : scene.colourBars) {
    if (bar.table != nullptr) picture.legends.push_back({*bar.table, bar.lowText, bar.highText});
  }
}

// The atoms set the extent; surfaces, slices, faces and lines that reach beyond them widen it, so that the axes, the key
// and the legends stand beside everything that is drawn.
void WidenByShapes(VectorPicture& picture) {
  for (const PrimitiveGroup& group : picture.groups) {
    for (const Primitive& item : group.items) {
      if (item.kind == PrimitiveKind::Label) continue;
      picture.WidenExtent(item.box.min.x, item.box.min.y, 0);
      picture.WidenExtent(item.box.max.x, item.box.max.y, 0);
    }
  }
}

}  // namespace

Scene BuildPrintScene(OspreyMolecule& document, const PreferenceSet& preferences, const SceneOptions& options,
                      const ViewSize& size) {
  // The scene refreshes copies of the pages, so only the settings change here, and only while it is built.
  std::vector<SurfaceSettings> kept;
  for (molData& record : document.records) {
    for (SurfacePage& page : record.surfacePages) {
      kept.push_back(page.settings);
      for (SliceSettings& slice : page.settings.slices) slice.highQuality = true;
    }
  }
  const auto restore = [&] {
    auto next = kept.begin();
    for (molData& record : document.records) {
      for (SurfacePage& page : record.surfacePages) page.settings = *next++;
    }
  };
  try {
    Scene scene = BuildScene(document, preferences, options, size);
    restore();
    return scene;
  } catch (...) {
    restore();
    throw;
  }
}

VectorPicture BuildPicture(const Scene& scene, const molData& record, const PrintOptions& options,
                           const Progress& progress) {
  VectorPicture picture{.options = options};
  picture.fontColour = scene.fontColour;
  picture.lineColour = record.display.bondColour;
  if (!scene.records.empty() && !scene.records.front().surfaces.empty()) {
    picture.surfaceColour = scene.records.front().surfaces.front().positiveColour;
    picture.negativeSurfaceColour = scene.records.front().surfaces.front().negativeColour;
  }
  const double depth = LargestDepth(scene);
  int atomNumber = 0;
  const int stages = static_cast<int>(scene.records.size());
  for (int n = 0; n < stages; ++n) {
    const RecordScene& shapes = scene.records[n];
    const Projector projector{scene.camera, shapes.placement, options.perspective, depth};
    const BuildStep step{picture, shapes, projector};
    Build([&] { AddAtomSpheres(step, atomNumber); });
    for (const auto add : {AddTubes, AddArrows, AddLabels, AddLobes, AddSurfaces, AddSlices, AddFaces}) {
      Build([&] { add(step); });
    }
    ReportProgress(progress, 0.5 * (n + 1) / stages);
  }
  WidenByShapes(picture);
  AddAnnotations(scene, picture);
  AddLegends(scene, picture);
  if (std::ranges::any_of(scene.records, [](const RecordScene& shapes) { return shapes.shapelessOrbitals > 0; }))
    ShowMessage("OHOH! No Orbital of this type can be printed!");
  SubdivideOverlaps(picture, [&](double done) { return !progress || progress(0.5 + 0.45 * done); });
  ReportProgress(progress, 0.95);
  CollectPrimitives(picture);
  ReportProgress(progress, 1);
  return picture;
}

void SetElementColours(VectorPicture& picture, const ElementTable& elements) {
  picture.elementColours.clear();
  for (int element = 0; element < kElementCount; ++element)
    picture.elementColours.push_back({std::string{ElementSymbol(element)}, elements[element].colour});
}

}  // namespace osprey
