// A continuation walk on a cubic lattice: a point on the surface is found by bisection between a point inside and one
// outside a lobe near an atom; its cube is polygonised with the marching-cubes table, and each face that the surface
// crosses leads to the neighbour behind it. Corner values and edge vertices are kept, so each is computed once.
//
// Each lobe is traced in the field sign * psi - level of its own sign, so that a cube that holds corners of a positive
// and a negative lobe (near a nodal plane close to a nucleus) still cuts both apart, and every lobe closes.
#include "volume/orbital_lobes.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "base/error.h"
#include "base/text.h"
#include "volume/cube_table.h"

namespace osprey {

namespace {

struct LatticePoint {
  int i = 0, j = 0, k = 0;
  bool operator==(const LatticePoint&) const = default;
};

struct PointHash {
  std::size_t operator()(const LatticePoint& p) const {
    return std::size_t(p.i) * 73856093u ^ std::size_t(p.j) * 19349663u ^ std::size_t(p.k) * 83492791u;
  }
};

struct EdgeKey {
  LatticePoint a, b;
  bool operator==(const EdgeKey&) const = default;
};

struct EdgeHash {
  std::size_t operator()(const EdgeKey& e) const { return PointHash{}(e.a) * 31 + PointHash{}(e.b); }
};

struct Vertex {
  Vector3 position;
  Vector3 normal;  // into the lobe
};

struct Signed {
  Vector3 point;
  double value = 0;
};

class LobeWalk {
 public:
  LobeWalk(const OrbitalModel& model, int mo, const LobeOptions& options)
      : model_{model}, mo_{mo}, options_{options}, table_{BuildCubeTable()} {}

  std::vector<TriangleRecord> Run() {
    bounds_ = Bounds();
    bool first = true;
    for (const OrbitalCentre& centre : model_.centres) {
      for (int t = 0; t < 8; ++t) {
        const double w = 2 * options_.seedOffset;
        const Vector3 seed = centre.position + Vector3{((t >> 2 & 1) - 0.5) * w, ((t >> 1 & 1) - 0.5) * w,
                                                       ((t & 1) - 0.5) * w};
        sign_ = 0;
        const std::optional<Signed> in = FindSignedPoint(true, seed);
        if (!in) continue;
        sign_ = Psi(in->point) >= 0 ? 1 : -1;
        const std::optional<Signed> out = FindSignedPoint(false, seed);
        if (!out) continue;
        const Vector3 start = Converge(in->point, out->point, in->value);
        LatticePoint cube;
        if (first) origin_ = start;
        else {
          // The cube that holds the point: rounding, not truncation, which could give a cube that the surface misses.
          const Vector3 offset = (start - origin_) / options_.cubeSize;
          cube = {int(std::lround(offset.x)), int(std::lround(offset.y)), int(std::lround(offset.z))};
          if (OutOfBounds(cube)) continue;
        }
        first = false;
        if (!Visited().insert(cube).second) continue;
        Trace(cube);
      }
    }
    return std::move(triangles_);
  }

 private:
  int Bounds() const {
    Vector3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    for (const OrbitalCentre& c : model_.centres)
      for (int a = 0; a < 3; ++a) {
        low[a] = std::min(low[a], c.position[a]);
        high[a] = std::max(high[a], c.position[a]);
      }
    double extent = 0;
    for (int a = 0; a < 3 && !model_.centres.empty(); ++a) extent = std::max(extent, high[a] - low[a]);
    return int(std::ceil((2 * options_.margin + extent) / (2 * options_.cubeSize)));
  }

  bool OutOfBounds(const LatticePoint& c) const {
    return std::abs(c.i) > bounds_ || std::abs(c.j) > bounds_ || std::abs(c.k) > bounds_;
  }

  double Psi(const Vector3& p) const { return EvaluateOrbital(model_, mo_, p); }
  // Before a lobe's sign is known, |psi| - level.
  double F(const Vector3& p) const {
    const double psi = Psi(p);
    return (sign_ == 0 ? std::abs(psi) : sign_ * psi) - options_.level;
  }
  int Side() const { return sign_ > 0 ? 0 : 1; }
  std::unordered_set<LatticePoint, PointHash>& Visited() { return visited_[Side()]; }

  std::optional<Signed> FindSignedPoint(bool inside, const Vector3& around) {
    double range = options_.cubeSize;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int tries = 0; tries < 10000; ++tries) {
      const Vector3 p = around + Vector3{range * (unit(random_) - 0.5), range * (unit(random_) - 0.5),
                                         range * (unit(random_) - 0.5)};
      const double value = F(p);
      if ((value > 0) == inside) return Signed{p, value};
      range *= 1.005;
    }
    return std::nullopt;
  }

  // Ten bisections between a point inside (F > 0) and one outside.
  Vector3 Converge(const Vector3& p1, const Vector3& p2, double f1) const {
    Vector3 pos = f1 < 0 ? p2 : p1, neg = f1 < 0 ? p1 : p2;
    for (int i = 0; i < 10; ++i) {
      const Vector3 mid = (pos + neg) * 0.5;
      if (F(mid) > 0) pos = mid;
      else neg = mid;
    }
    return (pos + neg) * 0.5;
  }

  Vector3 PositionOf(const LatticePoint& p) const {
    const double s = options_.cubeSize;
    return origin_ + Vector3{(p.i - 0.5) * s, (p.j - 0.5) * s, (p.k - 0.5) * s};
  }

  double Corner(const LatticePoint& p) {
    auto& corners = corners_[Side()];
    const auto found = corners.find(p);
    if (found != corners.end()) return found->second;
    const double value = F(PositionOf(p));
    corners.emplace(p, value);
    return value;
  }

  static LatticePoint CornerPoint(const LatticePoint& cube, int n) {
    return {cube.i + (n >> 2 & 1), cube.j + (n >> 1 & 1), cube.k + (n & 1)};
  }

  void Trace(const LatticePoint& start) {
    std::vector<LatticePoint> stack{start};
    while (!stack.empty()) {
      const LatticePoint cube = stack.back();
      stack.pop_back();
      std::array<double, 8> values;
      int pattern = 0;
      for (int n = 0; n < 8; ++n) {
        values[n] = Corner(CornerPoint(cube, n));
        if (values[n] > 0) pattern |= 1 << n;
      }
      Polygonise(cube, pattern);
      // Faces: low and high i (corners with bit 2 clear or set), then j (bit 1), then k (bit 0).
      for (int face = 0; face < 6; ++face) {
        const int bit = 2 - face / 2, side = face % 2;
        bool anyIn = false, anyOut = false;
        for (int n = 0; n < 8; ++n)
          if ((n >> bit & 1) == side) (values[n] > 0 ? anyIn : anyOut) = true;
        if (!anyIn || !anyOut) continue;
        LatticePoint next = cube;
        const int step = side ? 1 : -1;
        if (bit == 2) next.i += step;
        else if (bit == 1) next.j += step;
        else next.k += step;
        if (OutOfBounds(next) || !Visited().insert(next).second) continue;
        stack.push_back(next);
      }
    }
  }

  int EdgeVertex(const LatticePoint& cube, int edge) {
    LatticePoint a = CornerPoint(cube, kCubeEdges[edge].lowCorner), b = CornerPoint(cube, kCubeEdges[edge].highCorner);
    const EdgeKey key{a, b};
    auto& edges = edges_[Side()];
    const auto found = edges.find(key);
    if (found != edges.end()) return found->second;
    const Vector3 position = Converge(PositionOf(a), PositionOf(b), Corner(a));
    const double f = F(position), delta = options_.cubeSize / 100;
    Vector3 normal{F(position + Vector3{delta, 0, 0}) - f, F(position + Vector3{0, delta, 0}) - f,
                   F(position + Vector3{0, 0, delta}) - f};
    if (normal.Length() > 0) normal = normal.Normalized();
    vertices_.push_back({position, normal});
    const int index = int(vertices_.size()) - 1;
    edges.emplace(key, index);
    return index;
  }

  void Polygonise(const LatticePoint& cube, int pattern) {
    for (const std::array<int, 3>& triangle : table_[pattern]) {
      std::array<int, 3> v;
      for (int c = 0; c < 3; ++c) v[c] = EdgeVertex(cube, triangle[c]);
      AddTriangle(v);
    }
  }

  // A triangle whose corners lie on lobes of different sign is dropped.
  void AddTriangle(const std::array<int, 3>& v) {
    std::array<double, 3> psi;
    for (int c = 0; c < 3; ++c) psi[c] = Psi(vertices_[v[c]].position);
    const bool positive = psi[0] >= 0;
    if ((psi[1] >= 0) != positive || (psi[2] >= 0) != positive) return;
    TriangleRecord t;
    Vector3 sum;
    for (int c = 0; c < 3; ++c) {
      t.vertices[c] = vertices_[v[c]].position;
      t.vertexNormals[c] = vertices_[v[c]].normal * -1.0;
      sum += vertices_[v[c]].normal;
    }
    t.normal = sum * (-1.0 / 3);
    t.opacity = 0.5;
    t.colour = positive ? options_.positive : options_.negative;
    triangles_.push_back(t);
  }

  const OrbitalModel& model_;
  const int mo_;
  const LobeOptions& options_;
  const CubeTable table_;
  std::minstd_rand random_{1};
  int bounds_ = 0;
  Vector3 origin_;
  int sign_ = 0;  // of the lobe being traced
  std::array<std::unordered_set<LatticePoint, PointHash>, 2> visited_;
  std::array<std::unordered_map<LatticePoint, double, PointHash>, 2> corners_;
  std::array<std::unordered_map<EdgeKey, int, EdgeHash>, 2> edges_;
  std::vector<Vertex> vertices_;
  std::vector<TriangleRecord> triangles_;
};

}  // namespace

std::vector<TriangleRecord> BuildOrbitalLobes(const OrbitalModel& model, int mo, const LobeOptions& options) {
  if (mo < 0 || mo >= int(model.moNumbers.size()))
    throw Error(Sprintf("The orbital lines hold no block %d (of %d).", mo + 1, int(model.moNumbers.size())));
  return LobeWalk{model, mo, options}.Run();
}

}  // namespace osprey
