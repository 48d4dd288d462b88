#include "render/shapes.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "render/gl.h"
#include "scene/scene.h"

namespace osprey {
namespace {

constexpr int kKindCount = static_cast<int>(ShapeKind::Cone) + 1;

struct Detail {
  double upToPixelRadius;
  int slices;
};
constexpr std::array<Detail, 8> kDetails{{{1.5, 4}, {3, 6}, {5, 8}, {9, 12}, {14, 20}, {24, 32}, {60, 48}, {1e9, 72}}};

// A point of the outline that is turned about z, with its normal.
struct Ring {
  double radius;
  double z;
  double normalRadius;
  double normalZ;
};

// The rings run upwards on the outside. One of radius 0 whose normal lies along the axis is a single point.
void Revolve(Shape& shape, const std::vector<Ring>& rings, int slices) {
  std::vector<std::uint32_t> below;
  for (const Ring& ring : rings) {
    const bool pole = std::abs(ring.radius) + std::abs(ring.normalRadius) < 1e-9;
    std::vector<std::uint32_t> above;
    for (int n = 0; n < slices; ++n) {
      if (n == 0 || !pole) {
        const double c = std::cos(2 * kPi * n / slices), s = std::sin(2 * kPi * n / slices);
        shape.points.push_back({ring.radius * c, ring.radius * s, ring.z});
        shape.normals.push_back({ring.normalRadius * c, ring.normalRadius * s, ring.normalZ});
      }
      above.push_back(static_cast<std::uint32_t>(shape.points.size() - 1));
    }
    for (std::size_t n = 0; n < below.size(); ++n) {
      const std::size_t next = (n + 1) % slices;
      if (below[n] != below[next]) shape.indices.insert(shape.indices.end(), {below[n], below[next], above[next]});
      if (!pole) shape.indices.insert(shape.indices.end(), {below[n], above[next], above[n]});
    }
    below = std::move(above);
  }
}

std::vector<Ring> SphereRings(double lowestZ, int slices) {
  const double start = std::asin(lowestZ);
  const int stacks = std::max(static_cast<int>(std::lround(slices * (kPi / 2 - start) / (2 * kPi))), 1);
  std::vector<Ring> rings;
  for (int n = 0; n <= stacks; ++n) {
    const double latitude = std::lerp(start, kPi / 2, static_cast<double>(n) / stacks);
    rings.push_back({std::cos(latitude), std::sin(latitude), std::cos(latitude), std::sin(latitude)});
  }
  return rings;
}

std::vector<std::vector<Ring>> Outlines(ShapeKind kind, int slices) {
  const std::vector<Ring> bottom{{0, 0, 0, -1}, {1, 0, 0, -1}};
  const std::vector<Ring> side{{1, 0, 1, 0}, {1, 1, 1, 0}};
  switch (kind) {
    case ShapeKind::Sphere: return {SphereRings(-1, slices)};
    case ShapeKind::Dome: return {SphereRings(0, slices)};
    case ShapeKind::Bowl: return {SphereRings(-0.1, slices)};
    case ShapeKind::Band: return {{{1.02, -0.07, 1, 0}, {1.02, 0.07, 1, 0}}};
    case ShapeKind::Tube: return {side};
    case ShapeKind::Cylinder: return {bottom, side, {{1, 1, 0, 1}, {0, 1, 0, 1}}};
    case ShapeKind::Cone: return {bottom, {{1, 0, 1, 1}, {0, 1, 1, 1}}};
  }
  return {};
}

std::vector<Shape> MakeShapes() {
  std::vector<Shape> shapes;
  for (int kind = 0; kind < kKindCount; ++kind) {
    for (const Detail& detail : kDetails) {
      Shape& shape = shapes.emplace_back();
      for (const auto& rings : Outlines(static_cast<ShapeKind>(kind), detail.slices))
        Revolve(shape, rings, detail.slices);
    }
  }
  return shapes;
}

}  // namespace

const Shape& ShapeFor(ShapeKind kind, double pixelRadius) {
  static const std::vector<Shape> shapes = MakeShapes();
  std::size_t level = 0;
  while (level + 1 < kDetails.size() && pixelRadius > kDetails[level].upToPixelRadius) ++level;
  return shapes[static_cast<std::size_t>(kind) * kDetails.size() + level];
}

Matrix3 AxesAlong(const Vector3& direction) {
  const Vector3 z = direction.Normalized();
  const Vector3 x = (std::abs(z.y) < 0.9 ? Vector3{0, 1, 0} : Vector3{1, 0, 0}).Cross(z).Normalized();
  return {x, z.Cross(x), z};
}

void ShapeBatch::Add(const Shape& shape, const Vector3& origin, const Matrix3& axes, const Colour& colour,
                     double alpha) {
  constexpr std::size_t kVerticesPerCall = 20000;
  if (axes.Determinant() == 0) return;
  if (vertices_.size() > kVerticesPerCall) Flush();

  // A normal shrinks along an axis as much as the shape grows.
  const Matrix3 normalAxes{axes[0] / axes[0].SquaredLength(), axes[1] / axes[1].SquaredLength(),
                           axes[2] / axes[2].SquaredLength()};
  const std::array bytes{ChannelByte(colour.red), ChannelByte(colour.green), ChannelByte(colour.blue),
                         ChannelByte(alpha)};
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  for (std::size_t n = 0; n < shape.points.size(); ++n) {
    vertices_.push_back({ToFloats(origin + shape.points[n] * axes), ToFloats(shape.normals[n] * normalAxes), bytes});
  }
  for (const std::uint32_t index : shape.indices) indices_.push_back(first + index);
}

void ShapeBatch::AddArrow(const Vector3& from, const Vector3& shaft, double radius, double pixelRadius,
                          const Colour& colour, double alpha) {
  const Matrix3 axes = Matrix3::Diagonal({radius, radius, shaft.Length()}) * AxesAlong(shaft);
  Add(ShapeFor(ShapeKind::Cylinder, 2 * pixelRadius), from, axes, colour, alpha);
  Add(ShapeFor(ShapeKind::Cone, 2 * pixelRadius * Arrow::kHeadRadius), from + shaft,
      Matrix3::Diagonal({Arrow::kHeadRadius, Arrow::kHeadRadius, Arrow::kHeadLength}) * axes, colour, alpha);
}

void ShapeBatch::Flush() {
  if (vertices_.empty()) return;
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  for (const GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY}) glEnableClientState(array);
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices_[0].position);
  glNormalPointer(GL_FLOAT, sizeof(Vertex), &vertices_[0].normal);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices_[0].colour);
  glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(vertices_.size() - 1), static_cast<GLsizei>(indices_.size()),
                      GL_UNSIGNED_INT, indices_.data());
  glPopClientAttrib();
  vertices_.clear();
  indices_.clear();
}

}  // namespace osprey
