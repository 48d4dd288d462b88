#include <algorithm>

#include "base/text.h"
#include "geometry/measure.h"
#include "scene/lobes.h"
#include "scene/record_scene.h"
#include "scene/sizes.h"

namespace osprey {
namespace {

constexpr double kTransparentAlpha = 0.3;
constexpr double kCoreRadius = 0.1;
constexpr double kGhostCubeHalfEdge = 1.5;  // times the ghost's radius
constexpr double kOpenEllipsoidScale = 3;
constexpr double kArrowRadius = 0.0045;  // in eye units, so that arrows look alike at any zoom
constexpr double kThinArrowRadius = 0.002;

// One atom at one place: a tracked atom has one for each frame.
struct Sighting {
  const AtomRecord& atom;
  int frame;
  Vector3 position;
  PickTarget target;
};

std::optional<Colour> HighlightOf(const RecordContext& context, const AtomRecord& atom) {
  const Colour darkened = Darkened(AtomColour(context.record, atom));
  const OspreyMolecule& document = context.document;
  if (document.selectionMode) return atom.picked ? std::optional{Highlighted(darkened)} : std::nullopt;
  for (std::size_t place = 0; context.options.showSelection && place < document.pickedAtoms.size(); ++place) {
    if (document.pickedAtoms[place] != AtomRef{context.recordIndex, atom.id}) continue;
    return Highlighted(document.pickColourOn[place] ? kPickColours[place] : darkened);
  }
  return std::nullopt;
}

Colour ShownColour(const RecordContext& context, const Sighting& seen) {
  const molData& record = context.record;
  if (seen.atom.colourScaled && seen.frame < record.NumberOfSteps() && record.steps[seen.frame].energy1) {
    const Rgba entry = HueTable()[context.document.ColourScaleIndex(*record.steps[seen.frame].energy1)];
    return Colour::FromBytes(entry[0], entry[1], entry[2]);
  }
  return HighlightOf(context, seen.atom).value_or(AtomColour(record, seen.atom));
}

double AtomAlpha(const RecordContext& context) { return context.document.realAtomSize ? kTransparentAlpha : 1; }

void DrawEllipsoid(const RecordContext& context, const Sighting& seen, const Colour& colour, RecordScene& scene) {
  const std::vector<TensorRecord>& tensors = seen.atom.Extras().tensors;
  const auto axes = tensors.empty() ? Matrix3::Identity() : EllipsoidAxes(tensors.back());
  if (!axes) {
    scene.balls.push_back({seen.position, kCoreRadius, colour, AtomAlpha(context), seen.target});
    return;
  }
  const bool plain = context.document.realAtomSize || seen.atom.IsGhost();
  const RenderQuality style = plain ? RenderQuality::Simple : context.document.renderQuality;
  const BodyShape shape = style == RenderQuality::Normal     ? BodyShape::BandedEllipsoid
                          : style == RenderQuality::Enhanced ? BodyShape::OpenEllipsoid
                                                             : BodyShape::Ellipsoid;
  const double scale = shape == BodyShape::OpenEllipsoid ? kOpenEllipsoidScale : 1;
  scene.bodies.push_back({seen.position, *axes * scale, shape, colour, AtomAlpha(context), seen.target});
}

void DrawBody(const RecordContext& context, const Sighting& seen, RecordScene& scene) {
  const double radius = AtomRadius(context.record, seen.atom);
  if (radius <= 0) return;
  const Colour colour = ShownColour(context, seen);
  if (context.document.realAtomSize) {
    scene.balls.push_back({seen.position, kCoreRadius, AtomColour(context.record, seen.atom), 1, seen.target});
  }
  if (seen.atom.IsGhost() && !context.record.display.showXAtom) {
    scene.bodies.push_back(
        {seen.position, Matrix3::Identity() * (radius * kGhostCubeHalfEdge), BodyShape::WireCube, colour});
  } else if (context.ShowsEllipsoids()) {
    DrawEllipsoid(context, seen, colour, scene);
  } else {
    scene.balls.push_back({seen.position, radius, colour, AtomAlpha(context), seen.target});
  }
}

void AddArrow(const RecordContext& context, const Sighting& seen, const Vector3& vector, const Colour& colour,
              RecordScene& scene, double radius = kArrowRadius) {
  constexpr double kShortest = 4e-7;
  if (vector.Length() <= kShortest) return;
  scene.arrows.push_back(
      {{seen.position, seen.position + vector}, radius / context.camera.scale, colour, AtomAlpha(context)});
}

void DrawForces(const RecordContext& context, const Sighting& seen, RecordScene& scene) {
  const DisplayState& display = context.record.display;
  if (!display.showForces) return;
  const auto add = [&](const Vector3& vector) {
    AddArrow(context, seen, vector * (display.forceScale * display.arrowScale / 1e4), context.preferences.arrowcolor,
             scene);
  };
  if (const auto force = seen.atom.GetForceArrow(seen.frame)) add(*force);
  for (const EfgEntry& gradient : seen.atom.Extras().efg) {
    if (display.forceAxisX) add(gradient.axes[0]);
    if (display.forceAxisY) add(gradient.axes[1]);
    if (display.forceAxisZ) add(gradient.axes[2]);
    if (display.forceMajor) add(gradient.major);
  }
}

bool PassesArrowFilter(const RecordContext& context, const AtomRecord& atom) {
  const ArrowFilter& filter = context.options.arrowFilter;
  switch (filter.atoms) {
    case ArrowFilter::Atoms::Selected: return HighlightOf(context, atom).has_value();
    case ArrowFilter::Atoms::OfElements: return std::ranges::count(filter.elements, atom.element) > 0;
    default: return true;
  }
}

void DrawVibrationArrow(const RecordContext& context, const Sighting& seen, RecordScene& scene) {
  const std::optional<Vector3> vector = ShownVibrationArrow(context, seen.atom);
  if (!vector) return;
  const bool thin = context.record.display.trackAtoms && seen.atom.tracked && vector->Length() < 1;
  AddArrow(context, seen, *vector, context.preferences.arrowcolor, scene, thin ? kThinArrowRadius : kArrowRadius);
}

void DrawMoment(const RecordContext& context, const Sighting& seen, RecordScene& scene) {
  const DisplayState& display = context.record.display;
  if (!display.showMagmoms || !seen.atom.moments.Covers(seen.frame) ||
      !seen.atom.HasFrameFlags(AtomFlag::MomentArrow, seen.frame)) {
    return;
  }
  const Vector3 moment = seen.atom.moments[seen.frame];
  const bool negative = moment[static_cast<int>(context.options.momentAxis)] < 0;
  AddArrow(context, seen, moment * (display.magmomScale * display.arrowScale / 1e4),
           negative ? context.preferences.negsurfacecolor : context.preferences.surfacecolor, scene);
  if (display.showMomentValues) {
    const Vector3 beside = Vector3{1, 0, 1} * context.camera.rotation * scene.placement.rotation;
    scene.labels.push_back({seen.position + beside * AtomRadius(context.record, seen.atom),
                            FormatNumber(context.preferences.c_accur, moment.Length())});
  }
}

void DrawSighting(const RecordContext& context, const Sighting& seen, RecordScene& scene) {
  if (!IsAtomDrawn(context.record, seen.atom, seen.frame)) return;
  DrawBody(context, seen, scene);
  DrawForces(context, seen, scene);
  DrawVibrationArrow(context, seen, scene);
  DrawMoment(context, seen, scene);
}

// Where the atom has been before the frame shown.
void DrawTrack(const RecordContext& context, const AtomRecord& atom, RecordScene& scene) {
  const molData& record = context.record;
  if (record.vibration.shown) {
    const Series<Vector3>& cycle = atom.Extras().animationPositions;
    for (int frame = 0; frame < std::min(record.vibration.frame, cycle.size()); ++frame) {
      DrawSighting(context, {atom, record.Frame(), cycle[frame] + atom.Extras().displacement, {}}, scene);
    }
    return;
  }
  for (int frame = 0; frame < record.Frame(); ++frame) {
    DrawSighting(context, {atom, frame, PositionInFrame(record, atom, frame), {}}, scene);
  }
}

void DrawSamplePoints(const RecordContext& context, const Sighting& seen, RecordScene& scene) {
  if (seen.atom.Extras().samplePoints.empty() || !IsAtomDrawn(context.record, seen.atom, seen.frame)) return;
  std::vector<Ball>& marks = context.record.display.ellipsoidPointsOnly ? scene.dots : scene.balls;
  const double radius = AtomRadius(context.record, seen.atom);
  const Colour colour = ShownColour(context, seen);
  for (const Vector3& point : seen.atom.Extras().samplePoints) marks.push_back({seen.position + point, radius, colour});
}

}  // namespace

Colour Darkened(const Colour& colour) { return {0.4 * colour.red, 0.4 * colour.green, 0.4 * colour.blue}; }

Colour Highlighted(const Colour& colour) {
  const auto lift = [](double channel) { return channel < 0.1 ? 0.6 - channel : channel; };
  return {lift(colour.red), lift(colour.green), lift(colour.blue)};
}

std::optional<Vector3> ShownVibrationArrow(const RecordContext& context, const AtomRecord& atom) {
  const DisplayState& display = context.record.display;
  const std::optional<Vector3>& arrow = atom.Extras().vibrationArrow;
  if (!display.showVibrationArrows || !arrow || !PassesArrowFilter(context, atom)) return std::nullopt;
  const Vector3 vector = *arrow * (display.arrowScale * display.arrowScale / 1e4);
  return vector.Length() < context.options.arrowFilter.threshold ? std::nullopt : std::optional{vector};
}

void DrawAtoms(const RecordContext& context, RecordScene& scene) {
  const molData& record = context.record;
  for (int index = 0; index < record.atoms.size(); ++index) {
    const AtomRecord& atom = record.atoms[index];
    if (record.display.trackAtoms && atom.tracked) DrawTrack(context, atom, scene);
    const PickTarget target{atom.IsGhost() ? PickTarget::Kind::None : PickTarget::Kind::Atom, index};
    const Sighting seen{atom, record.Frame(), ShownPosition(record, atom), target};
    DrawSighting(context, seen, scene);
    DrawSamplePoints(context, seen, scene);
  }
}

void DrawSimpleOrbitals(const RecordContext& context, RecordScene& scene) {
  const molData& record = context.record;
  // The orbital control shows the record's own choice; the scene's switch is for pictures made without it.
  const OrbitalView& view = record.orbitalView;
  const bool chosen = view.shown && view.form == OrbitalView::Form::Simple;
  if (context.options.orbitals != OrbitalDisplay::Simple && !chosen) return;
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.IsShown(record.Frame())) continue;
    for (const OrbitalShape& shape : atom.Extras().orbitals) {
      const std::vector<Lobe> lobes = LobesOf(shape);
      if (!IsLobeType(shape.type)) ++scene.shapelessOrbitals;
      for (const Lobe& lobe : lobes) {
        const Colour colour = lobe.positive ? context.preferences.surfacecolor : context.preferences.negsurfacecolor;
        scene.lobes.push_back({ShownPosition(record, atom) + lobe.offset, Matrix3::Diagonal(lobe.radii),
                               BodyShape::Ellipsoid, colour, record.display.orbitalOpacity});
        scene.positiveLobes.push_back(lobe.positive);
      }
    }
  }
}

}  // namespace osprey
