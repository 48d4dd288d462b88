// Turning a view with the mouse.
//
// A view's quaternion turns the viewer, so the structure is drawn turned by its inverse. Saved files and scripts hold
// quaternions in this sense.
#pragma once

#include "base/matrix.h"
#include "base/quaternion.h"

namespace osprey {

// A drag between two points of the square from -1 to 1, y upwards. The front of the structure follows the pointer.
Quaternion TrackballRotation(double x1, double y1, double x2, double y2);

// The view `rotation`, turned further by `increment` about the screen's axes.
Quaternion AddQuaternions(const Quaternion& increment, const Quaternion& rotation);

// From the screen's axes to the structure's. A quaternion of any length is taken as a unit one.
Matrix3 QuaternionToMatrix(const Quaternion& rotation);
// Its inverse: onScreen = ViewRotation(q) * inStructure, with x to the right, y up and z towards the viewer.
Matrix3 ViewRotation(const Quaternion& rotation);

}  // namespace osprey
