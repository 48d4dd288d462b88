#include "volume/contour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace osprey {
namespace {

struct Cell {
  int x1;
  int x2;
  int y1;
  int y2;
};

// Where a level crosses one side of a cell.
struct Crossing {
  double fraction;
  FinePoint point;
};

class ContourTracer {
 public:
  ContourTracer(const ContourGrid& grid, std::span<const double> levels,
                const std::function<double(double, double)>& field)
      : grid_{grid}, levels_{levels}, field_{field}, values_(Index({0, grid.fineRows + 1})), states_(values_.size()) {}

  // All cells are divided before any is traced, because a side must be cut where its finer neighbour cuts it.
  std::vector<ContourSegment> Trace() {
    ForEachCell([this](const Cell& cell) {
      for (const FinePoint& corner : Corners(cell)) states_[Index(corner)] = State::Corner;
    });
    ForEachCell([this](const Cell& cell) { EmitCellSegments(cell); });
    return std::move(segments_);
  }

 private:
  enum class State : std::uint8_t { Unknown, Evaluated, Corner };

  static std::array<FinePoint, 4> Corners(const Cell& c) {
    return {{{c.x1, c.y1}, {c.x2, c.y1}, {c.x1, c.y2}, {c.x2, c.y2}}};
  }

  std::size_t Index(const FinePoint& p) const { return p.x + static_cast<std::size_t>(grid_.fineCols + 1) * p.y; }

  double FieldAt(const FinePoint& p) {
    const std::size_t index = Index(p);
    if (states_[index] == State::Unknown) {
      values_[index] = field_(grid_.X(p.x), grid_.Y(p.y));
      states_[index] = State::Evaluated;
    }
    return values_[index];
  }

  template <class Visit>
  void ForEachCell(const Visit& visit) {
    const auto xCut = [this](int i) { return i * grid_.fineCols / grid_.coarseXCount; };
    const auto yCut = [this](int j) { return j * grid_.fineRows / grid_.coarseYCount; };
    for (int j = 0; j < grid_.coarseYCount; ++j) {
      for (int i = 0; i < grid_.coarseXCount; ++i) RefineCells({xCut(i), xCut(i + 1), yCut(j), yCut(j + 1)}, visit);
    }
  }

  template <class Visit>
  void RefineCells(const Cell& cell, const Visit& visit) {
    if (cell.x1 == cell.x2 || cell.y1 == cell.y2) return;
    std::array<double, 4> corners{};
    std::ranges::transform(Corners(cell), corners.begin(), [this](const FinePoint& p) { return FieldAt(p); });
    if (cell.x2 > cell.x1 + 1 || cell.y2 > cell.y1 + 1) {
      const int x = (cell.x1 + cell.x2) / 2;
      const int y = (cell.y1 + cell.y2) / 2;
      const double centre = FieldAt({x, y});
      if (std::ranges::count_if(corners, [&](double v) { return v > centre; }) > 2 ||
          std::ranges::count_if(corners, [&](double v) { return v < centre; }) > 2) {
        RefineCells({cell.x1, x, cell.y1, y}, visit);
        RefineCells({x, cell.x2, cell.y1, y}, visit);
        RefineCells({cell.x1, x, y, cell.y2}, visit);
        RefineCells({x, cell.x2, y, cell.y2}, visit);
        return;
      }
    }
    visit(cell);
  }

  // Goes along the side from corner to corner of the cells on either side of it.
  std::optional<Crossing> Cross(const FinePoint& from, const FinePoint& to, double level) {
    const bool above = FieldAt(from) > level;
    if (above == (FieldAt(to) > level)) return std::nullopt;
    const int length = to.x - from.x + to.y - from.y;
    const auto at = [&](int n) {
      return to.x > from.x ? FinePoint{from.x + n, from.y} : FinePoint{from.x, from.y + n};
    };
    int last = 0;
    for (int n = 1; n <= length; ++n) {
      if (states_[Index(at(n))] != State::Corner || std::isnan(FieldAt(at(n)))) continue;
      if ((FieldAt(at(n)) > level) != above) {
        const double place = last + (n - last) * (level - FieldAt(at(last))) / (FieldAt(at(n)) - FieldAt(at(last)));
        return Crossing{place / length, at(static_cast<int>(std::lround(place)))};
      }
      last = n;
    }
    return std::nullopt;
  }

  void EmitCellSegments(const Cell& cell) {
    const auto [p11, p21, p12, p22] = Corners(cell);
    const double f11 = FieldAt(p11), f21 = FieldAt(p21), f12 = FieldAt(p12), f22 = FieldAt(p22);
    if (!std::isfinite(f11 + f21 + f12 + f22)) return;
    const auto [lowest, highest] = std::minmax({f11, f21, f12, f22});

    for (int k = 0; k < std::ssize(levels_); ++k) {
      const double level = levels_[k];
      if (lowest > level || highest <= level) continue;
      std::vector<Crossing> cuts;
      for (const auto& cut :
           {Cross(p11, p12, level), Cross(p11, p21, level), Cross(p12, p22, level), Cross(p21, p22, level)}) {
        if (cut) cuts.push_back(*cut);
      }
      if (cuts.size() == 2) segments_.push_back({k, cuts[0].point, cuts[1].point});
      if (cuts.size() == 4) EmitSaddle(cell, k, cuts);
    }
  }

  // The field where the two chords meet decides which corners are connected. `cuts`: left, bottom, top, right.
  void EmitSaddle(const Cell& cell, int k, const std::vector<Crossing>& cuts) {
    const Crossing &left = cuts[0], &bottom = cuts[1], &top = cuts[2], &right = cuts[3];
    const double rise = right.fraction - left.fraction;
    const double lean = top.fraction - bottom.fraction;
    const double t = lean * rise == 1 ? 0.5 : (bottom.fraction * rise + left.fraction) / (1 - lean * rise);
    const double s = t * lean + bottom.fraction;
    const double value = field_(grid_.X(std::lerp(cell.x1, cell.x2, s)), grid_.Y(std::lerp(cell.y1, cell.y2, t)));

    const auto emit = [&](const Crossing& a, const Crossing& b) { segments_.push_back({k, a.point, b.point}); };
    if (value == levels_[k]) {
      emit(bottom, top);
      emit(left, right);
    } else if ((value > levels_[k]) == (FieldAt({cell.x2, cell.y2}) > levels_[k])) {
      emit(left, top);
      emit(bottom, right);
    } else {
      emit(left, bottom);
      emit(top, right);
    }
  }

  const ContourGrid& grid_;
  std::span<const double> levels_;
  const std::function<double(double, double)>& field_;
  std::vector<double> values_;
  std::vector<State> states_;
  std::vector<ContourSegment> segments_;
};

}  // namespace

std::vector<ContourSegment> ComputeContours(const ContourGrid& grid, std::span<const double> levels,
                                            const std::function<double(double x, double y)>& field) {
  return ContourTracer{grid, levels, field}.Trace();
}

}  // namespace osprey
