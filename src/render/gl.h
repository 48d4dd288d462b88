// OpenGL, with small conveniences for the files of this library.
#pragma once

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "base/matrix.h"

namespace osprey {

// Puts all enables, modes and arrays, and both matrices, back at the end of its scope.
class SavedGlState {
 public:
  SavedGlState();
  ~SavedGlState();
  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;
};

inline std::array<float, 3> ToFloats(const Vector3& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

void LoadMatrices(const Matrix4& projection, const Matrix4& modelView);
void SetEnabled(GLenum capability, bool on);

// A texture of the current context, bound from its construction on, with linear filtering.
class Texture {
 public:
  Texture(int size, GLenum format, const void* bytes);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  void Bind() const;

 private:
  GLuint name_ = 0;
};

// Receives all drawing for as long as it lives. Throws when the context cannot make one of that size.
class Framebuffer {
 public:
  Framebuffer(int width, int height, int samples = 0);
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  GLuint name() const { return name_; }

 private:
  void Release();

  GLuint name_ = 0;
  std::array<GLuint, 2> buffers_{};  // colour and depth
  GLint outer_ = 0;
};

}  // namespace osprey
