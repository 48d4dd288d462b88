#include "tools/crystal/brillouin_zone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <numeric>

#include "base/error.h"
#include "spacegroup/setting.h"

namespace osprey {
namespace {

using IntRow = std::array<long, 3>;

// Centring translations are multiples of 1/2 and 1/3, so six times each is whole.
constexpr double kDenominator = 6;

// A basis of the integer lattice that the rows generate, by Euclid's algorithm column by column.
std::array<IntRow, 3> LatticeBasis(std::vector<IntRow> rows) {
  std::array<IntRow, 3> basis{};
  std::size_t top = 0;
  for (int column = 0; column < 3; ++column) {
    while (true) {
      std::size_t pivot = rows.size();
      for (std::size_t i = top; i < rows.size(); ++i) {
        if (rows[i][column] != 0 && (pivot == rows.size() || std::abs(rows[i][column]) < std::abs(rows[pivot][column])))
          pivot = i;
      }
      if (pivot == rows.size()) throw Error{"The cell's lattice has no volume."};
      std::swap(rows[top], rows[pivot]);
      bool reduced = true;
      for (std::size_t i = top + 1; i < rows.size(); ++i) {
        const long factor = rows[i][column] / rows[top][column];
        for (int c = 0; c < 3; ++c) rows[i][c] -= factor * rows[top][c];
        if (rows[i][column] != 0) reduced = false;
      }
      if (reduced) break;
    }
    basis[column] = rows[top++];
  }
  return basis;
}

// Shortens the basis vectors against each other until none gets shorter, so that the Voronoi-relevant vectors
// are small combinations of them.
Matrix3 ReduceBasis(Matrix3 basis) {
  for (int pass = 0; pass < 100; ++pass) {
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (i == j) continue;
        const double factor = std::round(basis[i].Dot(basis[j]) / basis[j].SquaredLength());
        if (factor == 0) continue;
        basis[i] -= basis[j] * factor;
        changed = true;
      }
    }
    if (!changed) break;
  }
  return basis;
}

struct Plane {
  Vector3 normal;   // a lattice vector G
  double distance;  // |G|^2 / 2: the plane holds the points k with k.G = distance
};

bool Inside(const Vector3& point, const Plane& plane) {
  return point.Dot(plane.normal) <= plane.distance * (1 + 1e-8);
}

// The planes of the lattice vectors whose midpoints lie in every other vector's half-space: the cell's faces,
// and perhaps planes that touch it in an edge or a corner, which add no corner or edge of their own.
std::vector<Plane> BoundingPlanes(const Matrix3& basis) {
  constexpr int kReach = 3;
  std::vector<Plane> candidates;
  for (int i = -kReach; i <= kReach; ++i) {
    for (int j = -kReach; j <= kReach; ++j) {
      for (int k = -kReach; k <= kReach; ++k) {
        if (i == 0 && j == 0 && k == 0) continue;
        const Vector3 g = basis[0] * i + basis[1] * j + basis[2] * k;
        candidates.push_back({g, g.SquaredLength() / 2});
      }
    }
  }
  std::vector<Plane> planes;
  for (const Plane& plane : candidates) {
    const Vector3 middle = plane.normal / 2;
    if (std::ranges::all_of(candidates, [&](const Plane& other) { return Inside(middle, other); }))
      planes.push_back(plane);
  }
  return planes;
}

}  // namespace

ZonePolyhedron WignerSeitzCell(const Matrix3& basis) {
  const double volume = std::abs(basis.Determinant());
  if (!(volume > 0) || !std::isfinite(volume)) throw Error{"The lattice has no volume."};
  const Matrix3 reduced = ReduceBasis(basis);
  const std::vector<Plane> planes = BoundingPlanes(reduced);
  const double scale = std::cbrt(volume);

  ZonePolyhedron cell;
  std::vector<std::vector<int>> planesOfCorner;
  for (std::size_t i = 0; i < planes.size(); ++i) {
    for (std::size_t j = i + 1; j < planes.size(); ++j) {
      for (std::size_t k = j + 1; k < planes.size(); ++k) {
        const Matrix3 normals{planes[i].normal, planes[j].normal, planes[k].normal};
        // Nearly parallel faces meet far away or nowhere.
        const double spread = normals[0].Length() * normals[1].Length() * normals[2].Length();
        if (std::abs(normals.Determinant()) < 1e-10 * spread) continue;
        const std::optional<Matrix3> inverse = Invert3x3(normals);
        if (!inverse) continue;
        const Vector3 corner = *inverse * Vector3{planes[i].distance, planes[j].distance, planes[k].distance};
        if (!std::ranges::all_of(planes, [&](const Plane& plane) { return Inside(corner, plane); })) continue;
        const bool known = std::ranges::any_of(
            cell.corners, [&](const Vector3& other) { return other.DistanceTo(corner) < 1e-7 * scale; });
        if (known) continue;
        std::vector<int> on;
        for (std::size_t p = 0; p < planes.size(); ++p) {
          if (std::abs(corner.Dot(planes[p].normal) - planes[p].distance) <= 1e-8 * planes[p].distance)
            on.push_back(static_cast<int>(p));
        }
        cell.corners.push_back(corner);
        planesOfCorner.push_back(std::move(on));
      }
    }
  }
  // Two corners on two common faces are the ends of the edge where those faces meet.
  for (std::size_t a = 0; a < cell.corners.size(); ++a) {
    for (std::size_t b = a + 1; b < cell.corners.size(); ++b) {
      std::vector<int> common;
      std::ranges::set_intersection(planesOfCorner[a], planesOfCorner[b], std::back_inserter(common));
      if (common.size() >= 2) cell.edges.emplace_back(static_cast<int>(a), static_cast<int>(b));
    }
  }
  return cell;
}

Matrix3 PrimitiveLatticeVectors(const CellRecord& cell) {
  std::vector<IntRow> generators{{6, 0, 0}, {0, 6, 0}, {0, 0, 6}};
  for (const Vector3& t : CentringTranslations(cell.setting)) {
    const Vector3 scaled = t * kDenominator;
    generators.push_back({std::lround(scaled.x), std::lround(scaled.y), std::lround(scaled.z)});
  }
  const std::array<IntRow, 3> basis = LatticeBasis(std::move(generators));
  Matrix3 vectors;
  for (int i = 0; i < 3; ++i) {
    const Vector3 fractional = Vector3{double(basis[i][0]), double(basis[i][1]), double(basis[i][2])} / kDenominator;
    vectors[i] = cell.ToCartesian(fractional);
  }
  return vectors;
}

std::vector<Segment> BrillouinZoneEdges(const CellRecord& cell) {
  const Matrix3 primitive = PrimitiveLatticeVectors(cell);
  const std::optional<Matrix3> inverse = Invert3x3(primitive);
  if (!inverse) throw Error{"The cell has no volume."};
  const Matrix3 reciprocal = inverse->Transposed() * (2 * std::numbers::pi);
  const ZonePolyhedron zone = WignerSeitzCell(reciprocal);
  const double factor = std::pow(CellVolume(cell), 2.0 / 3.0) / (4 * std::numbers::pi);
  std::vector<Segment> edges;
  for (const auto& [from, to] : zone.edges) {
    edges.push_back({cell.shift + zone.corners[from] * factor, cell.shift + zone.corners[to] * factor});
  }
  return edges;
}

}  // namespace osprey
