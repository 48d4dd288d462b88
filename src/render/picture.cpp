#include "render/picture.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <sys/mman.h>

#include <algorithm>
#include <optional>

#include "base/error.h"
#include "base/text.h"
#include "render/gl.h"
#include "render/renderer.h"

namespace osprey {
namespace {

EGLDisplay OpenWindowlessDisplay() {
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (eglInitialize(display, nullptr, nullptr) == EGL_TRUE) return display;
  display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  return eglInitialize(display, nullptr, nullptr) == EGL_TRUE ? display : EGL_NO_DISPLAY;
}

EGLDisplay WindowlessDisplay() {
  static const EGLDisplay display = OpenWindowlessDisplay();
  return display;
}

// An enlarged picture is smooth as it is, and several samples of each of its pixels would take a great deal of memory.
int SamplesFor(const Picture& picture) {
  constexpr double kMostPixels = 4e6;
  GLint available = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &available);
  return static_cast<double>(picture.width) * picture.height <= kMostPixels ? std::min(available, 4) : 0;
}

void ReadPixels(Picture& picture) {
  const SavedGlState saved;
  const std::ptrdiff_t rowBytes = std::ptrdiff_t{3} * picture.width;
  picture.rgb.resize(rowBytes * picture.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, picture.width, picture.height, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
  for (int row = 0; row < picture.height / 2; ++row) {
    const auto upper = picture.rgb.begin() + row * rowBytes;
    std::swap_ranges(upper, upper + rowBytes, picture.rgb.end() - (row + 1) * rowBytes);
  }
}

void DrawInto(Picture& picture, const Scene& scene, int pixelScale) {
  const Framebuffer result{picture.width, picture.height};
  if (const int samples = SamplesFor(picture); samples > 1) {
    const Framebuffer sampled{picture.width, picture.height, samples};
    DrawScene(scene, pixelScale);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, result.name());
    glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, picture.width, picture.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  } else {
    DrawScene(scene, pixelScale);
  }
  ReadPixels(picture);
}

std::string NeedsMoreMemory(const Picture& picture, std::optional<double> bytes = {}) {
  const std::string drawing = Sprintf("Drawing a picture of %d x %d pixels", picture.width, picture.height);
  if (!bytes) return drawing + " needs more memory than the program may use.";
  return Sprintf("%s needs some %.1f GB beside what the program holds, more than it may use.", drawing,
                 *bytes / (1 << 30));
}

// Some OpenGL drivers end the program when an allocation fails while they draw, so what the driver may need is seen to
// be free before: with Mesa 22.3's llvmpipe, 10^6 atoms in 3200 x 2400 pixels took some 210 MB beyond its context.
// The picture's own copies on the way to a file are reckoned at 16 bytes a pixel.
void RequireRoomToDraw(const Picture& picture) {
  constexpr double kDriverMargin = 256.0 * (1 << 20);
  constexpr double kBytesPerPixel = 16;
  const double bytes = kDriverMargin + kBytesPerPixel * picture.width * picture.height;
  const auto size = static_cast<std::size_t>(bytes);
  void* room = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) throw Error{NeedsMoreMemory(picture, bytes)};
  munmap(room, size);
}

}  // namespace

GlContext::GlContext() {
  if (glGetString(GL_VERSION)) return;
  eglBindAPI(EGL_OPENGL_API);
  context_ = eglCreateContext(WindowlessDisplay(), EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
  if (context_ && eglMakeCurrent(WindowlessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE) return;
  if (context_) eglDestroyContext(WindowlessDisplay(), context_);
  throw Error{"OpenGL is not available for drawing a picture."};
}

GlContext::~GlContext() {
  if (!context_) return;
  eglMakeCurrent(WindowlessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(WindowlessDisplay(), context_);
}

Picture RenderPicture(const Scene& scene, int pixelScale) {
  Picture picture{scene.camera.size.width * pixelScale, scene.camera.size.height * pixelScale, {}};
  try {
    const GlContext context;
    RequireRoomToDraw(picture);
    DrawInto(picture, scene, pixelScale);
  } catch (const std::bad_alloc&) {
    throw Error{NeedsMoreMemory(picture)};
  }
  return picture;
}

}  // namespace osprey
