#include "render/gl.h"

#include "base/error.h"
#include "base/text.h"

namespace osprey {

SavedGlState::SavedGlState() {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT |
               GL_LINE_BIT | GL_POINT_BIT | GL_POLYGON_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  for (const GLenum matrix : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(matrix);
    glPushMatrix();
  }
}

SavedGlState::~SavedGlState() {
  for (const GLenum matrix : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(matrix);
    glPopMatrix();
  }
  glPopClientAttrib();
  glPopAttrib();
}

void LoadMatrices(const Matrix4& projection, const Matrix4& modelView) {
  glMatrixMode(GL_PROJECTION);
  glLoadTransposeMatrixd(projection[0].data());
  glMatrixMode(GL_MODELVIEW);
  glLoadTransposeMatrixd(modelView[0].data());
}

void SetEnabled(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

Texture::Texture(int size, GLenum format, const void* bytes) {
  glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_2D, name_);
  for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
    glTexParameteri(GL_TEXTURE_2D, filter, GL_LINEAR);
  for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
    glTexParameteri(GL_TEXTURE_2D, wrap, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), size, size, 0, format, GL_UNSIGNED_BYTE, bytes);
}

Texture::~Texture() { glDeleteTextures(1, &name_); }

void Texture::Bind() const { glBindTexture(GL_TEXTURE_2D, name_); }

Framebuffer::Framebuffer(int width, int height, int samples) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &outer_);
  glGenFramebuffers(1, &name_);
  glBindFramebuffer(GL_FRAMEBUFFER, name_);
  glGenRenderbuffers(2, buffers_.data());
  const auto attach = [&](GLuint buffer, GLenum format, GLenum attachment) {
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
  };
  attach(buffers_[0], GL_RGBA8, GL_COLOR_ATTACHMENT0);
  attach(buffers_[1], GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    throw Error{Sprintf("OpenGL cannot draw a picture of %d x %d pixels.", width, height)};
  }
}

Framebuffer::~Framebuffer() { Release(); }

void Framebuffer::Release() {
  glBindFramebuffer(GL_FRAMEBUFFER, outer_);
  glDeleteRenderbuffers(2, buffers_.data());
  glDeleteFramebuffers(1, &name_);
}

}  // namespace osprey
