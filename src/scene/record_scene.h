// The steps that turn one record into shapes. scene_builder.h puts them together for a document.
#pragma once

#include <optional>
#include <vector>

#include "model/mol_data.h"
#include "scene/scene.h"

namespace osprey {

// What the drawing of a record needs to know about its document and its view.
struct RecordContext {
  const molData& record;
  const PreferenceSet& preferences;
  const SceneOptions& options;
  const Camera& camera;

  bool transparentAtoms = false;
  bool selectionMode = false;
  std::optional<BodyShape> ellipsoids;
  ValueRange colourScale{0, 1};

  struct PickedAtom {
    AtomId id;
    std::optional<Colour> colour;  // without one, the atom's own colour is darkened
  };
  std::vector<PickedAtom> pickedAtoms;
  std::vector<PickTarget> pickedFaces;
};

// With their tracks, arrows and displacement points.
void DrawAtoms(const RecordContext& context, RecordScene& scene);
void DrawSimpleOrbitals(const RecordContext& context, RecordScene& scene);

void DrawBonds(const RecordContext& context, RecordScene& scene);
void DrawMarks(const RecordContext& context, RecordScene& scene);
void DrawCellLines(const RecordContext& context, RecordScene& scene);
// Each bond as an arrow from its first atom to its second.
void DrawArrowList(const RecordContext& context, const std::vector<BondRecord>& arrows, RecordScene& scene);

// Triangles, quads and the orbital surface.
void DrawFaces(const RecordContext& context, RecordScene& scene);
// Lattice planes and the symmetry element.
void DrawPlaneOverlays(const RecordContext& context, RecordScene& scene);
// Isosurfaces, slices and clip planes.
void DrawSurfacePages(const RecordContext& context, RecordScene& scene);

// Names and numbers, then charges and moments.
void DrawAtomLabels(const RecordContext& context, RecordScene& scene);
std::string AtomLabelText(const DisplayState& display, const AtomRecord& atom);
// The energy and temperature lines, and the free texts.
std::vector<ScreenText> ScreenTextsOf(const RecordContext& context);

// Components that would come out nearly black are lifted, so that a dark atom changes too.
Colour Highlighted(const Colour& colour);
Colour Darkened(const Colour& colour);

}  // namespace osprey
