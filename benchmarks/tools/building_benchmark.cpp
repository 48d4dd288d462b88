#include <benchmark/benchmark.h>

#include "tools/building/z_matrix_editing.h"

namespace osprey {
namespace {

constexpr int kLines = 1000;

// A zig-zag chain of carbon atoms, each line measured from the three before it.
molData Chain() {
  molData record;
  EnsureZMatrix(record);
  for (int i = 0; i < kLines; ++i) {
    ZMatrixLine line{.elementIndex = 6};
    if (i >= 1) line.distance = {.value = 1.54, .reference = i};
    if (i >= 2) line.angle = {.value = 112, .reference = i - 1};
    if (i >= 3) line.dihedral = {.value = 180.0 + (i % 7) * 10, .reference = i - 2};
    AppendLine(record, 0, line, {});
  }
  return record;
}

// Changing line 2 re-places every later atom and rebuilds the bonds.
void ChangeSecondLineOf1000(benchmark::State& state) {
  molData record = Chain();
  ZMatrixLine second = record.zMatrices[0][1];
  for (auto _ : state) {
    second.distance.value = second.distance.value == 1.54 ? 1.50 : 1.54;
    ChangeLine(record, 0, 1, second);
  }
}
BENCHMARK(ChangeSecondLineOf1000)->Unit(benchmark::kMillisecond);

// After a drag, the values of every line that involves the moved atom, and the measuring of all 1,000 lines' atoms.
void RemeasureAfterDragOf1000(benchmark::State& state) {
  molData record = Chain();
  const AtomId moved = record.atoms[1].id;
  for (auto _ : state) {
    Vector3& displacement = record.atoms[1].MutableExtras().displacement;
    displacement.x = displacement.x == 0 ? 0.1 : 0;
    benchmark::DoNotOptimize(RemeasureAfterDrag(record, 0, moved));
  }
}
BENCHMARK(RemeasureAfterDragOf1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
