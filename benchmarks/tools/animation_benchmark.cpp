#include <benchmark/benchmark.h>

#include "geometry/bonds.h"
#include "geometry/steps.h"
#include "tools/animation/mode_frames.h"

namespace osprey {
namespace {

constexpr int kAtoms = 2000;

molData Block(int steps) {
  molData record;
  for (int i = 0; i < kAtoms; ++i) record.AddAtom(AtomRecord{6});
  for (int frame = 0; frame < steps; ++frame) {
    record.AddStep();
    for (int i = 0; i < kAtoms; ++i) {
      record.atoms[i].SetPosition(frame, Vector3{1.0 * (i % 13), 1.0 * (i / 13 % 13), 1.0 * (i / 169)} * 1.5);
    }
  }
  BuildBondsAllSteps(record, BondForce::Always);
  return record;
}

void ModeChangeOf2000Atoms(benchmark::State& state) {
  molData record = Block(1);
  record.vibrations = {{.modes = {{.displacements = std::vector<Vector3>(kAtoms, {0.1, 0.2, 0.3})}}}};
  for (auto _ : state) ComputeMode(record);
}
BENCHMARK(ModeChangeOf2000Atoms)->Unit(benchmark::kMillisecond);

// Bonds are all that a step allocates, so what the steps hold afterwards is what playing has cost in memory.
void StepOf2000Atoms(benchmark::State& state) {
  molData record = Block(500);
  for (auto _ : state) ShowStep(record, record.stepCount % record.NumberOfSteps() + 1);
  double held = 0;
  for (const StepData& step : record.steps) held += static_cast<double>(step.bonds.capacity() * sizeof(BondRecord));
  state.counters["bonds_MB"] = held / 1e6;
}
BENCHMARK(StepOf2000Atoms)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace
}  // namespace osprey
