#include "scene/camera.h"

#include "base/trackball.h"
#include "support/test_support.h"

namespace osprey {
namespace {

constexpr ViewSize kSize{800, 600};
constexpr Extent kExtent{{-2, -1, 0}, {4, 3, 2}};

TEST(Trackball, TheFrontFollowsThePointerFromAnyOrientation) {
  ViewState view;
  for (const Pixel& to : {Pixel{480, 300}, {400, 200}, {330, 370}}) {
    const Vector3 front = ViewRotation(view.rotation)[2];
    RotateView(view, kSize, {400, 300}, to);
    const Vector3 moved = ViewRotation(view.rotation) * front;
    EXPECT_THAT((Vector3{moved.x, moved.y, 0}.Normalized()),
                IsNear(Vector3{(to.x - 400) / 800, (300 - to.y) / 600, 0}.Normalized()));
  }
  EXPECT_EQ(TrackballRotation(0.3, 0.2, 0.3, 0.2), Quaternion{});
}

TEST(Camera, ItsMatricesItsPixelsAndItsRaysAgree) {
  for (const bool perspective : {true, false}) {
    for (const ViewSize& size : {kSize, ViewSize{300, 500}}) {
      const ViewState view{.rotation = {0.1, -0.5, 0.3, 0.8}, .zoom = 1.3, .panX = 0.2, .perspective = perspective};
      const Camera camera = MakeCamera(view, kExtent, size, true);
      const Vector3 point{2.5, 0.3, 1.7};
      const Pixel pixel = camera.Project(point);

      const Vector3 device = (camera.Projection() * camera.ModelView()).TransformPoint(point);
      EXPECT_NEAR((device.x + 1) / 2 * size.width, pixel.x, 1e-9);
      EXPECT_NEAR((1 - device.y) / 2 * size.height, pixel.y, 1e-9);

      const Ray ray = camera.RayThrough(pixel);
      EXPECT_THAT((point - ray.origin).Normalized(), IsNear(ray.direction));

      const Vector3 dragged = point + camera.DragStep(point, pixel, {10, 20});
      EXPECT_NEAR(std::hypot(camera.Project(dragged).x - 10, camera.Project(dragged).y - 20), 0, 1e-9);
      EXPECT_NEAR(camera.ToEye(dragged).z, camera.ToEye(point).z, 1e-12);
    }
  }
}

TEST(Camera, TheShorterSideOfAnOrthographicViewSpans2Point2Units) {
  const Camera camera = MakeCamera({.perspective = false}, kExtent, {600, 800}, false);
  const Pixel middle = camera.Project({1, 1, 1});
  EXPECT_NEAR(middle.x, 300 - 0.5 * (2 / 6.6) * 600 / 2.2, 1e-9);
}

TEST(Camera, ZoomingInKeepsTheBackOfTheStructure) {
  const Camera camera = MakeCamera({.zoom = 20}, kExtent, kSize, false);
  EXPECT_LT((camera.Projection() * camera.ModelView()).TransformPoint({1, 1, 0}).z, 1);
}

TEST(Camera, OnlyTheFirstAngleOfARecordTurnsIt) {
  const auto placed = [](const Vector3& angles) {
    return PlacementOf({.positionShift = {0, 0, 2}, .crystalRotation = angles}).Apply({1, 2, 1});
  };
  EXPECT_THAT(placed({90, 10, 0}), IsNear({1, 3, -2}));
  EXPECT_THAT(placed({0, 90, 10}), IsNear({3, 2, -1}));
  EXPECT_THAT(placed({0, 0, 90}), IsNear({2, -1, 3}));
}

}  // namespace
}  // namespace osprey
