// An orientation as a unit quaternion.
#pragma once

namespace osprey {

struct Quaternion {
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 1;

  bool operator==(const Quaternion&) const = default;
};

}  // namespace osprey
