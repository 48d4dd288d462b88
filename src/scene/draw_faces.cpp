#include <algorithm>

#include "geometry/measure.h"
#include "scene/record_scene.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

constexpr double kNormalArrowRadius = 0.0145;
constexpr Colour kPlaneGrey{0.8, 0.8, 0.8};

template <int kCorners>
Face FaceOf(const FaceRecord<kCorners>& source, const Colour& colour, double alpha, const PickTarget& target) {
  Face face;
  face.corners.assign(source.vertices.begin(), source.vertices.end());
  face.normal = source.normal.Normalized();
  face.colour = colour;
  face.alpha = alpha;
  face.filled = source.drawKind != FaceDrawKind::OutlineOnly;
  face.target = target;
  if (source.drawKind == FaceDrawKind::Filled) return face;
  for (int edge = 0; edge < kCorners; ++edge) {
    if ((source.hiddenEdges >> edge & 1) != 0) continue;
    face.outline.push_back({source.vertices[edge], source.vertices[(edge + 1) % kCorners]});
  }
  if (kCorners == 4 && face.filled) face.outlineColour = colour;
  return face;
}

void AddScaledArrow(const molData& record, const Vector3& from, const Vector3& vector, const Colour& colour,
                    RecordScene& scene) {
  scene.arrows.push_back({{from, from + vector * (record.display.arrowScale / 100)}, kNormalArrowRadius, colour});
}

template <int kCorners>
bool IsPicked(const RecordContext& context, const FaceRecord<kCorners>& face) {
  return std::ranges::any_of(context.document.pickedFaces, [&](const FaceRef& picked) {
    return picked.record == context.recordIndex && std::ranges::equal(picked.corners, face.vertices);
  });
}

template <int kCorners>
void DrawFaceList(const RecordContext& context, const std::vector<FaceRecord<kCorners>>& faces, PickTarget::Kind kind,
                  RecordScene& scene) {
  for (int index = 0; index < std::ssize(faces); ++index) {
    const FaceRecord<kCorners>& face = faces[index];
    const PickTarget target{kind, index};
    Colour colour = face.colour.value_or(context.preferences.surfacecolor);
    if (IsPicked(context, face)) colour = Highlighted(Darkened(colour));
    const double alpha = face.opacity < 0.001 ? context.document.faceOpacity : face.opacity;
    scene.faces.push_back(FaceOf(face, colour, alpha, target));
    if (face.showNormal) {
      AddScaledArrow(context.record, face.GetCentre(), face.normal.Normalized(), context.preferences.arrowcolor, scene);
    }
  }
}

void DrawPlanes(const molData& record, const std::vector<TriangleRecord>& planes, PickTarget::Kind kind,
                RecordScene& scene) {
  for (int index = 0; index < std::ssize(planes); ++index) {
    const TriangleRecord& plane = planes[index];
    const Colour colour = plane.colour.value_or(kPlaneGrey);
    scene.planes.push_back(FaceOf(plane, colour, plane.opacity, {kind, index}));
    if (plane.showNormal) AddScaledArrow(record, plane.GetCentre(), plane.normal.Normalized(), colour, scene);
  }
}

// An atom that has gone, or has no place in the step shown, clips nothing.
std::optional<ClipSphere> ResolvedSphere(const molData& record, const std::optional<AtomClipSphere>& sphere) {
  if (!sphere) return std::nullopt;
  const AtomRecord* atom = record.atoms.Find(sphere->atom);
  if (!atom || !atom->HasPosition(record.Frame())) return std::nullopt;
  return ClipSphere{ShownPosition(record, *atom), sphere->radius};
}

}  // namespace

void DrawFaces(const RecordContext& context, RecordScene& scene) {
  DrawFaceList(context, context.record.triangles, PickTarget::Kind::Triangle, scene);
  DrawFaceList(context, context.record.quads, PickTarget::Kind::Quad, scene);
  // As for the simple orbitals: the orbital control's own choice, or the scene's switch for pictures made without it.
  const OrbitalView& view = context.record.orbitalView;
  const bool chosen = view.shown && view.form == OrbitalView::Form::Surface;
  if (context.options.orbitals != OrbitalDisplay::Surface && !chosen) return;
  for (const TriangleRecord& triangle : context.record.orbitalSurface) {
    const Colour colour = triangle.colour.value_or(context.preferences.surfacecolor);
    scene.faces.push_back(FaceOf(triangle, colour, context.options.faceOpacity, {}));
  }
}

void DrawPlaneOverlays(const RecordContext& context, RecordScene& scene) {
  constexpr double kCentreRadius = 1;
  constexpr Colour kCentreColour{0.9, 0.9, 0.9};
  const molData& record = context.record;
  const SymmetryDisplay& symmetry = record.symmetryDisplay;
  DrawPlanes(record, record.planeFaces, PickTarget::Kind::PlaneFace, scene);
  DrawPlanes(record, symmetry.planes, PickTarget::Kind::None, scene);
  for (const Segment& axis : symmetry.axes) {
    AddScaledArrow(record, axis.from, axis.to - axis.from, context.preferences.arrowcolor, scene);
  }
  for (const Vector3& centre : symmetry.centres) {
    scene.balls.push_back({centre, kCentreRadius, kCentreColour});
  }
}

void DrawSurfacePages(const RecordContext& context, RecordScene& scene) {
  // A copy of a page is cheap, and refreshing it costs nothing unless the record's own is out of date.
  for (SurfacePage page : context.record.surfacePages) {
    const GridFrame frame = FrameOf(context.record, page);
    RefreshPage(page, frame);
    const SurfaceSettings& settings = page.settings;
    scene.clipPlanes.insert(scene.clipPlanes.end(), settings.clipPlanes.begin(), settings.clipPlanes.end());
    std::ranges::copy_if(page.slices, std::back_inserter(scene.slices),
                         [](const auto& slice) { return slice != nullptr; });
    if (!page.mesh) continue;
    scene.surfaces.push_back({page.mesh, BuildPeriodicSurfaces(page.mesh, frame.cell, frame.range,
                                                               ResolvedSphere(context.record, settings.clipSphere)),
                              settings.customColour.value_or(context.preferences.surfacecolor),
                              context.preferences.negsurfacecolor, settings.opacity});
  }
}

}  // namespace osprey
