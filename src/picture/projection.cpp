#include "picture/projection.h"

#include <algorithm>

namespace osprey {

Projector::Projector(const Camera& camera, const Placement& placement, bool perspective, double distance)
    : rotation_{camera.rotation},
      centre_{camera.centre},
      placement_{placement},
      perspective_{perspective},
      // A flat molecule lying in the screen has no depth at all, and the factor would divide by zero.
      distance_{distance > 0 ? distance : camera.reach / std::max(camera.scale, 1e-12)} {}

Vector3 Projector::Rotate(const Vector3& position) const { return rotation_ * (placement_.Apply(position) - centre_); }

Vector3 Projector::Scale(const Vector3& turned) const {
  const double factor = Factor(turned.z);
  return {turned.x * factor, turned.y * factor, turned.z};
}

double LargestDepth(const Scene& scene) {
  double largest = 0;
  bool any = false;
  for (const RecordScene& record : scene.records) {
    const Projector plain{scene.camera, record.placement, false, 1};
    for (const Ball& ball : record.balls) {
      const double z = plain.Rotate(ball.centre).z;
      largest = any ? std::max(largest, z) : z;
      any = true;
    }
  }
  return largest;
}

}  // namespace osprey
