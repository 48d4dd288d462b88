#include <benchmark/benchmark.h>

#include "tools/view_tools/atom_tools.h"
#include "tools/view_tools/polyhedra.h"

namespace osprey {
namespace {

constexpr int kO = 8, kTi = 22, kSr = 38;

// Cubic SrTiO3, n x n x n cells of 3.905 A, five atoms a cell.
molData Perovskite(int n) {
  constexpr double a = 3.905;
  molData record;
  record.cell = CellRecord{CellConstants{a * n, a * n, a * n}};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        const Vector3 o{double(i), double(j), double(k)};
        record.AddAtom(kSr, o * a);
        record.AddAtom(kTi, (o + Vector3{0.5, 0.5, 0.5}) * a);
        record.AddAtom(kO, (o + Vector3{0.5, 0.5, 0}) * a);
        record.AddAtom(kO, (o + Vector3{0.5, 0, 0.5}) * a);
        record.AddAtom(kO, (o + Vector3{0, 0.5, 0.5}) * a);
      }
  return record;
}

void EachFormOn625Atoms(benchmark::State& state) {
  const molData record = Perovskite(5);
  const auto form = static_cast<PolyhedronForm>(state.range(0));
  const PolyhedronRequest request{.cornerElements = {kO}, .form = form};
  std::size_t found = 0;
  for (auto _ : state) found = FindPolyhedra(record, request).size();
  state.counters["polyhedra"] = static_cast<double>(found);
}
BENCHMARK(EachFormOn625Atoms)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void ListedCentresIn10000Atoms(benchmark::State& state) {
  const molData record = Perovskite(13);  // 10,985 atoms
  const PolyhedronRequest request{.cornerElements = {kO}, .centreElements = {kTi}, .centreMode = CentreMode::Listed,
                                  .form = static_cast<PolyhedronForm>(state.range(0))};
  std::size_t found = 0;
  for (auto _ : state) found = FindPolyhedra(record, request).size();
  state.counters["polyhedra"] = static_cast<double>(found);
}
BENCHMARK(ListedCentresIn10000Atoms)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void MakeAround2000ReferencesAmong10000(benchmark::State& state) {
  const molData record = Perovskite(13);  // 2,197 Sr among 10,985 atoms
  const AtomRangeRequest request{.element = kSr, .minRadius = 0.5, .maxRadius = 3.0};
  for (auto _ : state) benchmark::DoNotOptimize(AtomsInRange(record, request));
}
BENCHMARK(MakeAround2000ReferencesAmong10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
