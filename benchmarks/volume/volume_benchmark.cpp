#include <benchmark/benchmark.h>

#include <cmath>

#include "base/constants.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

constexpr int kPoints = 200;
constexpr GridFrame kThreeCellsEachWay{{{}, Matrix3::Diagonal({10, 10, 10})}, {{}, {3, 3, 3}}};

// A maximum on each corner and face centre of the cell.
SurfacePage DensityPage() {
  IsoDataSet grid;
  grid.countA = grid.countB = grid.countC = kPoints;
  const auto wave = [](int index) { return std::cos(2 * kPi * index / kPoints); };
  for (int k = 0; k < kPoints; ++k) {
    for (int j = 0; j < kPoints; ++j) {
      for (int i = 0; i < kPoints; ++i) grid.values.push_back(wave(i) * wave(j) * wave(k));
    }
  }
  grid.UpdateRange();
  SurfacePage page;
  SetDataSets(page, {grid});
  return page;
}

void NewIsoLevel(benchmark::State& state) {
  SurfacePage page = DensityPage();
  page.settings.showIsosurface = true;
  page.settings.isoFraction = 0.7;
  for ([[maybe_unused]] auto _ : state) {
    page.settings.isoFraction += 1e-4;
    RefreshPage(page, kThreeCellsEachWay);
    benchmark::DoNotOptimize(BuildPeriodicSurfaces(page.mesh, kThreeCellsEachWay.range));
  }
  state.counters["triangles"] = static_cast<double>(page.mesh->triangles.positive.size());
}
BENCHMARK(NewIsoLevel)->Unit(benchmark::kMillisecond);

void NewSlice(benchmark::State& state) {
  SurfacePage page = DensityPage();
  SliceSettings& slice = page.settings.slices[0];
  slice = {.active = true, .highQuality = state.range(0) != 0, .contourPlot = state.range(1) != 0, .polarAngle = 30};
  for ([[maybe_unused]] auto _ : state) {
    slice.offset += 1e-4;
    RefreshPage(page, kThreeCellsEachWay);
  }
}
BENCHMARK(NewSlice)
    ->ArgNames({"highQuality", "contours"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
