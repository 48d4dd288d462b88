#include "property/series_sum.h"

#include <algorithm>
#include <cmath>

namespace osprey {
namespace {

// Files round their energies, so one grid can differ from itself in the last digit.
bool IsSameGrid(const std::vector<double>& a, const std::vector<double>& b) {
  const double slack = 1e-3 * std::abs(a.back() - a.front()) / static_cast<double>(a.size());
  return std::ranges::equal(a, b, [&](double one, double other) { return std::abs(one - other) <= slack; });
}

// Outside its own window a series has no density, and its integral stays as at that end.
void AddInterpolated(PropertySeries& total, const PropertySeries& series, bool withIntegral) {
  const std::vector<double>& energies = series.y;
  for (std::size_t i = 0; i < total.y.size(); ++i) {
    const double energy = total.y[i];
    const std::size_t above =
        std::min<std::size_t>(std::ranges::lower_bound(energies, energy) - energies.begin(), energies.size() - 1);
    const std::size_t below = above > 0 ? above - 1 : 0;
    const double step = energies[above] - energies[below];
    const double t = step > 0 ? std::min((energy - energies[below]) / step, 1.0) : 0;
    if (energy >= energies.front() && energy <= energies.back())
      total.x[i] += std::lerp(series.x[below], series.x[above], t);
    if (withIntegral) total.integral[i] += std::lerp(series.integral[below], series.integral[above], t);
  }
}

}  // namespace

SeriesSum::SeriesSum(const std::vector<double>& energies)
    : total{
          .x = std::vector<double>(energies.size()), .y = energies, .integral = std::vector<double>(energies.size())} {}

void SeriesSum::Add(const PropertySeries* series) {
  if (!series || series->y.empty() || series->x.size() < series->y.size()) return;
  if (total.y.empty()) *this = SeriesSum{series->y};
  const bool withIntegral = series->integral.size() >= series->y.size();
  ++count;
  allHaveIntegrals = allHaveIntegrals && withIntegral;
  if (!IsSameGrid(total.y, series->y)) {
    AddInterpolated(total, *series, withIntegral);
    return;
  }
  for (std::size_t i = 0; i < total.y.size(); ++i) {
    total.x[i] += series->x[i];
    if (withIntegral) total.integral[i] += series->integral[i];
  }
}

}  // namespace osprey
