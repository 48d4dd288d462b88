#include <benchmark/benchmark.h>

#include <numbers>

#include "symmetry/point_group.h"
#include "symmetry/space_group_finder.h"

namespace osprey {
namespace {

// Aim: 1 s. 10 x 10 x 10 cells of CsCl, perfect or with one dopant.
void SpaceGroupOf2000Atoms(benchmark::State& state) {
  constexpr int kCells = 10;
  CellContent content{CellRecord{CellConstants{41.2, 41.2, 41.2}}};
  for (int i = 0; i < kCells * kCells * kCells; ++i) {
    const Vector3 corner = Floor({1.0 * (i % kCells), 1.0 * (i / kCells % kCells), 1.0 * i / (kCells * kCells)});
    content.atoms.emplace_back(55, corner / kCells);
    content.atoms.emplace_back(17, (corner + Vector3{0.5, 0.5, 0.5}) / kCells);
  }
  if (state.range(0) != 0) content.atoms.back().element = 35;
  for (auto _ : state) benchmark::DoNotOptimize(FindSpaceGroup(content));
}
BENCHMARK(SpaceGroupOf2000Atoms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Aim: 50 ms.
void PointGroupOfC60(benchmark::State& state) {
  constexpr double kPhi = std::numbers::phi;
  std::vector<PointAtom> atoms;
  for (const Vector3& seed : {Vector3{0, 1, 3 * kPhi}, {1, 2 + kPhi, 2 * kPhi}, {kPhi, 2, 2 * kPhi + 1}}) {
    for (int signs = 0; signs < (seed.x == 0 ? 4 : 8); ++signs) {
      const auto sign = [&](int bit) { return (signs & bit) != 0 ? -0.7 : 0.7; };
      const Vector3 p = seed.MultiplyComponents({sign(4), sign(2), sign(1)});
      atoms.insert(atoms.end(), {{6, p}, {6, {p.y, p.z, p.x}}, {6, {p.z, p.x, p.y}}});
    }
  }
  for (auto _ : state) state.SetLabel(FindPointGroup(atoms).schoenflies);
}
BENCHMARK(PointGroupOfC60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
