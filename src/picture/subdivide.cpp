#include "picture/subdivide.h"

#include <algorithm>
#include <optional>

namespace osprey {
namespace {

int LevelOf(const Primitive& face) {
  if (const auto* quad = std::get_if<QuadShape>(&face.shape)) return quad->level;
  if (const auto* triangle = std::get_if<TriangleShape>(&face.shape)) return triangle->level;
  return 0;
}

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

// Every walk runs to the current end of its list, so the pieces made on the way are visited too.
void CompareWith(std::vector<Primitive>& atom, std::size_t a, std::vector<Primitive>& other, const Stage& stage) {
  for (std::size_t b = 0; b < other.size() && atom[a].kind != PrimitiveKind::Replaced; ++b) {
    if (other[b].kind != PrimitiveKind::Replaced) ResolveOverlap(atom, a, other, b, stage);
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

void SubdivideOverlaps(VectorPicture& picture) {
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

  for (const std::size_t first : atoms) {
    const Stage closeAtoms{segments, iterations};
    for (const std::size_t second : OverlappingAtoms(groups, byLeftEdge, widest, first)) {
      auto& own = groups[first].items;
      for (std::size_t a = 0; a < own.size(); ++a) {
        if (own[a].kind != PrimitiveKind::Replaced) CompareWith(own, a, groups[second].items, closeAtoms);
      }
    }
    const Stage rest{segments, iterations / 2};
    const PrimitiveGroup& atom = groups[first];
    std::vector<std::size_t> near;
    for (std::size_t n = 0; n < groups.size(); ++n) {
      const PrimitiveGroup& other = groups[n];
      const bool nearTube = other.kind == PrimitiveGroup::Kind::Tube &&
                            atom.radius + other.width > DistanceToLine(atom.centre, other.axis);
      const Vector3 reach{atom.radius, atom.radius, atom.radius};
      const bool nearFaces = faceBoxes[n] && BoxesMeet(*faceBoxes[n], {atom.centre - reach, atom.centre + reach});
      if (nearTube || nearFaces) near.push_back(n);
    }
    auto& own = groups[first].items;
    for (std::size_t a = 0; a < own.size(); ++a) {
      for (const std::size_t n : near) {
        if (own[a].kind != PrimitiveKind::Replaced) CompareWith(own, a, groups[n].items, rest);
      }
    }
  }
}

void CollectPrimitives(VectorPicture& picture) {
  for (PrimitiveGroup& group : picture.groups) {
    for (Primitive& primitive : group.items) {
      if (primitive.kind != PrimitiveKind::Replaced) picture.primitives.push_back(std::move(primitive));
    }
  }
  picture.groups.clear();
}

}  // namespace osprey
