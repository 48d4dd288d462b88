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

Ray InRecord(const Ray& inDocument, const Placement& placement) {
  return {inDocument.origin * placement.rotation - placement.shift, inDocument.direction * placement.rotation};
}

using Box = PickIndex::Box;

constexpr double kHuge = std::numeric_limits<double>::infinity();

// Grows the box by a point; a coordinate that is not a number leaves it as it was (such a shape is never met).
void Include(Box& box, const Vector3& point, double reach) {
  for (int axis = 0; axis < 3; ++axis) {
    box.low[axis] = std::min(box.low[axis], point[axis] - std::abs(reach));
    box.high[axis] = std::max(box.high[axis], point[axis] + std::abs(reach));
  }
}

Box BoxOf(const Ball& ball) {
  Box box{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}};
  Include(box, ball.centre, ball.radius);
  return box;
}

// The unit sphere, and the cube of edge 2, reach along each axis by at most the sum of the lengths on it.
Box BoxOf(const Body& body) {
  Box box{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}};
  const Matrix3& m = body.axes;
  const Vector3 reach{std::abs(m[0].x) + std::abs(m[1].x) + std::abs(m[2].x),
                      std::abs(m[0].y) + std::abs(m[1].y) + std::abs(m[2].y),
                      std::abs(m[0].z) + std::abs(m[1].z) + std::abs(m[2].z)};
  Include(box, body.centre - reach, 0);
  Include(box, body.centre + reach, 0);
  return box;
}

Box BoxOf(const Rod& rod) {
  Box box{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}};
  Include(box, rod.axis.from, rod.radius);
  Include(box, rod.axis.to, rod.radius);
  return box;
}

Box BoxOf(const Face& face) {
  Box box{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}};
  for (const Vector3& corner : face.corners) Include(box, corner, 0);
  return box;
}

// Widened by far more than the rounding of the exact tests, so that no shape pokes out of its box. An empty box stays
// empty.
Box Widened(Box box) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(box.low[axis] <= box.high[axis])) continue;
    const double margin = 1e-9 + 1e-7 * (std::abs(box.low[axis]) + std::abs(box.high[axis]));
    box.low[axis] -= margin;
    box.high[axis] += margin;
  }
  return box;
}

Box Union(const Box& a, const Box& b) {
  Box box = a;
  for (int axis = 0; axis < 3; ++axis) {
    box.low[axis] = std::min(box.low[axis], b.low[axis]);
    box.high[axis] = std::max(box.high[axis], b.high[axis]);
  }
  return box;
}

// Whether a shape in the box could come nearer than `nearest`.
bool MayHold(const Ray& ray, const Box& box, double nearest);

// Where the ray enters the box (0 when it starts inside), or kMiss. Not-a-number on the way only widens.
double EnterBox(const Ray& ray, const Box& box) {
  double enter = 0;
  double leave = kHuge;
  for (int axis = 0; axis < 3; ++axis) {
    const double origin = ray.origin[axis];
    const double direction = ray.direction[axis];
    if (direction == 0) {
      if (origin < box.low[axis] || origin > box.high[axis]) return kMiss;
      continue;
    }
    double near = (box.low[axis] - origin) / direction;
    double far = (box.high[axis] - origin) / direction;
    if (near > far) std::swap(near, far);
    if (near > enter) enter = near;
    if (far < leave) leave = far;
  }
  return enter > leave ? kMiss : enter;
}

bool MayHold(const Ray& ray, const Box& box, double nearest) {
  const double enter = EnterBox(ray, box);
  return enter != kMiss && !(enter > nearest);
}

template <class Shape>
PickIndex::Bounds BoundsOf(const std::vector<Shape>& shapes) {
  PickIndex::Bounds bounds;
  constexpr int kRun = PickIndex::kRunLength;
  for (std::size_t first = 0; first < shapes.size(); first += kRun) {
    Box box{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}};
    for (std::size_t n = first; n < std::min(shapes.size(), first + kRun); ++n) {
      if (shapes[n].target.kind != PickTarget::Kind::None) box = Union(box, BoxOf(shapes[n]));
    }
    bounds.runs.push_back(Widened(box));
  }
  for (std::size_t first = 0; first < bounds.runs.size(); first += kRun) {
    Box box = bounds.runs[first];
    for (std::size_t n = first + 1; n < std::min(bounds.runs.size(), first + kRun); ++n)
      box = Union(box, bounds.runs[n]);
    bounds.groups.push_back(box);
  }
  return bounds;
}

// The shapes in order, as Pick tries them, but only in the boxes that the ray enters before the nearest hit so far: a
// shape in a box entered later is farther away, and would not have replaced it.
template <class Shape>
void Search(const Ray& ray, const std::vector<Shape>& shapes, const PickIndex::Bounds& bounds, int record,
            double& nearest, std::optional<Hit>& hit) {
  constexpr std::size_t kRun = PickIndex::kRunLength;
  for (std::size_t group = 0; group < bounds.groups.size(); ++group) {
    if (!MayHold(ray, bounds.groups[group], nearest)) continue;
    for (std::size_t run = group * kRun; run < std::min(bounds.runs.size(), (group + 1) * kRun); ++run) {
      if (!MayHold(ray, bounds.runs[run], nearest)) continue;
      for (std::size_t n = run * kRun; n < std::min(shapes.size(), (run + 1) * kRun); ++n) {
        const Shape& shape = shapes[n];
        if (shape.target.kind == PickTarget::Kind::None) continue;
        if (const double distance = Meet(ray, shape); distance < nearest) {
          nearest = distance;
          hit = Hit{record, shape.target};
        }
      }
    }
  }
}

}  // namespace

PickIndex::PickIndex(Scene&& scene) : camera_{scene.camera} {
  for (RecordScene& record : scene.records) {
    records_.push_back({record.placement, std::move(record.balls), std::move(record.bodies), std::move(record.rods),
                        std::move(record.faces), std::move(record.planes)});
  }
}

std::optional<Hit> PickIndex::Pick(const Pixel& pixel) const {
  if (bounds_.size() != records_.size()) {
    bounds_.clear();
    for (const Shapes& shapes : records_) {
      bounds_.push_back({BoundsOf(shapes.balls), BoundsOf(shapes.bodies), BoundsOf(shapes.rods), BoundsOf(shapes.faces),
                         BoundsOf(shapes.planes)});
    }
  }
  const Ray inDocument = camera_.RayThrough(pixel);
  std::optional<Hit> hit;
  double nearest = kMiss;
  for (int index = 0; index < std::ssize(records_); ++index) {
    const Shapes& shapes = records_[index];
    const ShapeBounds& bounds = bounds_[index];
    const Ray ray = InRecord(inDocument, shapes.placement);
    Search(ray, shapes.balls, bounds.balls, index, nearest, hit);
    Search(ray, shapes.bodies, bounds.bodies, index, nearest, hit);
    Search(ray, shapes.rods, bounds.rods, index, nearest, hit);
    Search(ray, shapes.faces, bounds.faces, index, nearest, hit);
    Search(ray, shapes.planes, bounds.planes, index, nearest, hit);
  }
  return hit;
}

std::optional<Hit> Pick(const Scene& scene, const Pixel& pixel) {
  const Ray inDocument = scene.camera.RayThrough(pixel);
  std::optional<Hit> hit;
  double nearest = kMiss;
  for (int index = 0; index < std::ssize(scene.records); ++index) {
    const RecordScene& record = scene.records[index];
    const Ray ray = InRecord(inDocument, record.placement);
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
