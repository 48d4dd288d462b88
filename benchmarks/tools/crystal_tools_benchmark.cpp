#include <benchmark/benchmark.h>

#include "geometry/bonds.h"
#include "preferences/group_relations_file.h"
#include "tools/crystal/brillouin_zone.h"
#include "tools/crystal/group_relations.h"
#include "tools/crystal/strip_cell.h"

namespace osprey {
namespace {

// A simple cubic crystal of 22^3 = 10,648 atoms over the range 0..1 of a cell whose edge holds 21 spacings of 1.5 A,
// bonded to its neighbours.
molData CubicBlock() {
  constexpr int kPerEdge = 22;
  constexpr double kSpacing = 1.5;
  molData record;
  record.cell = CellRecord{CellConstants{kSpacing * (kPerEdge - 1), kSpacing * (kPerEdge - 1), kSpacing * (kPerEdge - 1)}};
  for (int i = 0; i < kPerEdge; ++i) {
    for (int j = 0; j < kPerEdge; ++j) {
      for (int k = 0; k < kPerEdge; ++k) record.AddAtom(6, Vector3{1.0 * i, 1.0 * j, 1.0 * k} * kSpacing);
    }
  }
  BuildBonds(record, {.force = BondForce::Always});
  return record;
}

void StripCellOf10000Atoms(benchmark::State& state) {
  const molData block = CubicBlock();
  for (auto _ : state) {
    state.PauseTiming();
    molData record = block;
    state.ResumeTiming();
    benchmark::DoNotOptimize(StripCell(record));
  }
}
BENCHMARK(StripCellOf10000Atoms)->Unit(benchmark::kMillisecond);

void BrillouinZoneOfATriclinicCell(benchmark::State& state) {
  const CellRecord cell{CellConstants{3, 11, 5, 20, 85, 95}};
  for (auto _ : state) benchmark::DoNotOptimize(BrillouinZoneEdges(cell));
}
BENCHMARK(BrillouinZoneOfATriclinicCell)->Unit(benchmark::kMillisecond);

// The longest search of the default relations: from Ia-3d down to P1 and across.
void ChainSearchBetweenDistantGroups(benchmark::State& state) {
  const GroupRelations relations = ParseGroupRelations(DefaultGroupRelations());
  for (auto _ : state) benchmark::DoNotOptimize(SearchChain(relations, 230, 1));
}
BENCHMARK(ChainSearchBetweenDistantGroups)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
