// The isosurface of a grid as a triangle mesh, and its copies over the displayed cells.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/cell.h"
#include "model/surface_page.h"

namespace osprey {

// Three vertex numbers, anticlockwise as seen from outside the lobe.
using MeshTriangle = std::array<std::uint32_t, 3>;

struct LobeTriangles {
  std::vector<MeshTriangle> positive;
  std::vector<MeshTriangle> negative;  // only of a signed grid
};

struct IsoSurfaceMesh {
  std::shared_ptr<const IsoDataSet> dataSet;
  GridBox box;
  double isoLevel = 0;

  std::vector<Vector3> vertices;  // Cartesian, for the cell at the origin
  std::vector<Vector3> normals;   // of unit length, pointing out of the lobe
  LobeTriangles triangles;
};

// Encloses the values at or above the level; for a signed grid also those at or below its negative.
IsoSurfaceMesh GenerateIsoSurface(std::shared_ptr<const IsoDataSet> dataSet, const GridBox& box, double isoLevel);

struct SurfaceImage {
  Vector3 translation;
  std::shared_ptr<const LobeTriangles> triangles;  // those with a corner inside the range and the sphere
};

// One image for every cell that the range touches, the third axis running fastest. The copies move by the cell's
// vectors, which are the grid box's edges only when the grid spans the cell.
std::vector<SurfaceImage> BuildPeriodicSurfaces(const std::shared_ptr<const IsoSurfaceMesh>& mesh, const GridBox& cell,
                                                const CellRange& range,
                                                const std::optional<ClipSphere>& sphere = std::nullopt);

}  // namespace osprey
