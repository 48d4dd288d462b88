// One-letter names for the special points of a band path. "G" stands for Gamma.
#pragma once

#include "base/vector3.h"

namespace osprey {

// The letter of a point in fractional coordinates, or a blank. One table serves all lattices, and signs are ignored.
char SpecialKPointLabel(const Vector3& k, double tolerance = 0.0001);

// True when every coordinate differs by less than the tolerance.
bool IsSameKPoint(const Vector3& a, const Vector3& b, double tolerance);

}  // namespace osprey
