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

}  // namespace osprey
