#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "geometry/bonds.h"
#include "geometry/crystal.h"

namespace osprey {
namespace {

Vector3 GridPoint(int index, int side) {
  return Vector3{1.0 * (index % side), 1.0 * (index / side % side), 1.0 * (index / side / side)} * 1.5;
}

void Trajectory1000AtomsBy10000Frames(benchmark::State& state) {
  for (auto _ : state) {
    molData record;
    for (int i = 0; i < 1000; ++i) record.AddAtom(AtomRecord{6});
    for (int frame = 0; frame < 10000; ++frame) {
      record.AddStep();
      for (int i = 0; i < 1000; ++i) record.atoms[i].SetPosition(frame, GridPoint(i, 10));
    }
    BuildBondsAllSteps(record, BondForce::Always);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(Trajectory1000AtomsBy10000Frames)->Iterations(1);

void ForcedBondsOf100000Atoms(benchmark::State& state) {
  molData record;
  for (int i = 0; i < 100000; ++i) record.AddAtom(6, GridPoint(i, 47));
  for (auto _ : state) BuildBonds(record, {.force = BondForce::Always});
  state.counters["bonds"] = static_cast<double>(record.CurrentStep().bonds.size());
}
BENCHMARK(ForcedBondsOf100000Atoms);

void FillRockSalt10x10x10(benchmark::State& state) {
  molData record;
  record.cell = CellRecord{CellConstants{5.64, 5.64, 5.64}};
  record.cell->setting.number = 225;
  record.cell->range.max = {10, 10, 10};
  record.CurrentStep().baseAtoms = {AtomRecord{11, {0, 0, 0}}, AtomRecord{17, {0.5, 0.5, 0.5}}};
  for (auto _ : state) RebuildCrystal(record);
  state.counters["atoms"] = record.atoms.size();
}
BENCHMARK(FillRockSalt10x10x10);

}  // namespace
}  // namespace osprey
