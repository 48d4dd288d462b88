#include "render/renderer.h"

#include <array>
#include <cmath>

#include "render/gl.h"
#include "render/painters.h"

namespace osprey {
namespace {

constexpr double kStereoShift = 0.06;

void SetUpLight() {
  const auto grey = [](float level) { return std::array{level, level, level, 1.0F}; };
  constexpr std::array kUpperLeftFront{-0.45F, 0.55F, 1.0F, 0.0F};
  LoadMatrices(Matrix4::Identity(), Matrix4::Identity());
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey(0).data());
  glLightfv(GL_LIGHT1, GL_POSITION, kUpperLeftFront.data());
  glLightfv(GL_LIGHT1, GL_AMBIENT, grey(0.2F).data());
  glLightfv(GL_LIGHT1, GL_DIFFUSE, grey(0.8F).data());
  glLightfv(GL_LIGHT1, GL_SPECULAR, grey(1).data());
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey(0.5F).data());
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

void InitGLState(const Scene& scene, double pixelScale) {
  const auto scaled = [&](int pixels) { return static_cast<GLsizei>(std::lround(pixels * pixelScale)); };
  glViewport(0, 0, scaled(scene.camera.size.width), scaled(scene.camera.size.height));
  for (const GLenum capability :
       {GL_DEPTH_TEST, GL_CULL_FACE, GL_NORMALIZE, GL_LIGHTING, GL_LIGHT1, GL_COLOR_MATERIAL}) {
    glEnable(capability);
  }
  glDepthFunc(GL_LEQUAL);
  // The window stays opaque, also where the desktop honours its alpha.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glLineWidth(static_cast<float>(pixelScale));
  glPointSize(static_cast<float>(2 * pixelScale));
  SetUpLight();

  const auto [red, green, blue] = scene.background;
  glClearColor(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void DrawImage(const Scene& scene, double sideShift, double pixelScale) {
  Camera camera = scene.camera;
  camera.shift.x += sideShift;
  glClear(GL_DEPTH_BUFFER_BIT);
  for (const RecordScene& record : scene.records) PaintRecord(record, camera, Pass::Opaque, pixelScale);
  for (const RecordScene& record : scene.records) PaintLabels(record, camera, scene.fontColour, pixelScale);
  for (const RecordScene& record : scene.records) PaintRecord(record, camera, Pass::Transparent, pixelScale);
  PaintOverlays(scene, pixelScale);
}

void DrawStereoPair(const Scene& scene, StereoMode mode, double pixelScale) {
  const bool redIsLeft = mode <= StereoMode::RedCyan;
  const bool hasGreen = mode != StereoMode::RedBlue && mode != StereoMode::BlueRed;
  const bool hasBlue = mode != StereoMode::RedGreen && mode != StereoMode::GreenRed;
  glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
  DrawImage(scene, redIsLeft ? kStereoShift : -kStereoShift, pixelScale);
  glColorMask(GL_FALSE, hasGreen, hasBlue, GL_FALSE);
  DrawImage(scene, redIsLeft ? -kStereoShift : kStereoShift, pixelScale);
}

}  // namespace

void DrawScene(const Scene& scene, double pixelScale) {
  const SavedGlState saved;
  InitGLState(scene, pixelScale);
  if (scene.stereo) {
    DrawStereoPair(scene, *scene.stereo, pixelScale);
  } else {
    DrawImage(scene, 0, pixelScale);
  }
}

}  // namespace osprey
