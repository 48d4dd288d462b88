#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/bonds.h"
#include "geometry/outline.h"
#include "picture/picture.h"
#include "scene/scene_builder.h"

namespace osprey {
namespace {

constexpr ViewSize kSize{800, 600};

// 200 carbon atoms on a turned simple cubic lattice of 1.5 angstrom, bonded to their neighbours.
OspreyMolecule LatticeDocument() {
  molData record;
  record.AddStep();
  for (int n = 0; n < 200; ++n) record.AddAtom(6, Vector3{n % 6 * 1.5, n / 6 % 6 * 1.5, n / 36 * 1.5});
  BuildBonds(record, {.force = BondForce::Always, .type = BondType::Single});
  ComputeStructureExtent(record);
  record.view.rotation = {0.2, 0.3, 0.1, std::sqrt(1 - 0.14)};
  return OspreyMolecule{std::move(record)};
}

const PrintOptions kHigh{.quality = PictureQuality::HighEps, .segmentCount = 3, .iterations = 4};
const PrintOptions kUncut{.quality = PictureQuality::HighEps, .segmentCount = 3, .iterations = 0};

void PrintBallAndStick(benchmark::State& state) {
  OspreyMolecule document = LatticeDocument();
  const Scene scene = BuildScene(document, PreferenceSet{}, SceneOptions{}, kSize);
  std::size_t bytes = 0, primitives = 0;
  for ([[maybe_unused]] auto _ : state) {
    const VectorPicture picture = BuildPicture(scene, document.Current(), kHigh, {});
    primitives = picture.primitives.size();
    bytes = WritePicture(picture, kHigh.quality).size();
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["primitives"] = static_cast<double>(primitives);
}
BENCHMARK(PrintBallAndStick)->Unit(benchmark::kMillisecond);

void PrintUncut(benchmark::State& state) {
  OspreyMolecule document = LatticeDocument();
  const Scene scene = BuildScene(document, PreferenceSet{}, SceneOptions{}, kSize);
  for ([[maybe_unused]] auto _ : state) {
    const VectorPicture picture = BuildPicture(scene, document.Current(), kUncut, {});
    state.counters["primitives"] = static_cast<double>(picture.primitives.size());
  }
}
BENCHMARK(PrintUncut)->Unit(benchmark::kMillisecond);

// A slice of 200 x 200 pixels alone.
void PrintSlice(benchmark::State& state) {
  Scene scene;
  auto slice = std::make_shared<SliceImage>();
  slice->polygon = {{{0, 0, 0}, 0, 0}, {{10, 0, 0}, 1, 0}, {{10, 10, 1}, 1, 1}, {{0, 10, 1}, 0, 1}};
  slice->sampleCount = 200;
  for (int n = 0; n < 200 * 200; ++n) slice->pixels.push_back(HueRamp(n % 200 / 199.0));
  scene.records.emplace_back().slices.push_back(slice);
  const molData record;
  for ([[maybe_unused]] auto _ : state) {
    benchmark::DoNotOptimize(WritePicture(BuildPicture(scene, record, kHigh, {}), kHigh.quality));
  }
}
BENCHMARK(PrintSlice)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
