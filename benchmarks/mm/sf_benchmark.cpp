// The simplified force field on a 300-residue helix of mixed residues (about 550 sites): building the setup and
// its engine (with the titration), and one evaluation with gradient. The shipped tables hold too few pairs for a
// mixed chain, so the test-only table is used; its values do not change the cost.
#include <benchmark/benchmark.h>

#include <random>

#include "../../tests/mm/sf/sf_test_support.h"

namespace osprey::mm {
namespace {

std::string MixedSequence(int length) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> letter(0, 19);
  std::string sequence;
  for (int i = 0; i < length; ++i) sequence += kSfResidueLetters[letter(random)];
  return sequence;
}

model& Protein() {
  static model m;
  static const bool built = [] {
    sftest::BuildChain(m, MixedSequence(300), -57, -47);
    return true;
  }();
  (void)built;
  return m;
}

void BM_SfConstruction(benchmark::State& state) {
  model& m = Protein();
  for (auto _ : state) {
    auto s = std::make_unique<setup1_sf>(m, false);
    s->tables = &sftest::TestTables();
    m.ReplaceCurrentSetup(std::move(s));
    m.GetCurrentSetup().CreateEngine();
    benchmark::DoNotOptimize(m.GetCurrentSetup().GetCurrentEngine());
  }
  state.counters["sites"] = dynamic_cast<eng1_sf&>(*m.GetCurrentSetup().GetCurrentEngine()).natm;
}
BENCHMARK(BM_SfConstruction)->Unit(benchmark::kMillisecond);

// The engine alone, on a setup built once (the setup's share is the secondary-structure assignment).
void BM_SfEngineConstruction(benchmark::State& state) {
  model& m = Protein();
  sftest::InstallEngine(m, sftest::TestTables(), false);
  for (auto _ : state) {
    m.GetCurrentSetup().CreateEngine();
    benchmark::DoNotOptimize(m.GetCurrentSetup().GetCurrentEngine());
  }
}
BENCHMARK(BM_SfEngineConstruction)->Unit(benchmark::kMillisecond);

void BM_SfGradient(benchmark::State& state) {
  model& m = Protein();
  eng1_sf& e = sftest::InstallEngine(m, sftest::TestTables(), false);
  for (auto _ : state) {
    e.Compute(1, false);
    benchmark::DoNotOptimize(e.energy);
  }
  state.counters["sites"] = e.natm;
}
BENCHMARK(BM_SfGradient)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey::mm
