// One energy and gradient step of the periodic default engine for 1,000 waters at 1 g/cm3 (a 3.10 nm box), the pair
// list rebuilt every tenth step as the runs do (and, for comparison, only once).
#include <benchmark/benchmark.h>

#include <cmath>

#include "mm/forcefield/default_engine.h"

namespace osprey::mm {
namespace {

void PeriodicWaterStep(benchmark::State& state) {
  const int rebuild_every = static_cast<int>(state.range(0));
  model m;
  const int per_edge = 10;
  const double edge = 3.104, spacing = edge / per_edge;
  m.periodic_box_HALFdim = {edge / 2, edge / 2, edge / 2};
  for (int i = 0; i < per_edge; ++i)
    for (int j = 0; j < per_edge; ++j)
      for (int k = 0; k < per_edge; ++k) {
        const float x = float(-edge / 2 + (i + 0.5) * spacing), y = float(-edge / 2 + (j + 0.5) * spacing),
                    z = float(-edge / 2 + (k + 0.5) * spacing);
        atom& o = m.AddAtom(atom(element(8), Position{x, y, z}));
        atom& h1 = m.AddAtom(atom(element(1), Position{x + 0.0957f, y, z}));
        atom& h2 = m.AddAtom(atom(element(1), Position{x - 0.024f, y + 0.0927f, z}));
        m.AddBond(bond(&o, &h1, bondtype(kSingle)));
        m.AddBond(bond(&o, &h2, bondtype(kSingle)));
      }
  m.GetCurrentSetup().current_engine_index = 2;
  m.GetCurrentSetup().CreateEngine();
  engine& e = *m.GetCurrentSetup().GetCurrentEngine();
  CopyCRD(m, e, 0);
  int step = 0;
  for (auto _ : state) {
    if (step++ % rebuild_every == 0) e.update_flag = true;
    e.Compute(1, true);
    benchmark::DoNotOptimize(e.energy);
  }
  state.counters["pairs"] = double(dynamic_cast<eng1_mm_default_mim&>(e).pairs.size());
}
BENCHMARK(PeriodicWaterStep)->Unit(benchmark::kMillisecond)->Iterations(30)->Arg(10)->Arg(1000);

}  // namespace
}  // namespace osprey::mm
