// The unit shapes of which a scene is made, and the batch that draws many of them in one call.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/colour.h"
#include "base/matrix.h"

namespace osprey {

enum class ShapeKind {
  Sphere,
  Dome,      // the half of a sphere that faces +z: all that is seen of an atom
  Bowl,      // a sphere without what lies below z = -0.1
  Band,      // a strip round the equator, just outside the sphere
  Tube,      // of radius 1, from z = 0 to 1
  Cylinder,  // the same, closed
  Cone,      // closed, with its tip at z = 1
};

struct Shape {
  std::vector<Vector3> points;
  std::vector<Vector3> normals;
  std::vector<std::uint32_t> indices;  // three a triangle, anticlockwise from outside
};

// With as few facets as still look round at that radius in pixels.
const Shape& ShapeFor(ShapeKind kind, double pixelRadius);

// Right-handed unit axes as rows, the third along `direction`.
Matrix3 AxesAlong(const Vector3& direction);

// A draw call costs more than a small sphere does, so shapes are put in place here and drawn by the thousand.
class ShapeBatch {
 public:
  ShapeBatch() = default;
  ~ShapeBatch() { Flush(); }
  ShapeBatch(const ShapeBatch&) = delete;
  ShapeBatch& operator=(const ShapeBatch&) = delete;

  // The shape's x, y and z become the rows of `axes`, which are at right angles and right-handed.
  void Add(const Shape& shape, const Vector3& origin, const Matrix3& axes, const Colour& colour, double alpha = 1);
  void AddArrow(const Vector3& from, const Vector3& shaft, double radius, double pixelRadius, const Colour& colour,
                double alpha = 1);

 private:
  struct Vertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<std::uint8_t, 4> colour;
  };

  void Flush();

  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace osprey
