#include <benchmark/benchmark.h>

#include "geometry/bonds.h"
#include "geometry/outline.h"
#include "render/gl.h"
#include "render/picture.h"
#include "render/renderer.h"
#include "scene/scene_builder.h"
#include "volume/density_page.h"

namespace osprey {
namespace {

constexpr ViewSize kSize{800, 600};

// 10,648 carbon atoms in a cubic lattice, each bonded to six others; 97,336 with an edge of 46.
OspreyMolecule Lattice(int kEdge = 22) {
  molData record;
  record.AddStep();
  for (double i = 0; i < kEdge; ++i) {
    for (double j = 0; j < kEdge; ++j) {
      for (double k = 0; k < kEdge; ++k) record.AddAtom(6, Vector3{i, j, k} * 1.6);
    }
  }
  BuildBonds(record, {.force = BondForce::Always, .type = BondType::Single});
  ComputeStructureExtent(record);
  record.view.rotation = {0.2, 0.3, 0.1, 0.9};
  return OspreyMolecule{std::move(record)};
}

void DrawFrame(benchmark::State& state) {
  const GlContext context;
  const Framebuffer window{kSize.width, kSize.height, static_cast<int>(state.range(1))};
  const PreferenceSet preferences;
  OspreyMolecule document = Lattice();
  document.Current().display.showSymbols = document.Current().display.showNumbers = state.range(0) != 0;
  for ([[maybe_unused]] auto _ : state) {
    DrawScene(BuildScene(document, preferences, {}, kSize));
    glFinish();
  }
  state.counters["bonds"] = static_cast<double>(document.Current().CurrentStep().bonds.size());
}
BENCHMARK(DrawFrame)
    ->ArgNames({"labels", "samples"})
    ->ArgsProduct({{0, 1}, {0, 4}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Aim: 1 s, in ball and stick.
void DrawFrameOf100000Atoms(benchmark::State& state) {
  const GlContext context;
  const Framebuffer window{kSize.width, kSize.height, 0};
  const PreferenceSet preferences;
  OspreyMolecule document = Lattice(46);
  document.Current().display.displayStyle = DrawStyle::BallStick;
  for ([[maybe_unused]] auto _ : state) {
    DrawScene(BuildScene(document, preferences, {}, kSize));
    glFinish();
  }
  state.counters["bonds"] = static_cast<double>(document.Current().CurrentStep().bonds.size());
}
BENCHMARK(DrawFrameOf100000Atoms)->Iterations(3)->Unit(benchmark::kMillisecond);

// From the move of the slider to the finished frame.
void DrawNewIsoLevel(benchmark::State& state) {
  const GlContext context;
  const Framebuffer window{kSize.width, kSize.height, static_cast<int>(state.range(0))};
  const PreferenceSet preferences;
  OspreyMolecule document;
  molData& record = document.Current();
  record.cell = CellRecord{kThreeCellsEachWay.box.edges};
  record.cell->range = kThreeCellsEachWay.range;
  record.view = {.extent = {{}, {30, 30, 30}}, .rotation = {0.2, 0.3, 0.1, 0.9}, .zoom = 0.8};
  SurfaceSettings& settings = record.surfacePages.emplace_back(DensityPage()).settings;
  settings = {.showIsosurface = true, .isoFraction = 0.7};
  for ([[maybe_unused]] auto _ : state) {
    settings.isoFraction += 1e-4;
    DrawScene(BuildScene(document, preferences, {}, kSize));
    glFinish();
  }
}
BENCHMARK(DrawNewIsoLevel)->ArgName("samples")->Arg(0)->Arg(4)->Iterations(5)->Unit(benchmark::kMillisecond);

void PickAtom(benchmark::State& state) {
  const PreferenceSet preferences;
  const OspreyMolecule document = Lattice();
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(PickAt(document, preferences, kSize, {400, 300}));
}
BENCHMARK(PickAtom)->Unit(benchmark::kMillisecond);

// Aim: 10 ms.
void PickAmong100000Atoms(benchmark::State& state) {
  const PreferenceSet preferences;
  const OspreyMolecule document = Lattice(46);
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(PickAt(document, preferences, kSize, {400, 300}));
}
BENCHMARK(PickAmong100000Atoms)->Unit(benchmark::kMillisecond);

// Aim: 10 ms. The view picks among the shapes of the frame it drew; the first pick after a frame makes the boxes.
void PickInDrawnFrame(benchmark::State& state) {
  const PreferenceSet preferences;
  const OspreyMolecule document = Lattice(static_cast<int>(state.range(0)));
  const Scene scene = BuildScene(document, preferences, {}, kSize);
  std::optional<PickIndex> index;
  for ([[maybe_unused]] auto _ : state) {
    if (state.range(1) != 0 || !index) {
      state.PauseTiming();
      index.reset();
      index.emplace(Scene{scene});
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(index->Pick({400, 300}));
  }
  state.counters["atoms"] = static_cast<double>(document.Current().atoms.size());
}
BENCHMARK(PickInDrawnFrame)
    ->ArgNames({"edge", "first"})
    ->ArgsProduct({{22, 46}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A saved picture (four times the view's size) of a cube of atoms with their symbols and numbers or without them:
// the labels' share is the difference. The scene is built outside the timing.
void PictureWithAndWithoutLabels(benchmark::State& state) {
  const PreferenceSet preferences;
  OspreyMolecule document = Lattice(static_cast<int>(state.range(0)));
  document.Current().display.showSymbols = document.Current().display.showNumbers = state.range(1) != 0;
  const Scene scene = BuildScene(document, preferences, {}, kSize);
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(RenderPicture(scene, 4));
  state.counters["atoms"] = static_cast<double>(document.Current().atoms.size());
}
BENCHMARK(PictureWithAndWithoutLabels)
    ->ArgNames({"edge", "labels"})
    ->ArgsProduct({{46, 100}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
