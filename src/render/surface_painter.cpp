#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "render/gl.h"
#include "render/painters.h"

namespace osprey {
namespace {

// A surface with more triangles than this is drawn without those that are smaller than a few pixels.
constexpr std::size_t kManyTriangles = 300000;
constexpr double kFinestDetail = 3.5;  // pixels

bool HasManyTriangles(const Surface& surface) {
  std::size_t count = 0;
  for (const SurfaceImage& image : surface.images)
    count += image.triangles->positive.size() + image.triangles->negative.size();
  return count > kManyTriangles;
}

// The mesh as OpenGL takes it. With a spacing, the vertices within each cube of that edge become the first of them,
// unless they face different ways, as the two sides of a thin lobe do.
class MeshArrays {
 public:
  MeshArrays(const Surface& surface, std::optional<double> spacing) {
    const IsoSurfaceMesh& mesh = *surface.mesh;
    std::unordered_map<std::uint64_t, std::uint32_t> vertexOfCube;
    for (std::size_t n = 0; n < mesh.vertices.size(); ++n) {
      const auto next = static_cast<std::uint32_t>(vertices_.size());
      kept_.push_back(
          spacing ? vertexOfCube.try_emplace(CubeKey(mesh.vertices[n] / *spacing, mesh.normals[n]), next).first->second
                  : next);
      if (kept_.back() == next) vertices_.push_back({ToFloats(mesh.normals[n]), ToFloats(mesh.vertices[n])});
    }
    for (const SurfaceImage& image : surface.images) {
      const LobeTriangles* lobes = image.triangles.get();
      if (!triangles_.contains(lobes)) triangles_[lobes] = {Renumbered(lobes->positive), Renumbered(lobes->negative)};
    }
  }

  void Draw(const Surface& surface) const {
    glInterleavedArrays(GL_N3F_V3F, 0, vertices_.data());
    const auto draw = [&](const std::vector<MeshTriangle>& triangles, const Colour& colour) {
      glColor4d(colour.red, colour.green, colour.blue, surface.alpha);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * triangles.size()), GL_UNSIGNED_INT, triangles.data());
    };
    for (const SurfaceImage& image : surface.images) {
      glPushMatrix();
      glTranslated(image.translation.x, image.translation.y, image.translation.z);
      draw(triangles_.at(image.triangles.get()).positive, surface.positiveColour);
      draw(triangles_.at(image.triangles.get()).negative, surface.negativeColour);
      glPopMatrix();
    }
  }

 private:
  struct Vertex {
    std::array<float, 3> normal;
    std::array<float, 3> position;
  };

  static std::uint64_t CubeKey(const Vector3& place, const Vector3& normal) {
    constexpr int kBitsPerAxis = 20;
    std::uint64_t key = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const auto cube = static_cast<std::uint64_t>(std::llround(place[axis])) & ((1U << kBitsPerAxis) - 1);
      key = (key << kBitsPerAxis | cube) << 1 | (normal[axis] < -0.3 ? 1 : 0);
    }
    return key;
  }

  std::vector<MeshTriangle> Renumbered(const std::vector<MeshTriangle>& triangles) const {
    std::vector<MeshTriangle> left;
    for (const auto& [a, b, c] : triangles) {
      if (kept_[a] != kept_[b] && kept_[b] != kept_[c] && kept_[c] != kept_[a])
        left.push_back({kept_[a], kept_[b], kept_[c]});
    }
    return left;
  }

  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> kept_;  // by the mesh's vertex numbers
  std::map<const LobeTriangles*, LobeTriangles> triangles_;
};

}  // namespace

void PaintSurface(const Surface& surface, double pixelsPerAngstrom) {
  if (surface.mesh->vertices.empty() || surface.alpha <= 0) return;
  const MeshArrays arrays{surface,
                          HasManyTriangles(surface) ? std::optional{kFinestDetail / pixelsPerAngstrom} : std::nullopt};
  const SavedGlState saved;
  glDisable(GL_CULL_FACE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  // Of a transparent surface only the nearest layer is shown, and a first round finds its depth. Layers blended in the
  // order of their triangles would show as stripes.
  if (surface.alpha < 1) {
    const SavedGlState inColour;
    glDisable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    arrays.Draw(surface);
  }
  arrays.Draw(surface);
}

}  // namespace osprey
