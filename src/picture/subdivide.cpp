#include "picture/subdivide.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>
#include <unordered_map>

namespace osprey {
namespace {

bool RangesMeet(double aMin, double aMax, double bMin, double bMax) {
  return bMin >= aMin ? bMin <= aMax : bMax > aMin;
}

bool IsTubeEnd(PrimitiveKind kind) { return kind == PrimitiveKind::TubeEndFirst || kind == PrimitiveKind::TubeEndSecond; }

struct Stage {
  int segments;
  int limit;
};

// Only faces whose depth ranges interleave, and whose x and y ranges meet, are cut; ranges that touch are not.
void ResolveOverlap(std::vector<Primitive>& as, std::size_t a, std::vector<Primitive>& bs, std::size_t b,
                    const Stage& stage) {
  const Box boxA = as[a].box;
  const Box boxB = bs[b].box;
  if (boxB.min.z >= boxA.max.z || boxA.min.z >= boxB.max.z) return;
  if (!RangesMeet(boxA.min.x, boxA.max.x, boxB.min.x, boxB.max.x)) return;
  if (!RangesMeet(boxA.min.y, boxA.max.y, boxB.min.y, boxB.max.y)) return;
  if (SubdivideQuad(as, a, stage.segments, stage.limit)) as[a].kind = PrimitiveKind::Replaced;
  if (std::holds_alternative<QuadShape>(bs[b].shape)) {
    if (SubdivideQuad(bs, b, stage.segments, stage.limit)) bs[b].kind = PrimitiveKind::Replaced;
  } else if (std::holds_alternative<TriangleShape>(bs[b].shape)) {
    // An end of a tube inside a ball is hidden by the ball anyway.
    if (IsTubeEnd(bs[b].kind) || SubdivideTriangle(bs, b, stage.segments, stage.limit))
      bs[b].kind = PrimitiveKind::Replaced;
  }
}

// The faces of other lists binned by their boxes in x and y, so that a face meets only those that may overlap it.
class FaceGrid {
 public:
  using Key = std::pair<std::size_t, std::size_t>;  // list, face

  FaceGrid(std::vector<std::vector<Primitive>*> lists, double cell) : lists_{std::move(lists)}, cell_{cell} {
    for (std::size_t list = 0; list < lists_.size(); ++list) {
      for (std::size_t face = 0; face < lists_[list]->size(); ++face) {
        if ((*lists_[list])[face].kind != PrimitiveKind::Replaced) Insert({list, face});
      }
    }
  }

  std::vector<Primitive>& List(std::size_t list) { return *lists_[list]; }

  void Insert(const Key& key) {
    ForCells((*lists_[key.first])[key.second].box, [&](long long cell) { cells_[cell].push_back(key); });
  }

  // The live faces whose boxes may overlap `box`, in list order.
  std::vector<Key> Near(const Box& box) const {
    std::vector<Key> found;
    ForCells(box, [&](long long cell) {
      const auto at = cells_.find(cell);
      if (at == cells_.end()) return;
      for (const Key& key : at->second) {
        const Primitive& face = (*lists_[key.first])[key.second];
        if (face.kind != PrimitiveKind::Replaced && MayOverlap(box, face.box)) found.push_back(key);
      }
    });
    std::ranges::sort(found);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }

  // What ResolveOverlap needs before it cuts anything.
  static bool MayOverlap(const Box& a, const Box& b) {
    return b.min.z < a.max.z && a.min.z < b.max.z && b.min.x <= a.max.x && b.max.x >= a.min.x &&
           b.min.y <= a.max.y && b.max.y >= a.min.y;
  }

 private:
  template <class Visit>
  void ForCells(const Box& box, const Visit& visit) const {
    const auto index = [&](double v) { return static_cast<long long>(std::floor(v / cell_)); };
    for (long long x = index(box.min.x); x <= index(box.max.x); ++x) {
      for (long long y = index(box.min.y); y <= index(box.max.y); ++y) visit(x * 2'000'003 + y);
    }
  }

  std::vector<std::vector<Primitive>*> lists_;
  double cell_;
  std::unordered_map<long long, std::vector<Key>> cells_;
};

// Every face of `own` against the faces of the grid's lists, in list order; the pieces made on the way are visited
// too, as a walk to the current end of each list would.
void CompareAll(std::vector<Primitive>& own, FaceGrid& grid, const Stage& stage) {
  using Key = FaceGrid::Key;
  for (std::size_t a = 0; a < own.size(); ++a) {
    if (own[a].kind == PrimitiveKind::Replaced) continue;
    const std::vector<Key> found = grid.Near(own[a].box);
    std::priority_queue<Key, std::vector<Key>, std::greater<>> made;  // pieces cut on the way, which come later
    std::size_t next = 0;
    while (own[a].kind != PrimitiveKind::Replaced && (next < found.size() || !made.empty())) {
      Key key;
      if (!made.empty() && (next == found.size() || made.top() < found[next])) {
        key = made.top();
        made.pop();
      } else {
        key = found[next++];
      }
      std::vector<Primitive>& other = grid.List(key.first);
      if (other[key.second].kind == PrimitiveKind::Replaced) continue;
      const std::size_t before = other.size();
      ResolveOverlap(own, a, other, key.second, stage);
      for (std::size_t piece = before; piece < other.size(); ++piece) {
        grid.Insert({key.first, piece});
        if (FaceGrid::MayOverlap(own[a].box, other[piece].box)) made.push({key.first, piece});
      }
    }
  }
}

double DistanceToLine(const Vector3& point, const Segment& line) {
  const Vector3 along = line.to - line.from;
  const double length = along.Length();
  return length > 0 ? (point - line.from).Cross(along).Length() / length : point.DistanceTo(line.from);
}

bool Overlaps(const PrimitiveGroup& a, const PrimitiveGroup& b) {
  return a.radius + b.radius > a.centre.DistanceTo(b.centre);
}

// The later atoms that overlap `first`, in list order, found by a sweep along x.
std::vector<std::size_t> OverlappingAtoms(const std::vector<PrimitiveGroup>& groups,
                                          const std::vector<std::size_t>& byLeftEdge, double widest, std::size_t first) {
  const PrimitiveGroup& atom = groups[first];
  const auto left = [&](std::size_t n) { return groups[n].centre.x - groups[n].radius; };
  auto from = std::ranges::lower_bound(byLeftEdge, atom.centre.x - atom.radius - 2 * widest, {}, left);
  std::vector<std::size_t> found;
  for (; from != byLeftEdge.end() && left(*from) <= atom.centre.x + atom.radius; ++from) {
    if (*from > first && Overlaps(atom, groups[*from])) found.push_back(*from);
  }
  std::ranges::sort(found);
  return found;
}

// Pieces lie within the face they replace, so the box holds while faces are cut.
std::optional<Box> GroupBox(const PrimitiveGroup& group) {
  if (group.items.empty()) return std::nullopt;
  Box box = group.items.front().box;
  for (const Primitive& item : group.items) {
    for (int axis = 0; axis < 3; ++axis) {
      box.min[axis] = std::min(box.min[axis], item.box.min[axis]);
      box.max[axis] = std::max(box.max[axis], item.box.max[axis]);
    }
  }
  return box;
}

bool BoxesMeet(const Box& a, const Box& b) {
  for (int axis = 0; axis < 3; ++axis) {
    if (a.max[axis] < b.min[axis] || b.max[axis] < a.min[axis]) return false;
  }
  return true;
}

}  // namespace

bool SubdivideQuad(std::vector<Primitive>& faces, std::size_t index, int segments, int limit) {
  const auto* shape = std::get_if<QuadShape>(&faces[index].shape);
  if (shape == nullptr || shape->level >= limit) return false;
  const QuadShape face = *shape;
  const PrimitiveKind kind = faces[index].kind;
  const int colourIndex = faces[index].colourIndex;
  const int n = std::max(segments, 1);
  const auto& c = face.corners;
  const Vector3 dAB = (c[1] - c[0]) / n;
  const Vector3 dDC = (c[2] - c[3]) / n;
  for (int i = 0; i < n; ++i) {
    const Vector3 p0 = c[0] + dAB * i, p1 = c[0] + dAB * (i + 1);
    const Vector3 s = (c[3] + dDC * i - p0) / n;
    const Vector3 t = (c[3] + dDC * (i + 1) - p1) / n;
    for (int j = 0; j < n; ++j) {
      QuadShape piece = face;
      piece.corners = {p0 + s * j, p1 + t * j, p1 + t * (j + 1), p0 + s * (j + 1)};
      piece.level = face.level + 1;
      faces.push_back(MakeQuad(std::move(piece), kind, colourIndex));
    }
  }
  return true;
}

bool SubdivideTriangle(std::vector<Primitive>& faces, std::size_t index, int segments, int limit) {
  const auto* shape = std::get_if<TriangleShape>(&faces[index].shape);
  if (shape == nullptr || shape->level >= limit) return false;
  const TriangleShape face = *shape;
  const PrimitiveKind kind = faces[index].kind;
  const int colourIndex = faces[index].colourIndex;
  const int n = std::max(segments, 1);
  const auto& c = face.corners;
  const auto grid = [&](int j, int k) {
    if (j == n) return c[2];
    const Vector3 left = c[0].Lerp(c[2], static_cast<double>(j) / n);
    const Vector3 right = c[1].Lerp(c[2], static_cast<double>(j) / n);
    return left.Lerp(right, static_cast<double>(k) / (n - j));
  };
  const auto add = [&](const Vector3& p, const Vector3& q, const Vector3& r) {
    TriangleShape piece = face;
    piece.corners = {p, q, r};
    piece.level = face.level + 1;
    faces.push_back(MakeTriangle(std::move(piece), kind, colourIndex));
  };
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n - j; ++k) {
      add(grid(j, k), grid(j + 1, k), grid(j, k + 1));
      if (k >= 1) add(grid(j, k), grid(j + 1, k), grid(j + 1, k - 1));
    }
  }
  return true;
}

void SubdivideOverlaps(VectorPicture& picture, const Progress& progress) {
  auto& groups = picture.groups;
  const int segments = picture.options.Segments();
  const int iterations = std::max(picture.options.iterations, 0);
  std::vector<std::size_t> atoms;
  double widest = 0;
  for (std::size_t n = 0; n < groups.size(); ++n) {
    if (groups[n].kind == PrimitiveGroup::Kind::Atom) atoms.push_back(n), widest = std::max(widest, groups[n].radius);
  }
  std::vector<std::optional<Box>> faceBoxes(groups.size());
  for (std::size_t n = 0; n < groups.size(); ++n) {
    if (groups[n].kind == PrimitiveGroup::Kind::Faces) faceBoxes[n] = GroupBox(groups[n]);
  }
  std::vector<std::size_t> byLeftEdge = atoms;
  std::ranges::sort(byLeftEdge, {}, [&](std::size_t n) { return groups[n].centre.x - groups[n].radius; });

  const double cell = std::max(widest, 1e-3) / 4;
  for (std::size_t done = 0; done < atoms.size(); ++done) {
    const std::size_t first = atoms[done];
    ReportProgress(progress, static_cast<double>(done) / atoms.size());
    const Stage closeAtoms{segments, iterations};
    for (const std::size_t second : OverlappingAtoms(groups, byLeftEdge, widest, first)) {
      FaceGrid grid{{&groups[second].items}, cell};
      CompareAll(groups[first].items, grid, closeAtoms);
    }
    const PrimitiveGroup& atom = groups[first];
    std::vector<std::vector<Primitive>*> near;
    for (std::size_t n = 0; n < groups.size(); ++n) {
      PrimitiveGroup& other = groups[n];
      const bool nearTube = other.kind == PrimitiveGroup::Kind::Tube && AtomNearTube(atom, other);
      const Vector3 reach{atom.radius, atom.radius, atom.radius};
      const bool nearFaces = faceBoxes[n] && BoxesMeet(*faceBoxes[n], {atom.centre - reach, atom.centre + reach});
      if (nearTube || nearFaces) near.push_back(&other.items);
    }
    FaceGrid grid{std::move(near), cell};
    CompareAll(groups[first].items, grid, {segments, iterations / 2});
  }
}

namespace {

int AxisCode(double aMin, double aMax, double bMin, double bMax) {
  if (bMin >= aMin && bMax <= aMax) return 1;
  if (bMin >= aMin && bMin <= aMax && bMax > aMax) return 2;
  if (bMin < aMin && bMax > aMin && bMax <= aMax) return 4;
  if (bMin < aMin && bMax > aMax) return 8;
  return 0;
}

int InterleavedAxisCode(double aMin, double aMax, double bMin, double bMax) {
  if (bMin >= aMin && bMax <= aMax) return 1;
  if (bMin >= aMin && aMax > bMin && bMax > aMax) return 2;
  if (bMin < aMin && bMax > aMin && aMax > bMax) return 4;
  if (bMin < aMin && bMax >= aMax) return 8;
  return 0;
}

}  // namespace

int ClassifyOverlap(const Box& a, const Box& b) {
  const int x = AxisCode(a.min.x, a.max.x, b.min.x, b.max.x);
  const int y = AxisCode(a.min.y, a.max.y, b.min.y, b.max.y);
  if (x == 0 || y == 0) return 0;
  const int depth = b.min.z >= a.max.z ? 100 : a.min.z >= b.max.z ? 200 : 800;
  return depth + 10 * x + y;
}

int ClassifyInterleavedOverlap(const Box& a, const Box& b) {
  if (!(b.min.z < a.max.z && a.min.z < b.max.z)) return 0;
  const int x = InterleavedAxisCode(a.min.x, a.max.x, b.min.x, b.max.x);
  const int y = InterleavedAxisCode(a.min.y, a.max.y, b.min.y, b.max.y);
  return x == 0 || y == 0 ? 0 : 10 * x + y;
}

void ResolveOverlapWithHiding(std::vector<Primitive>& as, std::size_t a, std::vector<Primitive>& bs, std::size_t b,
                              int segments, int limit) {
  const int code = ClassifyOverlap(as[a].box, bs[b].box);
  constexpr int kInFrontCovering = 188;
  constexpr int kBehindInside = 211;
  if (code == kInFrontCovering) {
    as[a].kind = PrimitiveKind::Replaced;
  } else if (code == kBehindInside) {
    bs[b].kind = PrimitiveKind::Replaced;
  } else if (code > 800) {
    ResolveOverlap(as, a, bs, b, {segments, limit});
  }
}

bool AtomNearTube(const PrimitiveGroup& atom, const PrimitiveGroup& tube) {
  return atom.radius >= 0 && atom.radius + tube.width > DistanceToLine(atom.centre, tube.axis);
}

void CollectPrimitives(VectorPicture& picture) {
  // The writer's sort keeps this order among equal depths; atoms come nearest first.
  std::ranges::stable_sort(picture.groups, {}, [](const PrimitiveGroup& group) {
    return std::pair{group.kind, group.kind == PrimitiveGroup::Kind::Atom ? -group.centre.z : 0.0};
  });
  for (PrimitiveGroup& group : picture.groups) {
    for (Primitive& primitive : group.items) {
      if (primitive.kind != PrimitiveKind::Replaced) picture.primitives.push_back(std::move(primitive));
    }
  }
  picture.groups.clear();
}

}  // namespace osprey
