#include "volume/contour_strips.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

// In units of the squared diagonal of a fine cell.
constexpr double kWeldDistance = 10;
constexpr double kClosedForArea = 20;

double SquaredGap(const ContourGrid& grid, const FinePoint& a, const FinePoint& b) {
  const auto square = [](double x, double y) { return x * x + y * y; };
  return square((a.x - b.x) * grid.StepX(), (a.y - b.y) * grid.StepY()) / square(grid.StepX(), grid.StepY());
}

bool IsClosed(const ContourGrid& grid, const PointStrip& strip) {
  return SquaredGap(grid, strip.front(), strip.back()) < kWeldDistance;
}

// `shared` is the number of points to drop from the end of `other` that meets `base`.
template <class Meet>
bool Attach(PointStrip& base, PointStrip& other, int shared, const Meet& meet) {
  if (base.empty() || other.empty()) return false;
  if (meet(base.back(), other.front())) {
    base.insert(base.end(), other.begin() + shared, other.end());
  } else if (meet(base.front(), other.back())) {
    base.insert(base.begin(), other.begin(), other.end() - shared);
  } else if (meet(base.back(), other.back())) {
    base.insert(base.end(), other.rbegin() + shared, other.rend());
  } else if (meet(base.front(), other.front())) {
    base.insert(base.begin(), other.rbegin(), other.rend() - shared);
  } else {
    return false;
  }
  other.clear();
  return true;
}

// Lets each strip take in the later ones for as long as any fits.
template <class Absorb>
void Merge(std::vector<PointStrip>& strips, const Absorb& absorb) {
  for (auto base = strips.begin(); base != strips.end(); ++base) {
    for (bool grown = !base->empty(); grown;) {
      grown = false;
      for (auto other = base + 1; other != strips.end(); ++other) grown |= absorb(*base, *other);
    }
  }
  std::erase_if(strips, [](const PointStrip& strip) { return strip.empty(); });
}

}  // namespace

bool JoinStrips(PointStrip& base, PointStrip& other) { return Attach(base, other, 1, std::equal_to<>{}); }

bool WeldStrips(const ContourGrid& grid, PointStrip& base, PointStrip& other) {
  return Attach(base, other, 0,
                [&](const FinePoint& a, const FinePoint& b) { return SquaredGap(grid, a, b) < kWeldDistance; });
}

std::vector<PointStrip> AssembleStrips(const ContourGrid& grid, std::span<const ContourSegment> segments, int level) {
  std::vector<PointStrip> strips;
  for (const ContourSegment& segment : segments) {
    if (segment.level != level || segment.from == segment.to) continue;
    PointStrip piece{segment.from, segment.to};
    if (std::ranges::none_of(strips, [&](PointStrip& strip) { return JoinStrips(strip, piece); })) {
      strips.push_back(std::move(piece));
    }
  }
  Merge(strips, JoinStrips);

  std::vector<PointStrip> finished;
  std::vector<PointStrip> open;
  for (PointStrip& strip : strips) (IsClosed(grid, strip) ? finished : open).push_back(std::move(strip));
  const bool alone = open.size() == 1;
  Merge(open, [&](PointStrip& base, PointStrip& other) { return WeldStrips(grid, base, other); });

  for (PointStrip& strip : open) {
    if (!IsClosed(grid, strip)) {
      if (!EndsOnBoundary(grid, strip)) {
        throw Error{Sprintf("unpaird open strip at %d!", alone ? 3 : &strip == &open.back() ? 2 : 1)};
      }
      ShowMessage("# open strip ends on boundary, continue.\n");
    }
    finished.push_back(std::move(strip));
  }
  return finished;
}

bool EndsOnBoundary(const ContourGrid& grid, const PointStrip& strip) {
  const auto onBoundary = [&](const FinePoint& p) {
    return p.x == 0 || p.x == grid.fineCols || p.y == 0 || p.y == grid.fineRows;
  };
  return !strip.empty() && onBoundary(strip.front()) && onBoundary(strip.back());
}

double StripArea(const ContourGrid& grid, const PointStrip& strip) {
  if (strip.empty()) return 0;
  if (SquaredGap(grid, strip.front(), strip.back()) > kClosedForArea) {
    ShowMessage("# open curve!\n");
    return 0;
  }
  double twice = 0;
  FinePoint from = strip.back();
  for (const FinePoint& to : strip) {
    twice += grid.X(from.x) * grid.Y(to.y) - grid.X(to.x) * grid.Y(from.y);
    from = to;
  }
  return twice / 2;
}

double OutlierFraction(const ContourGrid& grid, const PointStrip& strip, double limit) {
  if (strip.empty()) return 0;
  const auto outliers = std::ranges::count_if(
      strip, [&](const FinePoint& p) { return std::abs(grid.X(p.x)) > limit || std::abs(grid.Y(p.y)) > limit; });
  return static_cast<double>(outliers) / static_cast<double>(strip.size());
}

void ShowLevelStrips(const ContourGrid& grid, double levelValue, std::span<const PointStrip> strips) {
  ShowMessage(Sprintf("Level : %f", levelValue));
  ShowMessage(Sprintf("Number of strips : %d", strips.size()));
  ShowMessage("i np start end xstart ystart xend yend");
  const auto index = [&](const FinePoint& p) { return p.x + p.y * (grid.fineCols + 1); };
  for (std::size_t k = 0; k < strips.size(); ++k) {
    const FinePoint& first = strips[k].front();
    const FinePoint& last = strips[k].back();
    ShowMessage(Sprintf("%d %d %d %d %g %g %g %g\r\n", k, strips[k].size(), index(first), index(last), grid.X(first.x),
                        grid.Y(first.y), grid.X(last.x), grid.Y(last.y)));
  }
}

}  // namespace osprey
