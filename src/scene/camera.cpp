#include "scene/camera.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "base/interval.h"
#include "base/trackball.h"

namespace osprey {
namespace {

constexpr double kEyeDistance = 5;
constexpr double kOrthographicHalfSide = 1.1;  // of the view's shorter side
constexpr double kRoomForLegends = 0.125;
constexpr Vector3 kCentreOffset{0.5, 0.0005, 0};
constexpr double kPerspectiveFar = 8;  // the far plane, unless the structure reaches further
constexpr double kOrthographicFar = 120;
constexpr double kOrthographicNear = -2;  // at most; behind the eye, so that nothing in front is clipped
constexpr Interval kFieldOfView{1, 170};  // degrees
constexpr Interval kPanX{-2.2, 2.2};      // eye-space units
constexpr Interval kPanY{-1.8, 1.8};
constexpr Interval kZoom{0.01, 100};

// Of the view: at unit distance in perspective, and everywhere in an orthographic view.
double HalfHeight(const Camera& camera) {
  if (camera.perspective) return std::tan(ToRadians(camera.fieldOfView) / 2);
  return kOrthographicHalfSide / std::min(camera.size.Aspect(), 1.0);
}

double NearDistance(const Camera& camera) {
  return camera.perspective ? 1 : std::min(kOrthographicNear, kEyeDistance - camera.reach);
}

}  // namespace

double SceneScale(double zoom, double viewRadius) { return viewRadius > 0 && zoom > 0 ? 2 * zoom / viewRadius : 1; }

Vector3 Camera::ToEye(const Vector3& position) const {
  return rotation * (position - centre) * scale + shift - Vector3{0, 0, kEyeDistance};
}

Matrix4 Camera::ModelView() const { return Matrix4::Affine(rotation * scale, ToEye({})); }

Matrix4 Camera::Projection() const {
  const double near = NearDistance(*this);
  const double far = std::max(perspective ? kPerspectiveFar : kOrthographicFar, kEyeDistance + reach);
  Matrix4 matrix;
  matrix[1][1] = 1 / HalfHeight(*this);
  matrix[0][0] = matrix[1][1] / size.Aspect();
  if (perspective) {
    matrix[2] = {0, 0, (far + near) / (near - far), 2 * far * near / (near - far)};
    matrix[3][2] = -1;
  } else {
    matrix[2] = {0, 0, 2 / (near - far), (far + near) / (near - far)};
    matrix[3][3] = 1;
  }
  return matrix;
}

double Camera::PixelsPerUnit(double eyeZ) const {
  return size.height / (2 * HalfHeight(*this) * (perspective ? std::max(-eyeZ, 1e-3) : 1));
}

Pixel Camera::Project(const Vector3& position) const {
  const Vector3 eye = ToEye(position);
  const double pixels = PixelsPerUnit(eye.z);
  return {size.width / 2.0 + eye.x * pixels, size.height / 2.0 - eye.y * pixels};
}

Ray Camera::RayThrough(const Pixel& pixel) const {
  const double z = -NearDistance(*this);
  const double pixels = PixelsPerUnit(z);
  const Vector3 eye{(pixel.x - size.width / 2.0) / pixels, (size.height / 2.0 - pixel.y) / pixels, z};
  const Vector3 direction = perspective ? eye.Normalized() : Vector3{0, 0, -1};
  return {centre + (eye - ToEye(centre)) * rotation / scale, direction * rotation};
}

Vector3 Camera::DragStep(const Vector3& position, const Pixel& from, const Pixel& to) const {
  return Vector3{to.x - from.x, from.y - to.y, 0} * rotation / (PixelsPerUnit(ToEye(position).z) * scale);
}

Camera MakeCamera(const ViewState& view, const Extent& extent, const ViewSize& size, bool leaveRoom) {
  Camera camera;
  camera.size = {std::max(size.width, 1), std::max(size.height, 1)};
  camera.rotation = ViewRotation(view.rotation);
  camera.scale = SceneScale(view.zoom, extent.ViewRadius());
  camera.centre = extent.min + extent.Size() / 2 + kCentreOffset;
  camera.shift = {view.panX - (leaveRoom ? kRoomForLegends : 0), view.panY, 0};
  camera.perspective = view.perspective;
  camera.fieldOfView = std::clamp(view.viewDistance, kFieldOfView.min, kFieldOfView.max);
  camera.reach = (extent.Size().Length() + 1) * camera.scale;
  return camera;
}

Placement PlacementOf(const ViewState& view) {
  // Positive angles turn clockwise about x and z, and anticlockwise about y.
  constexpr Matrix3 kAxes = Matrix3::Diagonal({-1, 1, -1});
  for (int axis = 0; axis < 3; ++axis) {
    const double angle = view.crystalRotation[axis];
    if (angle != 0) return {Matrix3::Rotation(kAxes[axis], ToRadians(angle)), view.positionShift};
  }
  return {Matrix3::Identity(), view.positionShift};
}

void RotateView(ViewState& view, const ViewSize& size, const Pixel& from, const Pixel& to) {
  const auto x = [&](const Pixel& pixel) { return 2 * pixel.x / size.width - 1; };
  const auto y = [&](const Pixel& pixel) { return 1 - 2 * pixel.y / size.height; };
  view.rotationIncrement = TrackballRotation(x(from), y(from), x(to), y(to));
  SpinView(view);
}

void PanView(ViewState& view, const Pixel& from, const Pixel& to) {
  constexpr double kUnitsPerPixel = 0.001;
  view.panX = std::clamp(view.panX + (to.x - from.x) * kUnitsPerPixel, kPanX.min, kPanX.max);
  view.panY = std::clamp(view.panY - (to.y - from.y) * kUnitsPerPixel, kPanY.min, kPanY.max);
}

void ZoomView(ViewState& view, double factor) { view.zoom = std::clamp(view.zoom * factor, kZoom.min, kZoom.max); }

void SpinView(ViewState& view) { view.rotation = AddQuaternions(view.rotationIncrement, view.rotation); }

}  // namespace osprey
