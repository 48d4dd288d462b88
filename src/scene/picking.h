// What lies under the pointer: the nearest shape that a ray through the pixel meets.
#pragma once

#include <optional>

#include "scene/scene.h"

namespace osprey {

struct Hit {
  int record = 0;  // its place in the document
  PickTarget target;

  bool operator==(const Hit&) const = default;
};

// Shapes that stand for nothing, such as ghosts and cell edges, let the ray pass.
std::optional<Hit> Pick(const Scene& scene, const Pixel& pixel);

// The pickable shapes of a drawn scene, for any number of picks. A ray is tried only on the shapes of the boxes it
// meets, boxes round runs of shapes that were drawn one after the other, which lie near each other in most
// structures. It gives the same hit as Pick on the same scene, also where two shapes are equally near. The boxes are
// made at the first pick, so a scene that is drawn and never picked costs nothing more.
class PickIndex {
 public:
  explicit PickIndex(Scene&& scene);  // keeps the camera and what can be picked, drops the rest
  std::optional<Hit> Pick(const Pixel& pixel) const;

  // Round each run of this many shapes, and round each group of as many runs.
  static constexpr int kRunLength = 32;

  struct Box {
    Vector3 low, high;
  };
  struct Bounds {
    std::vector<Box> runs;
    std::vector<Box> groups;
  };

 private:
  struct Shapes {
    Placement placement;
    std::vector<Ball> balls;
    std::vector<Body> bodies;
    std::vector<Rod> rods;
    std::vector<Face> faces;
    std::vector<Face> planes;
  };
  struct ShapeBounds {
    Bounds balls, bodies, rods, faces, planes;
  };

  Camera camera_;
  std::vector<Shapes> records_;
  mutable std::vector<ShapeBounds> bounds_;  // empty until the first pick
};

}  // namespace osprey
