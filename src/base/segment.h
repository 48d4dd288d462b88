// A straight line between two points.
#pragma once

#include "base/vector3.h"

namespace osprey {

struct Segment {
  Vector3 from;
  Vector3 to;

  double Length() const { return from.DistanceTo(to); }
  bool operator==(const Segment&) const = default;
};

}  // namespace osprey
