#include <benchmark/benchmark.h>

#include "volume/density_page.h"

namespace osprey {
namespace {

void NewIsoLevel(benchmark::State& state) {
  SurfacePage page = DensityPage();
  page.settings.showIsosurface = true;
  page.settings.isoFraction = 0.7;
  for ([[maybe_unused]] auto _ : state) {
    page.settings.isoFraction += 1e-4;
    RefreshPage(page, kThreeCellsEachWay);
    benchmark::DoNotOptimize(BuildPeriodicSurfaces(page.mesh, kThreeCellsEachWay.cell, kThreeCellsEachWay.range));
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
