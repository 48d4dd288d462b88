#include "volume/derived_data.h"

#include <algorithm>
#include <new>

#include "base/error.h"
#include "base/text.h"

namespace osprey {
namespace {

bool SpanTheSameBox(const IsoDataSet& first, const IsoDataSet& second) {
  constexpr double kTolerance = 1e-3;  // angstrom
  if (!first.box || !second.box) return true;
  for (int axis = 0; axis < 3; ++axis) {
    if (first.box->edges[axis].DistanceTo(second.box->edges[axis]) > kTolerance) return false;
  }
  return first.box->origin.DistanceTo(second.box->origin) <= kTolerance;
}

void RequireSamePoints(const IsoDataSet& first, const IsoDataSet& second) {
  if (first.Counts() != second.Counts()) {
    throw Error{Sprintf("The two data sets have different grids: %d x %d x %d and %d x %d x %d points.", first.countA,
                        first.countB, first.countC, second.countA, second.countB, second.countC)};
  }
  if (first.Divisions(0) != second.Divisions(0) || !SpanTheSameBox(first, second)) {
    throw Error{"The points of the two data sets lie at different places."};
  }
}

}  // namespace

IsoDataSet GenerateNewDataSet(const IsoDataSet& first, const IsoDataSet& second, const Combination& combination) {
  RequireSamePoints(first, second);
  const double factor = combination.factor == 0 ? 1 : combination.factor;
  const double sign = combination.operation == GridOperation::Add ? 1 : -1;

  IsoDataSet result;
  try {
    result = first;
  } catch (const std::bad_alloc&) {
    throw Error{Sprintf("Another grid of %d x %d x %d points needs more memory than the program may use.", first.countA,
                        first.countB, first.countC)};
  }
  result.name = combination.name.empty() ? "Generic Data Set" : combination.name;
  result.frames.reset();  // made from two chosen grids, it is shown at every step
  std::ranges::transform(first.values, second.values, result.values.begin(),
                         [&](double a, double b) { return (a + sign * b) * factor; });
  result.UpdateRange();
  result.isSigned = result.minValue < 0;  // a difference; the sum of two densities is none
  return result;
}

std::array<Profile, 3> PlaneAverages(const IsoDataSet& grid, const GridBox& box) {
  std::array<Profile, 3> profiles;
  if (grid.values.empty()) return profiles;
  std::array<int, 3> planes{};
  for (int axis = 0; axis < 3; ++axis) {
    planes[axis] = std::max(grid.Divisions(axis), 1);
    const double length = box.edges[axis].Length();
    profiles[axis] = {length, length / planes[axis], std::vector<double>(planes[axis])};
  }
  for (int k = 0; k < planes[2]; ++k) {
    for (int j = 0; j < planes[1]; ++j) {
      for (int i = 0; i < planes[0]; ++i) {
        const double value = grid.At(i, j, k);
        profiles[0].means[i] += value;
        profiles[1].means[j] += value;
        profiles[2].means[k] += value;
      }
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    const double pointsInPlane = static_cast<double>(planes[(axis + 1) % 3]) * planes[(axis + 2) % 3];
    for (double& mean : profiles[axis].means) mean /= pointsInPlane;
  }
  return profiles;
}

PropertyItem PlotWorkFunction(const IsoDataSet& grid, const GridBox& box) {
  const std::array<Profile, 3> profiles = PlaneAverages(grid, box);
  PropertyItem item = MakeXyItem("Workfunction", "Distance (A)", "E (eV)");
  item.canvasWidth = 780;
  item.canvasHeight = 500;
  for (const int axis : {2, 1, 0}) {
    const Profile& profile = profiles[axis];
    PropertySeries& curve = item.record.AddCurve(std::string{"Workfunction "} + "xyz" [axis], {}, {});
    for (const double mean : profile.means) {
      curve.x.push_back(static_cast<double>(curve.x.size()) * profile.step);
      curve.y.push_back(mean);
      curve.integral.push_back(profile.step * mean);
    }
  }
  item.record.SetWindowFromData();
  item.record.xRange = Interval{0, std::ranges::max(profiles, {}, &Profile::length).length};
  item.record.yRange = Interval{item.record.dataMin, item.record.dataMax};
  return item;
}

}  // namespace osprey
