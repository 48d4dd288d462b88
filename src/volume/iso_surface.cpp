#include "volume/iso_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "volume/cube_table.h"

namespace osprey {
namespace {

// Walks the cubes layer by layer, remembering only the two planes of points that bound the layer.
class LobeTracer {
 public:
  // `sign` is -1 for the negative lobe.
  LobeTracer(IsoSurfaceMesh& mesh, double sign, double level)
      : mesh_{mesh}, grid_{*mesh.dataSet}, sign_{sign}, level_{level}, mirrored_{mesh.box.edges.Determinant() < 0} {
    const int wrapped = grid_.layout == GridLayout::Periodic ? 1 : 0;
    for (int axis = 0; axis < 3; ++axis) points_[axis] = grid_.Counts()[axis] + wrapped;
  }

  std::vector<MeshTriangle> Trace() {
    std::vector<MeshTriangle> triangles;
    LoadPlane(0);
    for (int k = 0; k + 1 < points_[2]; ++k) {
      LoadPlane(k + 1);
      for (int j = 0; j + 1 < points_[1]; ++j) TraceRow(j, k, triangles);
    }
    return triangles;
  }

 private:
  using Point = std::array<int, 3>;
  static constexpr std::uint32_t kNoVertex = std::numeric_limits<std::uint32_t>::max();

  struct Plane {
    std::vector<std::uint8_t> inside;
    std::vector<std::uint32_t> edgeVertices;  // three a point: the edges that start there
  };

  std::size_t InPlane(int i, int j) const { return i + static_cast<std::size_t>(points_[0]) * j; }

  double ValueAt(const Point& p) const {
    return sign_ * grid_.At(p[0] % grid_.countA, p[1] % grid_.countB, p[2] % grid_.countC);
  }

  void LoadPlane(int k) {
    Plane& plane = planes_[k % 2];
    plane.inside.resize(InPlane(0, points_[1]));
    plane.edgeVertices.assign(3 * plane.inside.size(), kNoVertex);
    for (int j = 0; j < points_[1]; ++j) {
      const double* values = &grid_.values[grid_.Index(0, j % grid_.countB, k % grid_.countC)];
      std::uint8_t* inside = &plane.inside[InPlane(0, j)];
      for (int i = 0; i < grid_.countA; ++i) inside[i] = sign_ * values[i] >= level_ ? 1 : 0;
      if (points_[0] > grid_.countA) inside[grid_.countA] = inside[0];
    }
  }

  void TraceRow(int j, int k, std::vector<MeshTriangle>& triangles) {
    static const CubeTable table = BuildCubeTable();
    const std::uint8_t* low = &planes_[k % 2].inside[InPlane(0, j)];
    const std::uint8_t* high = &planes_[(k + 1) % 2].inside[InPlane(0, j)];
    const int nextRow = points_[0];
    const auto face = [&](int i) { return low[i] | high[i] << 1 | low[i + nextRow] << 2 | high[i + nextRow] << 3; };

    int pattern = face(0) << 4;
    for (int i = 0; i + 1 < points_[0]; ++i) {
      pattern = pattern >> 4 | face(i + 1) << 4;
      if (pattern == 0 || pattern == 255) continue;
      for (const auto& edges : table[pattern]) {
        MeshTriangle triangle{};
        for (int n = 0; n < 3; ++n) triangle[n] = VertexOn({i, j, k}, kCubeEdges[edges[n]]);
        if (mirrored_) std::swap(triangle[1], triangle[2]);
        triangles.push_back(triangle);
      }
    }
  }

  std::uint32_t VertexOn(const Point& cube, const CubeEdge& edge) {
    Point from = CornerOffset(edge.lowCorner);
    for (int axis = 0; axis < 3; ++axis) from[axis] += cube[axis];
    std::uint32_t& vertex = planes_[from[2] % 2].edgeVertices[3 * InPlane(from[0], from[1]) + edge.axis];
    if (vertex != kNoVertex) return vertex;

    Point to = from;
    ++to[edge.axis];
    const double along = (level_ - ValueAt(from)) / (ValueAt(to) - ValueAt(from));
    Vector3 fractional;
    for (int axis = 0; axis < 3; ++axis) {
      fractional[axis] = (from[axis] + (axis == edge.axis ? along : 0)) / grid_.Divisions(axis);
    }
    vertex = static_cast<std::uint32_t>(mesh_.vertices.size());
    mesh_.vertices.push_back(mesh_.box.origin + fractional * mesh_.box.edges);
    return vertex;
  }

  IsoSurfaceMesh& mesh_;
  const IsoDataSet& grid_;
  double sign_;
  double level_;
  bool mirrored_;
  Point points_{};
  std::array<Plane, 2> planes_;
};

// Triangles count by their area, so degenerate ones do not count at all.
void CalculateNormals(IsoSurfaceMesh& mesh) {
  mesh.normals.assign(mesh.vertices.size(), {});
  for (const auto* lobe : {&mesh.triangles.positive, &mesh.triangles.negative}) {
    for (const MeshTriangle& triangle : *lobe) {
      const Vector3& first = mesh.vertices[triangle[0]];
      const Vector3 normal = (mesh.vertices[triangle[1]] - first).Cross(mesh.vertices[triangle[2]] - first);
      for (const std::uint32_t vertex : triangle) mesh.normals[vertex] += normal;
    }
  }
  for (Vector3& normal : mesh.normals) normal = normal == Vector3{} ? Vector3{0, 0, 1} : normal.Normalized();
}

LobeTriangles VisibleTriangles(const IsoSurfaceMesh& mesh, const GridBox& lattice, const Vector3& cell,
                               const CellRange& range, const std::optional<ClipSphere>& sphere) {
  constexpr double kRounding = 1e-9;
  const Matrix3 toFractional = Invert3x3(lattice.edges).value_or(Matrix3{});
  const Vector3 translation = cell * lattice.edges;
  std::vector<bool> visible;
  visible.reserve(mesh.vertices.size());
  for (const Vector3& vertex : mesh.vertices) {
    visible.push_back(range.Holds((vertex - lattice.origin) * toFractional + cell, kRounding) &&
                      (!sphere || (vertex + translation).DistanceTo(sphere->centre) <= sphere->radius));
  }
  const auto isVisible = [&](const MeshTriangle& t) { return visible[t[0]] || visible[t[1]] || visible[t[2]]; };
  LobeTriangles kept;
  std::ranges::copy_if(mesh.triangles.positive, std::back_inserter(kept.positive), isVisible);
  std::ranges::copy_if(mesh.triangles.negative, std::back_inserter(kept.negative), isVisible);
  return kept;
}

}  // namespace

IsoSurfaceMesh GenerateIsoSurface(std::shared_ptr<const IsoDataSet> dataSet, const GridBox& box, double isoLevel) {
  IsoSurfaceMesh mesh;
  mesh.dataSet = std::move(dataSet);
  mesh.box = box;
  mesh.isoLevel = isoLevel;
  if (mesh.dataSet->values.empty()) return mesh;

  if (!mesh.dataSet->isSigned) {
    mesh.triangles.positive = LobeTracer{mesh, 1, isoLevel}.Trace();
  } else if (isoLevel != 0) {
    mesh.triangles.positive = LobeTracer{mesh, 1, std::abs(isoLevel)}.Trace();
    mesh.triangles.negative = LobeTracer{mesh, -1, std::abs(isoLevel)}.Trace();
  }
  CalculateNormals(mesh);
  return mesh;
}

std::vector<SurfaceImage> BuildPeriodicSurfaces(const std::shared_ptr<const IsoSurfaceMesh>& mesh,
                                                const GridBox& lattice, const CellRange& range,
                                                const std::optional<ClipSphere>& sphere) {
  std::vector<SurfaceImage> images;
  const Vector3 first = Floor(range.min);
  const Vector3 count = -Floor(-range.max) - first;
  for (int i = 0; i < count.x; ++i) {
    for (int j = 0; j < count.y; ++j) {
      for (int k = 0; k < count.z; ++k) {
        const Vector3 cell{first.x + i, first.y + j, first.z + k};
        const bool whole =
            !sphere && mesh->box == lattice && range.Holds(cell, 0) && range.Holds(cell + Vector3{1, 1, 1}, 0);
        images.push_back({cell * lattice.edges, whole ? std::shared_ptr<const LobeTriangles>{mesh, &mesh->triangles}
                                                      : std::make_shared<const LobeTriangles>(
                                                            VisibleTriangles(*mesh, lattice, cell, range, sphere))});
      }
    }
  }
  return images;
}

}  // namespace osprey
