#include <benchmark/benchmark.h>

#include "spacegroup/record.h"

namespace osprey {
namespace {

// Aim: 20 ms.
void BuildDatabase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildSpaceGroupList());
}
BENCHMARK(BuildDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
