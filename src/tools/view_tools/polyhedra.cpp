#include "tools/view_tools/polyhedra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>

#include "base/neighbour_grid.h"
#include "geometry/atom_search.h"

namespace osprey {
namespace {

double D2(const Vector3& p, const Vector3& q) { return (p - q).SquaredLength(); }

// Two squared distances are related when they are equal or one is `factor` times the other, within `t`.
bool Related(double x, double y, double t, double factor) {
  return std::abs(x - y) < t || std::abs(x - factor * y) < t || std::abs(factor * x - y) < t;
}

template <std::size_t N>
Vector3 Mean(const std::array<Vector3, N>& points) {
  Vector3 sum;
  for (const Vector3& p : points) sum += p;
  return sum / static_cast<double>(N);
}

const std::vector<std::vector<int>> kTetrahedronFaces{{0, 2, 1}, {0, 3, 2}, {0, 3, 1}, {1, 2, 3}};
// A, B, C, D, E, F: F is opposite A, D opposite B.
const std::vector<std::vector<int>> kOctahedronFaces{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                                     {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
// A, S0, S1 on one cap, S2, S3, S4 on the other; S2 is A's partner, S4 S0's, S3 S1's. Sides in perimeter order.
const std::vector<std::vector<int>> kPrismFaces{{0, 1, 2}, {3, 5, 4}, {0, 1, 5, 3}, {0, 2, 4, 3}, {1, 2, 4, 5}};
// a, b, c, d, e, f, g, h
const std::vector<std::vector<int>> kCubeFaces{{0, 1, 2, 3}, {0, 1, 4, 5}, {0, 3, 6, 5},
                                               {1, 2, 7, 4}, {4, 5, 6, 7}, {2, 3, 6, 7}};

// What the searches work on: the corner candidates, the limits, and where the centres are looked up.
struct Search {
  const molData& record;
  const PolyhedronRequest& request;
  int frame = 0;
  std::vector<AtomId> ids;
  std::vector<Vector3> points;
  std::vector<Vector3> centres;  // listed mode
  double tol = 0, minDist2 = 0, maxDist2 = 0, maxEdge2 = 0;
  bool exhaustive = false;
  std::vector<Polyhedron> found;
  bool passed = false;  // a candidate passed the geometric test: "All" then tries no tetrahedra

  bool InRange(int p, int q) const {
    const double d2 = D2(points[p], points[q]);
    return minDist2 < d2 && d2 < maxEdge2;
  }
  bool InShell(const Vector3& centre, int p) const {
    const double d2 = D2(centre, points[p]);
    return minDist2 < d2 && d2 < maxDist2;
  }

  // What lies at a candidate's centre, as the mode wants it; prisms are never tested.
  bool CentreAccepts(const Vector3& centre, double tolerance) const {
    switch (request.centreMode) {
      case CentreMode::All: return true;
      case CentreMode::None: return !FindElementAtPosition(record, centre, frame, tolerance);
      case CentreMode::Listed: break;
    }
    const std::optional<int> element = FindElementAtPosition(record, centre, frame, tolerance);
    return element && std::ranges::find(request.centreElements, *element) != request.centreElements.end();
  }

  template <std::size_t N>
  void Keep(PolyhedronKind kind, const std::array<int, N>& order, const Vector3& centre) {
    Polyhedron polyhedron{.kind = kind, .centre = centre, .tag = PolyhedronTag(kind, request.centreMode)};
    for (const int index : order) {
      polyhedron.corners.push_back(ids[index]);
      polyhedron.positions.push_back(points[index]);
    }
    found.push_back(std::move(polyhedron));
  }

  // The candidates after `first` that a set starting there can reach, in index order.
  std::vector<int> Following(int first, double reach2) const;
  std::vector<int> Around(const Vector3& centre) const;

  std::optional<NeighbourGrid> grid;
  double gridRadius = 0;
};

std::vector<int> Search::Following(int first, double reach2) const {
  std::vector<int> rest;
  if (exhaustive) {
    for (int i = first + 1; i < static_cast<int>(points.size()); ++i) rest.push_back(i);
    return rest;
  }
  grid->ForEachNear(points[first], [&](const NeighbourGrid::Neighbour& n) {
    if (n.index > first && n.offset.SquaredLength() <= reach2) rest.push_back(n.index);
  });
  std::ranges::sort(rest);
  return rest;
}

std::vector<int> Search::Around(const Vector3& centre) const {
  std::vector<int> shell;
  if (exhaustive) {
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
      if (InShell(centre, i)) shell.push_back(i);
    return shell;
  }
  grid->ForEachNear(centre, [&](const NeighbourGrid::Neighbour& n) {
    if (InShell(centre, n.index)) shell.push_back(n.index);
  });
  std::ranges::sort(shell);
  return shell;
}

// ---- tetrahedra

struct Trial {
  bool passed = false;
  Vector3 centre;
};

Trial TestTetrahedron(const Search& s, const std::array<int, 4>& c) {
  const auto& p = s.points;
  const double d12 = D2(p[c[0]], p[c[1]]);
  if (!(d12 <= s.maxEdge2 && std::abs(d12 - D2(p[c[0]], p[c[2]])) <= s.tol &&
        std::abs(d12 - D2(p[c[0]], p[c[3]])) <= s.tol))
    return {};
  const Vector3 z = Mean(std::array{p[c[0]], p[c[1]], p[c[2]], p[c[3]]});
  const double r1 = D2(p[c[0]], z);
  for (int x = 1; x < 4; ++x)
    if (!(std::abs(r1 - D2(p[c[x]], z)) < s.tol)) return {};
  return {true, z};
}

bool Within(const Vector3& a, const Vector3& b, double tolerance) {
  return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance && std::abs(a.z - b.z) < tolerance;
}

// Quadruples i < j < k < l from `first`, or around `centre` (which then ends at its first tetrahedron).
void SearchTetrahedraFrom(Search& s, std::span<const int> list, int first, const Vector3* centre) {
  const auto& p = s.points;
  for (std::size_t jj = 0; jj < list.size(); ++jj) {
    const int j = list[jj];
    const double dij = D2(p[first], p[j]);
    if (dij > s.maxEdge2) continue;
    std::vector<int> rest;  // the geometric test wants every corner at the first edge's distance from the first
    for (std::size_t kk = jj + 1; kk < list.size(); ++kk)
      if (std::abs(D2(p[first], p[list[kk]]) - dij) <= s.tol) rest.push_back(list[kk]);
    for (std::size_t kk = 0; kk < rest.size(); ++kk)
      for (std::size_t ll = kk + 1; ll < rest.size(); ++ll) {
        const std::array c{first, j, rest[kk], rest[ll]};
        if (!(std::abs(dij - D2(p[c[2]], p[c[3]])) < s.tol)) continue;
        const Trial trial = TestTetrahedron(s, c);
        if (!trial.passed) continue;
        s.passed = true;
        if (centre ? !Within(trial.centre, *centre, s.tol) : !s.CentreAccepts(trial.centre, 0.1)) continue;
        s.Keep(PolyhedronKind::Tetrahedron, c, trial.centre);
        if (centre) return;
      }
  }
}

void SearchTetrahedra(Search& s) {
  const double reach2 = s.maxEdge2 + std::abs(s.tol);
  if (s.request.centreMode != CentreMode::Listed) {
    for (int a = 0; a < static_cast<int>(s.points.size()); ++a) SearchTetrahedraFrom(s, s.Following(a, reach2), a, nullptr);
    return;
  }
  for (const Vector3& centre : s.centres) {
    const std::vector<int> shell = s.Around(centre);
    const std::size_t before = s.found.size();
    for (std::size_t i = 0; i < shell.size() && s.found.size() == before; ++i)
      SearchTetrahedraFrom(s, std::span{shell}.subspan(i + 1), shell[i], &centre);
  }
}

// ---- octahedra and prisms: six corners, paired (a, b), (c, d), (e, f)

struct SixKind {
  PolyhedronKind kind;
  double pairTolerance;  // on the relations of the pairs' squared distances
  double factor;
  double width;          // of the geometric test
};

// Sorted squared distances from the first corner.
std::array<double, 5> FromFirst(const Search& s, const std::array<int, 6>& c) {
  std::array<double, 5> d{};
  for (int i = 0; i < 5; ++i) d[i] = D2(s.points[c[0]], s.points[c[i + 1]]);
  std::ranges::sort(d);
  return d;
}

// The octahedron's corners A..F with F opposite A and D opposite B, or nothing.
std::optional<std::array<int, 6>> TestOctahedron(const Search& s, std::array<int, 6> c, const SixKind& kind,
                                                 Vector3& centre) {
  const auto& p = s.points;
  const std::array<double, 5> d = FromFirst(s, c);
  const double w = kind.width;
  const bool regular = kind.kind == PolyhedronKind::RegularOctahedron;
  if (!(d[0] <= s.maxEdge2 && std::abs(d[0] - d[1]) <= w && std::abs(d[0] - d[2]) <= w &&
        std::abs(d[3] - d[0]) <= w && (!regular || std::abs(d[0] - d[4]) >= w)))
    return {};
  std::array<Vector3, 6> corners;
  for (int i = 0; i < 6; ++i) corners[i] = p[c[i]];
  centre = Mean(corners);
  const double rA = D2(p[c[0]], centre);
  for (int i = 1; i < 6; ++i)
    if (!(std::abs(rA - D2(p[c[i]], centre)) < w)) return {};
  if (!(std::abs(2 * d[0] - d[4]) < w)) return {};
  // The apex opposite A is the corner farthest from it, and the corner opposite B in the square the one farthest from
  // B: a tolerance cannot tell them apart in a strongly distorted octahedron.
  auto farthest = [&](int from, int begin, int end) {
    int best = begin;
    for (int i = begin + 1; i < end; ++i)
      if (D2(p[c[from]], p[c[i]]) > D2(p[c[from]], p[c[best]])) best = i;
    return best;
  };
  std::swap(c[farthest(0, 1, 6)], c[5]);
  std::swap(c[farthest(1, 2, 5)], c[3]);
  return c;
}

// The prism's corners A, S0..S4, or nothing.
std::optional<std::array<int, 6>> TestPrism(const Search& s, const std::array<int, 6>& c, Vector3& centre) {
  const auto& p = s.points;
  const std::array<double, 5> d = FromFirst(s, c);
  const double x = std::sqrt(d[0] * d[1]) + d[2];  // A to the far corners: cap edge, then partner edge
  if (!(d[0] <= s.maxEdge2 && std::abs(d[0] - d[1]) <= s.tol && std::abs(d[0] - d[2]) <= s.tol &&
        std::abs(d[3] - x) <= s.tol && std::abs(x - d[4]) <= s.tol))
    return {};
  std::array<int, 5> others{c[1], c[2], c[3], c[4], c[5]};
  std::ranges::stable_sort(others, {}, [&](int i) { return D2(p[c[0]], p[i]); });
  // Of A's three near corners, the two nearest each other share A's cap; the third is A's partner. Distances from A
  // alone cannot tell them apart when the cap edge equals the height.
  std::array<int, 3> near{others[0], others[1], others[2]};
  const std::array<std::array<int, 3>, 3> splits{{{0, 1, 2}, {0, 2, 1}, {1, 2, 0}}};
  const auto best = std::ranges::min_element(
      splits, {}, [&](const std::array<int, 3>& t) { return D2(p[near[t[0]]], p[near[t[1]]]); });
  int s0 = near[(*best)[0]], s1 = near[(*best)[1]], s2 = near[(*best)[2]];
  int s3 = others[3], s4 = others[4];
  if (D2(p[s0], p[s3]) < D2(p[s0], p[s4])) std::swap(s3, s4);  // S4 is S0's partner
  std::array<Vector3, 6> corners;
  for (int i = 0; i < 6; ++i) corners[i] = p[c[i]];
  centre = Mean(corners);
  return std::array{c[0], s0, s1, s2, s3, s4};
}

// Whether the squared distances from the first corner chosen so far can still end in a passing set: every test wants
// the nearest (s0) at most `spread` below all but `outliers` of them, and all below 2 s0 + `top`.
bool Feasible(std::span<const double> values, const SixKind& kind) {
  const double m = *std::ranges::min_element(values);
  const bool prism = kind.kind == PolyhedronKind::Prism;
  const double spread = std::abs(kind.width), top = prism ? 3 * std::abs(kind.width) : std::abs(kind.width);
  const auto outliers = std::ranges::count_if(values, [&](double v) { return v > m + spread + 1e-9; });
  return outliers <= (prism ? 2 : 1) && *std::ranges::max_element(values) <= 2 * m + top + 1e-9;
}

// Tries one sextuple. Returns true when the search around a listed centre is over.
bool TrySix(Search& s, const std::array<int, 6>& c, const SixKind& kind, const Vector3* listed) {
  Vector3 centre;
  const std::optional<std::array<int, 6>> order =
      kind.kind == PolyhedronKind::Prism ? TestPrism(s, c, centre) : TestOctahedron(s, c, kind, centre);
  if (!order) return false;
  s.passed = true;
  if (kind.kind != PolyhedronKind::Prism) {
    if (listed ? !Within(centre, *listed, kind.width) : !s.CentreAccepts(centre, s.tol)) return false;
  }
  s.Keep(kind.kind, *order, centre);
  return listed != nullptr;
}

// The centred distorted search relates its second pair to the centre's distance from the pair's first corner, its
// third to the centre's distance from the pair's second; the others relate every pair to the first.
bool PairRelated(const Search& s, const SixKind& kind, const Vector3* listed, int a, int b, int c, int d, bool third) {
  const auto& p = s.points;
  if (!s.InRange(c, d)) return false;
  if (listed && kind.kind == PolyhedronKind::DistortedOctahedron)
    return Related(D2(*listed, p[third ? d : c]), D2(p[c], p[d]), kind.pairTolerance, kind.factor);
  return Related(D2(p[c], p[d]), D2(p[a], p[b]), kind.pairTolerance, kind.factor);
}

// Sextuples from `first` over `list` (indices after it, ascending). Returns true when a listed centre is served.
bool SearchSixFrom(Search& s, std::span<const int> list, int first, const SixKind& kind, const Vector3* listed) {
  const auto& p = s.points;
  const int n = static_cast<int>(list.size());
  std::array<double, 5> from{};
  for (int ib = 0; ib < n; ++ib) {
    const int b = list[ib];
    if (!s.InRange(first, b)) continue;
    from[0] = D2(p[first], p[b]);
    for (int ic = ib + 1; ic < n; ++ic) {
      from[1] = D2(p[first], p[list[ic]]);
      if (!Feasible(std::span{from}.first(2), kind)) continue;
      for (int id = ic + 1; id < n; ++id) {
        from[2] = D2(p[first], p[list[id]]);
        if (!Feasible(std::span{from}.first(3), kind)) continue;
        if (!PairRelated(s, kind, listed, first, b, list[ic], list[id], false)) continue;
        for (int ie = id + 1; ie < n; ++ie) {
          from[3] = D2(p[first], p[list[ie]]);
          if (!Feasible(std::span{from}.first(4), kind)) continue;
          for (int jf = ie + 1; jf < n; ++jf) {
            from[4] = D2(p[first], p[list[jf]]);
            if (!Feasible(from, kind)) continue;
            if (!PairRelated(s, kind, listed, first, b, list[ie], list[jf], true)) continue;
            if (TrySix(s, {first, b, list[ic], list[id], list[ie], list[jf]}, kind, listed)) return true;
          }
        }
      }
    }
  }
  return false;
}

void SearchSix(Search& s, PolyhedronKind kindOf) {
  const bool distorted = kindOf == PolyhedronKind::DistortedOctahedron;
  const double w = distorted ? s.tol + 5.0 : s.tol;
  const SixKind kind{kindOf, w * w, distorted ? 3.0 : 2.0, w};
  if (w <= 0 && kindOf != PolyhedronKind::Prism) return;  // no octahedron can pass
  const bool prism = kindOf == PolyhedronKind::Prism;
  if (prism || s.request.centreMode != CentreMode::Listed) {
    const double reach2 = 2 * s.maxEdge2 + (prism ? 3 : 1) * std::abs(w);
    for (int a = 0; a < static_cast<int>(s.points.size()); ++a)
      SearchSixFrom(s, s.Following(a, reach2), a, kind, nullptr);
    return;
  }
  for (const Vector3& centre : s.centres) {
    const std::vector<int> shell = s.Around(centre);
    for (std::size_t i = 0; i < shell.size(); ++i)
      if (SearchSixFrom(s, std::span{shell}.subspan(i + 1), shell[i], kind, &centre)) break;
  }
}

// ---- cubes

// The largest squared distance a cube's corner may have from another: the body diagonal of a cube as large as the
// cell's longest edge, enlarged by a tenth. A molecule has no cell, and then no limit.
double CubeLimit(const Search& s) {
  if (s.record.cell) {
    const CellConstants& k = s.record.cell->Constants();
    const double m = std::max({k.a, k.b, k.c});
    return std::pow(1.1 * std::sqrt(3 * m * m), 2);
  }
  Vector3 low = s.points[0], high = s.points[0];
  for (const Vector3& q : s.points)
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], q[axis]);
      high[axis] = std::max(high[axis], q[axis]);
    }
  return (high - low).SquaredLength() + 1;
}

constexpr double kCubeTolerance = 0.001;  // square angstrom, fixed

// The pre-test of an octuple: every corner's squared distance from the first is one of the kinds of distance between
// cube corners, whichever kind the first pair is. It looks at the corners from the third up to `count`.
bool CubeDistancesFit(const Search& s, const std::array<int, 8>& c, double limit, int count = 8) {
  const auto& p = s.points;
  const double d = D2(p[c[0]], p[c[1]]);
  if (!(d < limit)) return false;
  std::array<double, 7> values{d, 2 * d, 3 * d, d / 2, 1.5 * d, d / 3, 2 * (d / 3)};
  for (double& v : std::span{values}.subspan(1))
    if (v > limit) v = 0;
  for (int x = 2; x < count; ++x) {
    const double dx = D2(p[c[0]], p[c[x]]);
    if (!(dx < limit)) return false;
    if (std::ranges::none_of(values, [&](double v) { return std::abs(dx - v) < kCubeTolerance; })) return false;
  }
  return true;
}

// Labels a to h of a cube (a the first corner, b c d e f g h as the faces want them), or nothing.
std::optional<std::array<int, 8>> LabelCube(const Search& s, const std::array<int, 8>& c, Vector3& centre) {
  const auto& p = s.points;
  std::array<Vector3, 8> corners;
  for (int i = 0; i < 8; ++i) corners[i] = p[c[i]];
  centre = Mean(corners);
  const double r1 = D2(corners[0], centre);
  for (int k = 1; k < 8; ++k)
    if (!(std::abs(r1 - D2(corners[k], centre)) < kCubeTolerance)) return {};
  double q = D2(corners[0], corners[1]);
  for (int k = 2; k < 8; ++k) q = std::min(q, D2(corners[0], corners[k]));
  auto adjacent = [&](int i, int j) { return i != j && std::abs(D2(p[i], p[j]) - q) < kCubeTolerance; };
  std::vector<int> nextToA, rest;
  for (int k = 1; k < 8; ++k) (adjacent(c[0], c[k]) ? nextToA : rest).push_back(c[k]);
  if (nextToA.size() != 3 || rest.size() != 4) return {};
  const int a = c[0], b = nextToA[0], d = nextToA[1], f = nextToA[2];
  auto take = [&](int i, int j) -> std::optional<int> {
    for (const int x : rest)
      if (adjacent(x, i) && adjacent(x, j)) return x;
    return {};
  };
  const std::optional<int> cc = take(b, d), e = take(b, f), g = take(d, f);
  if (!cc || !e || !g) return {};
  const auto h = std::ranges::find_if(rest, [&](int x) { return x != *cc && x != *e && x != *g; });
  if (h == rest.end() || !adjacent(*h, *cc) || !adjacent(*h, *e) || !adjacent(*h, *g)) return {};
  return std::array{a, b, *cc, d, *e, f, *g, *h};
}

void TryCube(Search& s, const std::array<int, 8>& c, double limit) {
  if (!CubeDistancesFit(s, c, limit)) return;
  Vector3 centre;
  const std::optional<std::array<int, 8>> labels = LabelCube(s, c, centre);
  if (!labels || !s.CentreAccepts(centre, 0.1)) return;
  s.passed = true;
  s.Keep(PolyhedronKind::Cube, *labels, centre);
}

void SearchCubesExhaustively(Search& s, double limit) {
  const int n = static_cast<int>(s.points.size());
  std::array<int, 8> c{};
  std::function<void(int, int)> choose = [&](int level, int from) {
    if (level == 8) return TryCube(s, c, limit);
    for (int i = from; i <= n - (8 - level); ++i) {
      c[level] = i;
      if (level >= 1 && !CubeDistancesFit(s, c, limit, level + 1)) continue;  // the same test, a corner at a time
      choose(level + 1, i + 1);
    }
  };
  choose(0, 0);
}

// Three equal, mutually orthogonal edges at the first corner fix the other four corners, which are looked up.
void SearchCubes(Search& s) {
  const double limit = CubeLimit(s);
  if (s.exhaustive) return SearchCubesExhaustively(s, limit);
  const NeighbourGrid lookup{s.points, 0.05};
  // A cube's body diagonal is below the limit, so its edges are below a third of it.
  const double edge2 = limit / 3 + 0.05;
  const NeighbourGrid edges{s.points, std::sqrt(edge2)};
  const auto& p = s.points;
  for (int a = 0; a < static_cast<int>(p.size()); ++a) {
    std::set<std::array<int, 8>> sets;
    std::vector<int> near;
    edges.ForEachNear(p[a], [&](const NeighbourGrid::Neighbour& n) {
      if (n.index > a && n.offset.SquaredLength() <= edge2) near.push_back(n.index);
    });
    std::ranges::sort(near);
    // Loose here: the pre-test and the labels decide, with their own tolerance.
    constexpr double kLoose = 0.02;
    auto equalEdge = [&](int x, double d) { return std::abs(D2(p[a], p[x]) - d) < kLoose * (1 + d); };
    auto diagonal = [&](int x, int y, double d) { return std::abs(D2(p[x], p[y]) - 2 * d) < kLoose * (1 + d); };
    auto corner = [&](const Vector3& place) -> std::optional<int> {
      const auto hit = lookup.FindNearest(place);
      if (!hit || hit->index <= a || hit->offset.SquaredLength() > 0.05 * 0.05) return {};
      return hit->index;
    };
    for (std::size_t i = 0; i < near.size(); ++i) {
      const int b1 = near[i];
      const double d = D2(p[a], p[b1]);
      for (std::size_t j = i + 1; j < near.size(); ++j) {
        const int b2 = near[j];
        if (!equalEdge(b2, d) || !diagonal(b1, b2, d)) continue;
        for (std::size_t k = j + 1; k < near.size(); ++k) {
          const int b3 = near[k];
          if (!equalEdge(b3, d) || !diagonal(b1, b3, d) || !diagonal(b2, b3, d)) continue;
          const Vector3 e1 = p[b1] - p[a], e2 = p[b2] - p[a], e3 = p[b3] - p[a];
          const auto c12 = corner(p[a] + e1 + e2), c13 = corner(p[a] + e1 + e3), c23 = corner(p[a] + e2 + e3),
                     c123 = corner(p[a] + e1 + e2 + e3);
          if (!c12 || !c13 || !c23 || !c123) continue;
          std::array<int, 8> set{a, b1, b2, b3, *c12, *c13, *c23, *c123};
          std::ranges::sort(set);
          if (std::ranges::adjacent_find(set) == set.end()) sets.insert(set);
        }
      }
    }
    for (const std::array<int, 8>& set : sets) TryCube(s, set, limit);  // in the exhaustive search's order
  }
}

// ---- the table of forms

struct FormRow {
  PolyhedronKind kind;
  int leastCorners;
  void (*search)(Search&);
};

void SearchRegular(Search& s) { SearchSix(s, PolyhedronKind::RegularOctahedron); }
void SearchDistorted(Search& s) { SearchSix(s, PolyhedronKind::DistortedOctahedron); }
void SearchPrisms(Search& s) { SearchSix(s, PolyhedronKind::Prism); }

constexpr std::array kForms{
    FormRow{PolyhedronKind::Tetrahedron, 4, SearchTetrahedra},
    FormRow{PolyhedronKind::RegularOctahedron, 6, SearchRegular},
    FormRow{PolyhedronKind::DistortedOctahedron, 6, SearchDistorted},
    FormRow{PolyhedronKind::Prism, 6, SearchPrisms},
    FormRow{PolyhedronKind::Cube, 8, SearchCubes},
};

const FormRow& RowOf(PolyhedronKind kind) {
  return *std::ranges::find(kForms, kind, &FormRow::kind);
}

// The kinds that a form tries in turn; the next only when the one before passed nothing.
std::vector<PolyhedronKind> KindsOf(PolyhedronForm form) {
  switch (form) {
    case PolyhedronForm::All: return {PolyhedronKind::RegularOctahedron, PolyhedronKind::Tetrahedron};
    case PolyhedronForm::RegularOctahedron: return {PolyhedronKind::RegularOctahedron};
    case PolyhedronForm::Tetrahedron: return {PolyhedronKind::Tetrahedron};
    case PolyhedronForm::Cubic: return {PolyhedronKind::Cube};
    case PolyhedronForm::DistortedOctahedron: return {PolyhedronKind::DistortedOctahedron};
    case PolyhedronForm::Prismatic: return {PolyhedronKind::Prism};
  }
  return {};
}

bool Listed(const std::vector<int>& elements, int element) {
  return std::ranges::find(elements, element) != elements.end();
}

// A search with the request's distances, before any corner is gathered.
Search StartSearch(const molData& record, const PolyhedronRequest& request, bool exhaustive) {
  Search s{.record = record, .request = request, .frame = record.Frame()};
  s.tol = request.tolerance;
  s.minDist2 = request.minDist * request.minDist;
  s.maxDist2 = request.maxDist * request.maxDist;
  s.maxEdge2 = 2 * s.maxDist2;
  s.exhaustive = exhaustive;
  return s;
}

Search Prepare(const molData& record, const PolyhedronRequest& request, bool exhaustive) {
  Search s = StartSearch(record, request, exhaustive);
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.IsShown(s.frame)) continue;
    if (Listed(request.cornerElements, atom.element)) {
      s.ids.push_back(atom.id);
      s.points.push_back(atom.GetPosition(s.frame));
    }
    if (request.centreMode == CentreMode::Listed && Listed(request.centreElements, atom.element))
      s.centres.push_back(atom.GetPosition(s.frame));
  }
  return s;
}

// Runs one kind; false when there are too few corners for it.
bool Run(Search& s, PolyhedronKind kind) {
  const FormRow& row = RowOf(kind);
  if (static_cast<int>(s.points.size()) < row.leastCorners) return false;
  if (!s.exhaustive && !s.grid) {
    // Every search bounds how far an accepted set reaches from its first corner, or its centre: about twice the
    // Max.Dist. for six corners. Cubes have grids of their own.
    s.gridRadius = std::sqrt(2 * s.maxEdge2 + 3 * std::abs(s.tol + 5.0)) + 1e-6;
    s.grid.emplace(s.points, s.gridRadius);
  }
  s.passed = false;
  row.search(s);
  return s.passed;
}

std::vector<Polyhedron> Find(const molData& record, const PolyhedronRequest& request, bool exhaustive) {
  Search s = Prepare(record, request, exhaustive);
  for (const PolyhedronKind kind : KindsOf(request.form))
    if (Run(s, kind)) break;
  return std::move(s.found);
}

}  // namespace

int PolyhedronTag(PolyhedronKind kind, CentreMode mode) { return static_cast<int>(kind) | static_cast<int>(mode); }

std::span<const std::vector<int>> PolyhedronFaceCorners(PolyhedronKind kind) {
  switch (kind) {
    case PolyhedronKind::Tetrahedron: return kTetrahedronFaces;
    case PolyhedronKind::RegularOctahedron:
    case PolyhedronKind::DistortedOctahedron: return kOctahedronFaces;
    case PolyhedronKind::Prism: return kPrismFaces;
    case PolyhedronKind::Cube: return kCubeFaces;
  }
  return {};
}

std::vector<Polyhedron> FindPolyhedra(const molData& record, const PolyhedronRequest& request) {
  return Find(record, request, false);
}

std::vector<Polyhedron> FindPolyhedraExhaustively(const molData& record, const PolyhedronRequest& request) {
  return Find(record, request, true);
}

namespace {

template <int N>
FaceRecord<N> MakeFace(const Polyhedron& polyhedron, const std::vector<int>& corners, FaceDrawKind style,
                       const std::optional<Colour>& colour, std::set<std::pair<int, int>>& outlined) {
  FaceRecord<N> face;
  std::array<Vector3, N> points;
  Vector3 mean;
  for (int i = 0; i < N; ++i) {
    face.atoms[i] = polyhedron.corners[corners[i]];
    points[i] = polyhedron.positions[corners[i]];
    mean += points[i];
    const std::pair edge = std::minmax(corners[i], corners[(i + 1) % N]);
    if (!outlined.insert(edge).second) face.hiddenEdges |= 1u << i;
  }
  face.drawKind = style;
  face.planeIndices = {polyhedron.tag, 0, 0};
  face.colour = colour;
  face.SetCorners(points, polyhedron.centre);
  face.normal = mean / N - polyhedron.centre;  // outwards, not normalised
  return face;
}

}  // namespace

int AddPolyhedronFaces(molData& record, std::span<const Polyhedron> polyhedra, FaceDrawKind style,
                       const std::optional<Colour>& colour) {
  int made = 0;
  for (const Polyhedron& polyhedron : polyhedra) {
    std::set<std::pair<int, int>> outlined;  // each edge once, though two faces share it
    for (const std::vector<int>& corners : PolyhedronFaceCorners(polyhedron.kind)) {
      if (corners.size() == 3)
        record.triangles.push_back(MakeFace<3>(polyhedron, corners, style, colour, outlined));
      else
        record.quads.push_back(MakeFace<4>(polyhedron, corners, style, colour, outlined));
      ++made;
    }
  }
  return made;
}

int RemovePolyhedronFaces(molData& record, int tag) {
  auto made = [tag](const auto& face) { return face.planeIndices[0] == tag && face.planeIndices[1] == 0; };
  return static_cast<int>(std::erase_if(record.triangles, made) + std::erase_if(record.quads, made));
}

int RemovePolyhedra(molData& record, const PolyhedronRequest& request) {
  const Search s = Prepare(record, request, true);
  int removed = 0;
  // "All" removes both of the forms that it draws.
  for (const PolyhedronKind kind : KindsOf(request.form))
    if (static_cast<int>(s.points.size()) >= RowOf(kind).leastCorners)
      removed += RemovePolyhedronFaces(record, PolyhedronTag(kind, request.centreMode));
  return removed;
}

std::optional<Polyhedron> PolyhedronOfPicked(const molData& record, const PolyhedronRequest& request) {
  PolyhedronRequest picked = request;
  picked.centreMode = CentreMode::All;
  Search s = StartSearch(record, picked, true);
  for (const AtomRecord& atom : record.atoms)
    if (atom.picked) {
      s.ids.push_back(atom.id);
      s.points.push_back(atom.GetPosition(s.frame));
    }
  std::vector<PolyhedronKind> kinds;
  switch (s.points.size()) {
    case 4: kinds = {PolyhedronKind::Tetrahedron}; break;
    case 6: kinds = {PolyhedronKind::RegularOctahedron, PolyhedronKind::DistortedOctahedron, PolyhedronKind::Prism};
            break;
    case 8: kinds = {PolyhedronKind::Cube}; break;
    default: return {};
  }
  for (const PolyhedronKind kind : kinds)
    if (Run(s, kind)) break;
  if (s.found.empty()) return {};
  return s.found.front();
}

// ---- the search by edge classes

namespace {

// Three edges of one length and three of another, within the tolerance, in the order ab ac ad bc bd cd.
bool TwoEdgeClasses(std::span<const double> m, int n, const std::array<int, 4>& c, double tol) {
  auto value = [&](int p, int q) { return m[static_cast<std::size_t>(c[p]) * n + c[q]]; };
  const std::array<double, 6> e{value(0, 1), value(0, 2), value(0, 3), value(1, 2), value(1, 3), value(2, 3)};
  int count0 = 1, count1 = 0;
  std::optional<double> other;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(e[i] - e[0]) < tol)
      ++count0;
    else if (!other) {
      other = e[i];
      count1 = 1;
    } else if (std::abs(e[i] - *other) < tol)
      ++count1;
  }
  return count0 == 3 && count1 == 3;
}

// Three of the four centre-corner distances equal, the fourth different.
bool CentreFits(std::span<const Vector3> corners, const std::array<int, 4>& c, const Vector3& centre, double tol) {
  std::array<double, 4> r{};
  for (int i = 0; i < 4; ++i) r[i] = D2(centre, corners[c[i]]);
  int pairs = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) pairs += std::abs(r[i] - r[j]) < tol;
  return pairs == 3;
}

}  // namespace

std::vector<EdgeClassTetrahedron> SearchTetrahedraByEdgeClasses(std::span<const Vector3> corners,
                                                                std::span<const double> cornerValues,
                                                                std::span<const Vector3> centres, bool useCentroid,
                                                                double tolerance) {
  const double tol = tolerance < 0 ? 0.0001 : tolerance;
  const int n = static_cast<int>(corners.size());
  if (cornerValues.size() < static_cast<std::size_t>(n) * n) return {};
  std::vector<EdgeClassTetrahedron> found;
  int number = useCentroid ? 0 : 1;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k)
        for (int l = k + 1; l < n; ++l) {
          const std::array c{i, j, k, l};
          if (!TwoEdgeClasses(cornerValues, n, c, tol)) continue;
          if (useCentroid) {
            const Vector3 z = Mean(std::array{corners[i], corners[j], corners[k], corners[l]});
            if (CentreFits(corners, c, z, tol)) found.push_back({c, std::nullopt, z, number++});
            continue;
          }
          for (int centre = 0; centre < static_cast<int>(centres.size()); ++centre)
            if (CentreFits(corners, c, centres[centre], tol)) found.push_back({c, centre, centres[centre], number++});
        }
  return found;
}

int AddEdgeClassTetrahedronFaces(molData& record, std::span<const EdgeClassTetrahedron> found,
                                 std::span<const AtomId> corners, std::span<const Vector3> positions, int tag,
                                 FaceDrawKind style, const std::optional<Colour>& colour) {
  constexpr std::array<std::array<int, 3>, 4> kFaces{{{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}};
  int made = 0;
  for (const EdgeClassTetrahedron& tetrahedron : found) {
    const auto known = [&](int c) { return c < std::ssize(corners) && c < std::ssize(positions); };
    if (!std::ranges::all_of(tetrahedron.corners, known)) continue;
    for (const std::array<int, 3>& face : kFaces) {
      TriangleRecord triangle{.drawKind = style, .hiddenEdges = 1u, .planeIndices = {tag, tetrahedron.number, 0}};
      std::array<Vector3, 3> points;
      for (int i = 0; i < 3; ++i) {
        triangle.atoms[i] = corners[tetrahedron.corners[face[i]]];
        points[i] = positions[tetrahedron.corners[face[i]]];
      }
      triangle.colour = colour;
      triangle.SetCorners(points, tetrahedron.centrePosition);
      record.triangles.push_back(triangle);
      ++made;
    }
  }
  return made;
}

int RemoveEdgeClassTetrahedronFaces(molData& record, int tag, int number) {
  return static_cast<int>(std::erase_if(record.triangles, [&](const TriangleRecord& face) {
    return face.planeIndices[0] == tag && face.planeIndices[1] == number;
  }));
}

}  // namespace osprey
