#include "tools/crystal/lattice_planes.h"

#include <array>
#include <functional>

#include "base/text.h"
#include "geometry/measure.h"

namespace osprey {
namespace {

constexpr Colour kPlaneRed{1, 0, 0};
constexpr int kMostSteps = 10000;

// The range widened by s times its upper bounds on each side.
struct Bounds {
  Vector3 min, max;
  bool Holds(const Vector3& p) const {
    for (int axis = 0; axis < 3; ++axis) {
      if (p[axis] < min[axis] || p[axis] > max[axis]) return false;
    }
    return true;
  }
};

// A corner walks from its intercept along the plane, while its condition holds, and then moves s steps further.
// Only a positive index moves a walk towards a bound that its condition tests; when every index is negative the walk
// would go on for ever, and it ends where it leaves the widened range instead. Any other walk keeps to its condition
// alone, so that a plane shrunk by the size keeps the corners of its full walk.
struct Walk {
  Vector3 start, step;
  bool starts;
  std::function<bool(const Vector3&)> goesOn;
};

bool WalksEnd(const Vector3& inverse) { return inverse.x > 0 || inverse.y > 0 || inverse.z > 0; }

Vector3 Corner(const Walk& walk, double size, const Bounds& widened, bool ends) {
  int steps = 0;
  if (walk.starts) {
    Vector3 position = walk.start;
    do {
      position += walk.step;
      ++steps;
    } while (walk.goesOn(position) && (ends || widened.Holds(position)) && steps < kMostSteps);
  }
  return walk.start + walk.step * (steps + size);
}

using Corners = std::vector<std::array<Vector3, 3>>;

Corners ThreeIndices(const Vector3& inverse, const CellRange& r, double size, const Bounds& w) {
  const double u = inverse.x, v = inverse.y, z = inverse.z;
  const Walk a{{u, 0, 0}, {u, -v / 2, -z / 2}, u < r.max.x && r.min.y < 0 && r.min.z < 0,
               [&](const Vector3& p) { return p.x < r.max.x && p.y > r.min.y && p.z > r.min.z; }};
  const Walk b{{0, v, 0}, {-u / 2, v, -z / 2}, v < r.max.y && r.min.x < 0 && r.min.z < 0,
               [&](const Vector3& p) { return p.y < r.max.y && p.x > r.min.x && p.z > r.min.z; }};
  const Walk c{{0, 0, z}, {-u / 2, -v / 2, z}, z < r.max.z && r.min.y < 0 && r.min.x < 0,
               [&](const Vector3& p) { return p.z < r.max.z && p.y > r.min.y && p.x > r.min.x; }};
  const bool ends = WalksEnd(inverse);
  return {{Corner(a, size, w, ends), Corner(b, size, w, ends), Corner(c, size, w, ends)}};
}

// P before Q in the order a, b, c; R the third axis.
Corners TwoIndices(int P, int Q, int R, const Vector3& inverse, const CellRange& r, double size, const Bounds& w) {
  const double p = inverse[P], q = inverse[Q];
  const auto point = [&](double onP, double onQ) {
    Vector3 result;
    result[P] = onP;
    result[Q] = onQ;
    return result;
  };
  constexpr double kMargin = 0.01;
  const Walk toP{point(p, 0), point(p, -q), r.min[Q] < 0 && p < r.max[P],
                 [&](const Vector3& x) { return x[Q] > r.min[Q] && x[P] < r.max[P]; }};
  const Walk toQ{point(0, q), point(-p, q), q < r.max[Q] - kMargin && r.min[P] < 0,
                 [&](const Vector3& x) { return x[Q] < r.max[Q] - kMargin && x[P] > r.min[P]; }};
  const bool ends = WalksEnd(inverse);
  const Vector3 cp = Corner(toP, size, w, ends), cq = Corner(toQ, size, w, ends);
  const auto at = [&](Vector3 corner, double onR) { return (corner[R] = onR), corner; };
  const double low = w.min[R], high = w.max[R];
  if (R == 0) return {{at(cq, low), at(cq, high), at(cp, low)}, {at(cp, low), at(cq, high), at(cp, high)}};
  return {{at(cp, low), at(cp, high), at(cq, low)}, {at(cq, low), at(cp, high), at(cq, high)}};
}

// A rectangle at P = 1 / index over the widened range; Q before R.
Corners OneIndex(int P, const Vector3& inverse, const Bounds& w) {
  const int Q = P == 0 ? 1 : 0, R = P == 2 ? 1 : 2;
  const auto point = [&](double onQ, double onR) {
    Vector3 result;
    result[P] = inverse[P];
    result[Q] = onQ;
    result[R] = onR;
    return result;
  };
  return {{point(w.min[Q], w.min[R]), point(w.max[Q], w.min[R]), point(w.min[Q], w.max[R])},
          {point(w.min[Q], w.max[R]), point(w.max[Q], w.max[R]), point(w.max[Q], w.min[R])}};
}

}  // namespace

std::string MillerText(const Miller& indices) { return Sprintf("%d %d %d", indices.h, indices.k, indices.l); }

std::vector<TriangleRecord> LatticePlaneFaces(const CellRecord& cell, const Miller& indices, double size) {
  const std::array<int, 3> hkl{indices.h, indices.k, indices.l};
  Vector3 inverse;
  std::vector<int> nonzero;
  for (int axis = 0; axis < 3; ++axis) {
    if (hkl[axis] == 0) continue;
    inverse[axis] = 1.0 / hkl[axis];
    nonzero.push_back(axis);
  }
  const CellRange& range = cell.range;
  const Bounds widened{range.min - range.max * size, range.max + range.max * size};
  Corners corners;
  if (nonzero.size() == 3) corners = ThreeIndices(inverse, range, size, widened);
  if (nonzero.size() == 2) corners = TwoIndices(nonzero[0], nonzero[1], 3 - nonzero[0] - nonzero[1], inverse, range,
                                                size, widened);
  if (nonzero.size() == 1) corners = OneIndex(nonzero[0], inverse, widened);

  std::vector<TriangleRecord> faces;
  for (const std::array<Vector3, 3>& fractional : corners) {
    TriangleRecord face;
    for (int i = 0; i < 3; ++i) face.vertices[i] = cell.ToCartesian(fractional[i]);
    face.planeIndices = hkl;
    face.colour = kPlaneRed;
    face.ComputeNormal();
    if (faces.empty()) face.showNormal = true;
    else face.normal = faces.front().normal;
    faces.push_back(face);
  }
  return faces;
}

int HideBeyondPlane(molData& record, const TriangleRecord& face, bool againstNormal) {
  constexpr double kTolerance = 0.001;  // angstrom
  int hidden = 0;
  const Vector3 normal = face.normal.Normalized();
  for (AtomRecord& atom : record.atoms) {
    if (!atom.HasPosition(record.Frame())) continue;
    const double distance = normal.Dot(PositionInFrame(record, atom, record.Frame()) - face.vertices[0]);
    if (againstNormal ? distance < -kTolerance : distance > kTolerance) {
      hidden += atom.drawn ? 1 : 0;
      atom.drawn = false;
    }
  }
  return hidden;
}

std::optional<CellRange> RangeForPlaneSupercell(const CellRange& range, const Miller& indices, const Vector3& normal,
                                                bool againstNormal) {
  const std::array<int, 3> hkl{indices.h, indices.k, indices.l};
  if (hkl[0] != 0 && hkl[1] != 0 && hkl[2] != 0) return std::nullopt;
  CellRange widened = range;
  for (int axis = 0; axis < 3; ++axis) {
    if (hkl[axis] == 0) continue;
    if (againstNormal != (normal[axis] < 0)) {
      widened.min[axis] = range.min[axis] == 0 ? -1 : 2 * range.min[axis];
    } else {
      widened.max[axis] = 2 * range.max[axis];
    }
  }
  return widened;
}

}  // namespace osprey
