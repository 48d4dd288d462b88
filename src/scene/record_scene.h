// The steps that turn one record into shapes. scene_builder.h puts them together for a document.
#pragma once

#include <string>
#include <vector>

#include "document/osprey_molecule.h"
#include "scene/scene.h"

namespace osprey {

struct RecordContext {
  const OspreyMolecule& document;
  int recordIndex;
  const molData& record;
  const PreferenceSet& preferences;
  const SceneOptions& options;
  const Camera& camera;

  bool ShowsEllipsoids() const { return document.renderQuality != RenderQuality::Default; }
};

// With their tracks, arrows and displacement points.
void DrawAtoms(const RecordContext& context, RecordScene& scene);
// Scaled as it is drawn; nothing when it is switched off or filtered out.
std::optional<Vector3> ShownVibrationArrow(const RecordContext& context, const AtomRecord& atom);
void DrawSimpleOrbitals(const RecordContext& context, RecordScene& scene);

void DrawBonds(const RecordContext& context, RecordScene& scene);
void DrawMarks(const RecordContext& context, RecordScene& scene);
void DrawCellLines(const RecordContext& context, RecordScene& scene);
// The document's guide lines.
void DrawArrowList(const RecordContext& context, RecordScene& scene);

// Triangles, quads and the orbital surface.
void DrawFaces(const RecordContext& context, RecordScene& scene);
// Lattice planes and the symmetry element.
void DrawPlaneOverlays(const RecordContext& context, RecordScene& scene);
// Isosurfaces, slices and clip planes.
void DrawSurfacePages(const RecordContext& context, RecordScene& scene);

// Names and numbers, then charges and moments.
void DrawAtomLabels(const RecordContext& context, RecordScene& scene);
std::string AtomLabelText(const DisplayState& display, const AtomRecord& atom);
// The energy and temperature lines.
void AddValueTexts(const RecordContext& context, std::vector<ScreenText>& texts);
// Free texts, in which "%s", "%T" and "%e" stand for the step's number, temperature and energy.
void AddTextLabels(const RecordContext& context, std::vector<ScreenText>& texts);

// Components that would come out nearly black are lifted, so that a dark atom changes too.
Colour Highlighted(const Colour& colour);
Colour Darkened(const Colour& colour);

}  // namespace osprey
