// Draws a scene with OpenGL's fixed pipeline.
#pragma once

#include "scene/scene.h"

namespace osprey {

// Fills the current context's framebuffer, which is `pixelScale` times the camera's size each way; texts and lines
// grow with it. Needs no set-up and leaves the context as it found it.
void DrawScene(const Scene& scene, double pixelScale = 1);

}  // namespace osprey
