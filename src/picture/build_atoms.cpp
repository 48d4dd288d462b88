// Atom spheres, bond and line tubes, arrows and labels.
#include <cmath>

#include "base/constants.h"
#include "picture/builders.h"
#include "scene/sizes.h"

namespace osprey {
namespace {

constexpr double kFacingMargin = 90.01;  // degrees
constexpr double kReducedRadius = 0.3;
constexpr double kReducedBondRadius = 0.07;

// Its normal points into the sphere for this corner order.
Vector3 InwardNormal(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
  const Vector3 normal = (c0 - c1).Cross(c0 - c2);
  return normal.SquaredLength() > 0 ? normal.Normalized() : normal;
}

// Two unit vectors perpendicular to the tube: the in-screen perpendicular first, then the third axis.
std::pair<Vector3, Vector3> RingAxes(const Vector3& along) {
  const Vector3 axis = along.Normalized();
  const double planar = std::hypot(along.x, along.y);
  const Vector3 side = planar > 0 ? Vector3{-along.y / planar, along.x / planar, 0} : Vector3{-1, 0, 0};
  return {side, axis.Cross(side)};
}

double MeanBallRadius(const RecordScene& record) {
  double sum = 0;
  int count = 0;
  for (const Ball& ball : record.balls) {
    if (ball.radius > 0) sum += ball.radius, ++count;
  }
  return count > 0 ? sum / count : kReducedRadius;
}

}  // namespace

void AddSpherePieces(const Vector3& centre, double radius, int number, int segments, PrimitiveGroup& group) {
  const int polar = 12 * segments;
  const int azimuthal = 8 * segments;
  const double dt = kPi / polar;
  const double dp = kPi / azimuthal;
  const auto point = [&](double t, double p) {
    return centre + Vector3{radius * std::sin(t) * std::cos(p), radius * std::cos(t), radius * std::sin(t) * std::sin(p)};
  };
  for (int i = 0; i < polar; ++i) {
    for (int j = 0; j < azimuthal; ++j) {
      const double t0 = i * dt, t1 = (i + 1) * dt, p0 = j * dp, p1 = (j + 1) * dp;
      QuadShape shape{{point(t0, p0), point(t1, p0), point(t1, p1), point(t0, p1)}};
      shape.normal = InwardNormal(shape.corners[0], shape.corners[1], shape.corners[2]);
      // At the poles two corners coincide; the other diagonal gives the normal there.
      if (shape.normal.SquaredLength() == 0)
        shape.normal = InwardNormal(shape.corners[0], shape.corners[2], shape.corners[3]);
      if (AngleDegrees(kViewing, shape.normal) >= kFacingMargin) continue;
      shape.lightAngle = AngleDegrees(kSphereLight, shape.normal);
      group.items.push_back(MakeQuad(std::move(shape), PrimitiveKind::SpherePiece, number));
    }
  }
}

void AddTubePieces(Vector3 a, Vector3 b, double width, int number, int segments, bool capped, PrimitiveGroup& group) {
  if (a.z > b.z) std::swap(a, b);
  group.kind = PrimitiveGroup::Kind::Tube;
  group.axis = {a, b};
  group.width = width;
  const Vector3 along = b - a;
  if (along.SquaredLength() == 0) return;
  const auto [side, up] = RingAxes(along);
  const int steps = 6 * segments;
  const double da = 2 * kPi / steps;
  const auto ring = [&](const Vector3& at, int k) {
    const double angle = -kPi + k * da;
    return at + side * (width * std::cos(angle)) + up * (width * std::sin(angle));
  };
  const auto cap = [&](const Vector3& at, PrimitiveKind kind) {
    for (int k = 0; k < steps && capped; ++k) {
      TriangleShape shape{{at, ring(at, k), ring(at, k + 1)}};
      shape.normal = InwardNormal(shape.corners[0], shape.corners[1], shape.corners[2]);
      shape.lightAngle = AngleDegrees(kSphereLight, shape.normal);
      group.items.push_back(MakeTriangle(std::move(shape), kind, number));
    }
  };
  cap(a, PrimitiveKind::TubeEndFirst);
  for (int k = 0; k < steps; ++k) {
    for (int j = 0; j < segments; ++j) {
      const Vector3 p0 = a + along * (static_cast<double>(j) / segments);
      const Vector3 p1 = a + along * (static_cast<double>(j + 1) / segments);
      QuadShape shape{{ring(p0, k), ring(p1, k), ring(p1, k + 1), ring(p0, k + 1)}};
      const Vector3 outward = (shape.corners[0] + shape.corners[3] - p0 * 2).Normalized();
      if (AngleDegrees(kViewing, outward) <= kFacingMargin) continue;
      shape.normal = -outward;
      shape.lightAngle = 180 - AngleDegrees(kSphereLight, outward);
      const bool first = j < segments / 2;
      group.items.push_back(
          MakeQuad(std::move(shape), first ? PrimitiveKind::TubeSideFirst : PrimitiveKind::TubeSideSecond, number));
    }
  }
  cap(b, PrimitiveKind::TubeEndSecond);
}

void AddAtomSpheres(const BuildStep& step, int& atomNumber) {
  VectorPicture& picture = step.picture;
  for (const Ball& ball : step.record.balls) {
    if (ball.radius <= 0) continue;
    const Vector3 centre = step.projector.Project(ball.centre);
    picture.perspectiveFactor = step.projector.Factor(centre.z);
    const double radius = (picture.options.reducedRadii ? kReducedRadius : ball.radius) * picture.perspectiveFactor;
    const int number = ++atomNumber;
    picture.colourDefinitions.push_back(ColourDefinition("A", number, "c", ball.colour));
    picture.WidenExtent(centre.x, centre.y, radius);
    PrimitiveGroup group{.kind = PrimitiveGroup::Kind::Atom, .centre = centre, .radius = radius};
    AddSpherePieces(centre, radius, number, picture.options.Segments(), group);
    picture.groups.push_back(std::move(group));
  }
}

void AddTubes(const BuildStep& step) {
  VectorPicture& picture = step.picture;
  for (const Rod& rod : step.record.rods) {
    const Vector3 a = step.projector.Project(rod.axis.from);
    const Vector3 b = step.projector.Project(rod.axis.to);
    // Reduced radii give every bond one width, times its own thickness; marks and cell edges keep the view's.
    const bool bond = rod.bondThickness > 0;
    const double width = picture.options.reducedRadii && bond ? kReducedBondRadius * rod.bondThickness : rod.radius;
    picture.perspectiveFactor = step.projector.Factor(std::max(a.z, b.z));
    const int number = picture.bondColourCount++;
    picture.colourDefinitions.push_back(ColourDefinition("B", number, "c1", rod.colour));
    picture.colourDefinitions.push_back(ColourDefinition("B", number, "c2", rod.colour));
    PrimitiveGroup group;
    AddTubePieces(a, b, width * picture.perspectiveFactor, number, picture.options.Segments(), rod.capped, group);
    picture.groups.push_back(std::move(group));
  }
}

// A shaft tube and a cone as the head.
void AddArrows(const BuildStep& step) {
  VectorPicture& picture = step.picture;
  const int segments = picture.options.Segments();
  for (const Arrow& arrow : step.record.arrows) {
    const Vector3 from = step.projector.Project(arrow.shaft.from);
    const Vector3 to = step.projector.Project(arrow.shaft.to);
    const Vector3 tip = to + (to - from) * Arrow::kHeadLength;
    const int number = picture.bondColourCount++;
    picture.colourDefinitions.push_back(ColourDefinition("B", number, "c1", arrow.colour));
    picture.colourDefinitions.push_back(ColourDefinition("B", number, "c2", arrow.colour));
    PrimitiveGroup group;
    const double factor = step.projector.Factor(to.z);
    AddTubePieces(from, to, arrow.radius * factor, number, segments, true, group);
    group.kind = PrimitiveGroup::Kind::Arrow;  // its head would go as a tube's end where it leaves a ball
    if ((to - from).SquaredLength() > 0) {
      const auto [side, up] = RingAxes(to - from);
      const double head = arrow.radius * Arrow::kHeadRadius * factor;
      const int steps = 6 * segments;
      for (int k = 0; k < steps; ++k) {
        const double a0 = 2 * kPi * k / steps, a1 = 2 * kPi * (k + 1) / steps;
        TriangleShape shape{{tip, to + (side * std::cos(a0) + up * std::sin(a0)) * head,
                             to + (side * std::cos(a1) + up * std::sin(a1)) * head}};
        shape.normal = InwardNormal(shape.corners[0], shape.corners[1], shape.corners[2]);
        shape.lightAngle = AngleDegrees(kSphereLight, shape.normal);
        group.items.push_back(MakeTriangle(std::move(shape), PrimitiveKind::TubeEndSecond, number));
      }
    }
    picture.groups.push_back(std::move(group));
  }
}

// The label of an atom is as large as its ball, and others as the record's balls on average; each lies just in front
// of the point it names. An angle's unit, a prime in the view, is printed as an "o", the degree sign of the page.
void AddLabels(const BuildStep& step) {
  VectorPicture& picture = step.picture;
  const double meanRadius = MeanBallRadius(step.record);
  PrimitiveGroup group;
  for (const Label& label : step.record.labels) {
    if (label.text.empty()) continue;
    std::string text = label.text;
    if (label.degrees && text.ends_with('\'')) text.back() = 'o';
    const double radius = picture.options.reducedRadii ? kReducedRadius
                          : label.atomRadius > 0       ? label.atomRadius
                                                       : meanRadius;
    const Vector3 at = step.projector.Project(label.position);
    const double factor = step.projector.Factor(at.z);
    const double size = 100 * radius * factor / 48;
    const double depth = label.onTop ? 900 : at.z + radius * factor + 0.01;
    group.items.push_back(MakeLabel({at.x - size / 3, at.y, size, std::move(text)}, depth));
  }
  picture.groups.push_back(std::move(group));
}

}  // namespace osprey
