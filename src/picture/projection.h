// From a record's coordinates to picture coordinates: the view's rotation about its centre, in angstrom, and, with
// "Perspective", a scale about the centre that grows towards the viewer.
#pragma once

#include "scene/scene.h"

namespace osprey {

class Projector {
 public:
  // `distance`: the perspective's reference depth; the view radius stands in when it is not positive.
  Projector(const Camera& camera, const Placement& placement, bool perspective, double distance);

  // Turned with the view, unscaled.
  Vector3 Rotate(const Vector3& position) const;
  Vector3 Turn(const Vector3& direction) const { return rotation_ * direction; }
  // x and y scaled by Factor(z); the depth stays.
  Vector3 Project(const Vector3& position) const { return Scale(Rotate(position)); }
  Vector3 Scale(const Vector3& turned) const;
  double Factor(double z) const { return perspective_ ? (0.1 * z + distance_) / distance_ : 1; }

 private:
  Matrix3 rotation_;
  Vector3 centre_;
  Placement placement_;
  bool perspective_;
  double distance_;
};

// The largest depth of the atoms of the scene, turned with the view.
double LargestDepth(const Scene& scene);

}  // namespace osprey
