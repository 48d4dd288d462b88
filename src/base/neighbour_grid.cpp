#include "base/neighbour_grid.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

using Bin = std::array<std::int64_t, 3>;

constexpr double kBinWidthPerRadius = 1.5;
constexpr double kNarrowestBin = 1e-6;
constexpr double kLargestRadius = 1e100;
constexpr double kMostBinsPerAxis = 1 << 20;
constexpr double kMostBinsPerSearch = 4e6;
// No crystal has a period this short. A garbled cell that has one would put millions of images within reach.
constexpr double kThinnestCell = 0.25;
constexpr double kMostBinsPerSearchInThinCell = 200;
// In a reduced cell the nearest image is never further away than this, in fractional coordinates.
constexpr double kNearestImageReach = 1.5;

// The same lattice on its shortest vectors (Minkowski), so that an oblique cell costs no more than a square one.
Matrix3 Reduced(Matrix3 lattice) {
  for (int round = 0; round < 1000; ++round) {
    const Matrix3 before = lattice;
    for (int i = 0; i < 3; ++i) {
      const Vector3 b = lattice[(i + 1) % 3];
      const Vector3 c = lattice[(i + 2) % 3];
      Vector3& a = lattice[i];
      for (const Vector3& step : {b, c, b + c, b - c}) {
        const Vector3 shorter = a - step * std::round(a.Dot(step) / step.SquaredLength());
        if (shorter.SquaredLength() < a.SquaredLength() * (1 - 1e-9)) a = shorter;
      }
    }
    if (lattice == before) break;
  }
  return lattice;
}

std::int64_t BinIndex(double coordinate) {
  return static_cast<std::int64_t>(std::floor(std::clamp(coordinate, -1e15, 1e15)));
}

// Bins 2^21 apart share a key, which only costs a distance test.
std::uint64_t KeyOf(const Bin& bin) {
  constexpr std::uint64_t kMask = (1 << 21) - 1;
  return (bin[0] & kMask) << 42 | (bin[1] & kMask) << 21 | (bin[2] & kMask);
}

}  // namespace

// The bins form a hash table with chaining, so empty space takes no memory.
struct NeighbourGrid::State {
  struct Point {
    Vector3 position;  // inside the cell, if there is one
    std::uint64_t key = 0;
    int next = -1;
  };

  double radius = 0;
  std::optional<Matrix3> lattice;
  Matrix3 inverse;
  Bin binCounts{};
  double mostBins = kMostBinsPerSearch;
  Vector3 scale;  // from fractional (in open space: Cartesian) coordinates to bins
  Vector3 reach;  // the radius in those coordinates
  std::vector<Point> points;
  int slotBits = 4;
  std::vector<int> heads = std::vector<int>(1 << slotBits, -1);

  std::size_t SlotOf(std::uint64_t key) const { return key * 0x9E3779B97F4A7C15 >> (64 - slotBits); }

  void Link(int index) {
    if (points[index].position.IsFinite()) points[index].next = std::exchange(heads[SlotOf(points[index].key)], index);
  }

  // Moves `position` into the cell and returns its coordinates.
  Vector3 Wrap(Vector3& position) const {
    if (!lattice) return position;
    const Vector3 fractional = position * inverse;
    const Vector3 cells = Floor(fractional);
    position -= cells * *lattice;
    return fractional - cells;
  }

  template <class Visit>
  void VisitBin(Bin bin, Vector3 place, const Visit& visit) const {
    for (int axis = 0; lattice && axis < 3; ++axis) {
      const std::int64_t count = binCounts[axis];
      if (bin[axis] >= 0 && bin[axis] < count) continue;
      const std::int64_t cells = (bin[axis] < 0 ? bin[axis] - count + 1 : bin[axis]) / count;
      bin[axis] -= cells * count;
      place -= (*lattice)[axis] * static_cast<double>(cells);
    }
    const std::uint64_t key = KeyOf(bin);
    for (int i = heads[SlotOf(key)]; i >= 0; i = points[i].next) {
      if (points[i].key != key) continue;
      const Vector3 offset = points[i].position - place;
      if (offset.SquaredLength() <= radius * radius) visit(Neighbour{i, offset});
    }
  }

  template <class Visit>
  void Search(Vector3 place, double longestReach, const Visit& visit) const {
    const Vector3 at = Wrap(place);
    if (points.empty() || !place.IsFinite()) return;
    Bin low{};
    Bin high{};
    double binCount = 1;
    for (int axis = 0; axis < 3; ++axis) {
      const double span = std::min(reach[axis], longestReach) * (1 + 1e-9) + 1e-12;
      low[axis] = BinIndex((at[axis] - span) * scale[axis]);
      high[axis] = BinIndex((at[axis] + span) * scale[axis]);
      binCount *= static_cast<double>(high[axis] - low[axis] + 1);
    }
    if (binCount > mostBins)
      throw Error{Sprintf("The cell is too small to look for neighbours within %g angstrom", radius)};
    for (std::int64_t i = low[0]; i <= high[0]; ++i)
      for (std::int64_t j = low[1]; j <= high[1]; ++j)
        for (std::int64_t k = low[2]; k <= high[2]; ++k) VisitBin({i, j, k}, place, visit);
  }
};

NeighbourGrid::NeighbourGrid(double radius, const std::optional<Matrix3>& lattice) : state_{std::make_unique<State>()} {
  State& state = *state_;
  state.radius = radius > 0 ? std::min(radius, kLargestRadius) : 0;
  const double binWidth = std::max(state.radius * kBinWidthPerRadius, kNarrowestBin);
  state.scale = Vector3{1, 1, 1} / binWidth;
  state.reach = Vector3{1, 1, 1} * state.radius;
  if (!lattice || !Invert3x3(*lattice)) return;

  const Matrix3 reduced = Reduced(*lattice);
  const std::optional<Matrix3> inverse = Invert3x3(reduced);
  if (!inverse) return;
  state.lattice = reduced;
  state.inverse = *inverse;
  for (int axis = 0; axis < 3; ++axis) {
    const double height = 1 / inverse->Column(axis).Length();
    state.scale[axis] = std::clamp(std::floor(height / binWidth), 1.0, kMostBinsPerAxis);
    state.binCounts[axis] = static_cast<std::int64_t>(state.scale[axis]);
    state.reach[axis] = state.radius / height;
    if (height < kThinnestCell) state.mostBins = kMostBinsPerSearchInThinCell;
  }
}

NeighbourGrid::NeighbourGrid(std::span<const Vector3> points, double radius, const std::optional<Matrix3>& lattice)
    : NeighbourGrid{radius, lattice} {
  state_->points.reserve(points.size());
  for (const Vector3& point : points) Add(point);
}

NeighbourGrid::NeighbourGrid(NeighbourGrid&&) noexcept = default;
NeighbourGrid& NeighbourGrid::operator=(NeighbourGrid&&) noexcept = default;
NeighbourGrid::~NeighbourGrid() = default;

int NeighbourGrid::Add(const Vector3& point) {
  State& state = *state_;
  Vector3 position = point;
  const Vector3 at = state.Wrap(position);
  Bin bin{};
  for (int axis = 0; axis < 3 && position.IsFinite(); ++axis) {
    bin[axis] = BinIndex(at[axis] * state.scale[axis]);
    if (state.lattice) bin[axis] = std::min(bin[axis], state.binCounts[axis] - 1);
  }
  const int index = static_cast<int>(state.points.size());
  state.points.push_back({position, KeyOf(bin)});
  if (2 * state.points.size() > state.heads.size()) {
    state.heads.assign(std::size_t{1} << ++state.slotBits, -1);
    for (int i = 0; i < index; ++i) state.Link(i);
  }
  state.Link(index);
  return index;
}

void NeighbourGrid::ForEachNear(const Vector3& place, const std::function<void(const Neighbour&)>& visit) const {
  state_->Search(place, HUGE_VAL, visit);
}

std::optional<NeighbourGrid::Neighbour> NeighbourGrid::FindNearest(const Vector3& place,
                                                                   const std::function<bool(int)>& accept) const {
  std::optional<Neighbour> nearest;
  state_->Search(place, state_->lattice ? kNearestImageReach : HUGE_VAL, [&](const Neighbour& candidate) {
    const auto rank = [](const Neighbour& n) { return std::pair{n.offset.SquaredLength(), n.index}; };
    if ((!nearest || rank(candidate) < rank(*nearest)) && (!accept || accept(candidate.index))) nearest = candidate;
  });
  return nearest;
}

}  // namespace osprey
