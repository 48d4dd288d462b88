// From a structure's coordinates to the pixels of a view, and back.
//
// Eye coordinates have x to the right and y up. The eye is at their origin and looks along -z, at a structure that
// is five units away and, at zoom 1, about two units wide.
#pragma once

#include "base/matrix.h"
#include "model/record_state.h"

namespace osprey {

struct ViewSize {
  int width = 1;
  int height = 1;

  double Aspect() const { return static_cast<double>(width) / height; }
  bool operator==(const ViewSize&) const = default;
};

// From the top left corner of the view.
struct Pixel {
  double x = 0;
  double y = 0;
};

struct Ray {
  Vector3 origin;
  Vector3 direction;  // of unit length
};

// Eye units an angstrom.
double SceneScale(double zoom, double viewRadius);

struct Camera {
  ViewSize size;
  Matrix3 rotation = Matrix3::Identity();
  double scale = 1;
  Vector3 centre;  // the point of the structure about which it turns
  Vector3 shift;   // of that point, in eye units
  bool perspective = true;
  double fieldOfView = 25;  // degrees, from bottom to top
  double reach = 1;         // no part of the structure is farther from the centre, in eye units

  Vector3 ToEye(const Vector3& position) const;
  Matrix4 ModelView() const;
  Matrix4 Projection() const;

  Pixel Project(const Vector3& position) const;
  // Starts at the near clipping plane.
  Ray RayThrough(const Pixel& pixel) const;
  // How many pixels one eye unit covers at that depth.
  double PixelsPerUnit(double eyeZ) const;
  // The step in the plane of the screen that takes `position` from under one pixel to under another.
  Vector3 DragStep(const Vector3& position, const Pixel& from, const Pixel& to) const;
};

// With `leaveRoom` the structure stands a little to the left, beside the axes, the atom key or a colour bar.
Camera MakeCamera(const ViewState& view, const Extent& extent, const ViewSize& size, bool leaveRoom);

// Where a record stands among the others of its document.
struct Placement {
  Matrix3 rotation = Matrix3::Identity();
  Vector3 shift;

  Vector3 Apply(const Vector3& position) const { return rotation * (position + shift); }
};

Placement PlacementOf(const ViewState& view);

// What the mouse does to a view.
void RotateView(ViewState& view, const ViewSize& size, const Pixel& from, const Pixel& to);
void PanView(ViewState& view, const Pixel& from, const Pixel& to);
void ZoomView(ViewState& view, double factor);
// One step of spinning: the last turn once more.
void SpinView(ViewState& view);

}  // namespace osprey
