#include "scene/picking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace osprey {
namespace {

// Each of these gives the distance along the ray, or this.
constexpr double kMiss = std::numeric_limits<double>::infinity();

// Where origin + t * direction enters the sphere round zero. `direction` may have any length.
double EnterSphere(const Vector3& origin, const Vector3& direction, double radius) {
  const double squared = direction.SquaredLength();
  const double nearest = -origin.Dot(direction) / squared;
  const double inside = radius * radius - (origin + direction * nearest).SquaredLength();
  if (!(inside >= 0)) return kMiss;
  const double distance = nearest - std::sqrt(inside / squared);
  return distance >= 0 ? distance : kMiss;
}

double Meet(const Ray& ray, const Ball& ball) {
  return EnterSphere(ray.origin - ball.centre, ray.direction, ball.radius);
}

double Meet(const Ray& ray, const Body& body) {
  const std::optional<Matrix3> toUnit = Invert3x3(body.axes);
  return toUnit ? EnterSphere((ray.origin - body.centre) * *toUnit, ray.direction * *toUnit, 1) : kMiss;
}

double Meet(const Ray& ray, const Rod& rod) {
  const Vector3 axis = rod.axis.to - rod.axis.from;
  const auto share = [&](const Vector3& v) { return v.Dot(axis) / axis.SquaredLength(); };
  const Vector3 origin = ray.origin - rod.axis.from;
  const double distance =
      EnterSphere(origin - axis * share(origin), ray.direction - axis * share(ray.direction), rod.radius);
  if (distance == kMiss) return kMiss;
  const double along = share(origin + ray.direction * distance);
  return along >= 0 && along <= 1 ? distance : kMiss;
}

double MeetTriangle(const Ray& ray, const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 normal = (b - a).Cross(c - a);
  const double distance = (a - ray.origin).Dot(normal) / ray.direction.Dot(normal);
  const Vector3 point = ray.origin + ray.direction * distance;
  const auto within = [&](const Vector3& from, const Vector3& to) {
    return (to - from).Cross(point - from).Dot(normal) >= 0;
  };
  return distance >= 0 && within(a, b) && within(b, c) && within(c, a) ? distance : kMiss;
}

double Meet(const Ray& ray, const Face& face) {
  double distance = kMiss;
  for (std::size_t n = 2; n < face.corners.size(); ++n) {
    distance = std::min(distance, MeetTriangle(ray, face.corners[0], face.corners[n - 1], face.corners[n]));
  }
  return distance;
}

}  // namespace

std::optional<Hit> Pick(const Scene& scene, const Pixel& pixel) {
  const Ray inDocument = scene.camera.RayThrough(pixel);
  std::optional<Hit> hit;
  double nearest = kMiss;
  for (int index = 0; index < std::ssize(scene.records); ++index) {
    const RecordScene& record = scene.records[index];
    const Ray ray{inDocument.origin * record.placement.rotation - record.placement.shift,
                  inDocument.direction * record.placement.rotation};
    const auto search = [&](const auto& shapes) {
      for (const auto& shape : shapes) {
        if (shape.target.kind == PickTarget::Kind::None) continue;
        if (const double distance = Meet(ray, shape); distance < nearest) {
          nearest = distance;
          hit = Hit{index, shape.target};
        }
      }
    };
    search(record.balls);
    search(record.bodies);
    search(record.rods);
    search(record.faces);
    search(record.planes);
  }
  return hit;
}

}  // namespace osprey
