// A scene as pixels, drawn without any window.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"

namespace osprey {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, from the top row down
};

// The picture is `pixelScale` times the size of the scene's view each way, and looks like that view enlarged. Throws
// when OpenGL is not to be had or the picture is too large for it.
//
//   RenderPicture(BuildScene(document, preferences, options, {800, 600}), 4);
Picture RenderPicture(const Scene& scene, int pixelScale = 1);

// Makes sure that some OpenGL context is current while it lives: one without a window, unless there is one already.
class GlContext {
 public:
  GlContext();
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

 private:
  void* context_ = nullptr;
};

}  // namespace osprey
