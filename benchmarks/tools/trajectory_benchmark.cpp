#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "tools/trajectory/displacement.h"
#include "tools/trajectory/distributions.h"
#include "tools/trajectory/radial_distribution.h"

namespace osprey {
namespace {

constexpr double kSpacing = 2.15;  // angstrom: a liquid's density of about 0.1 atoms per cubic angstrom

// Atoms on a simple cubic lattice in a periodic box, each shaken anew in every frame.
molData Liquid(int side, int frames) {
  molData record;
  record.cell = CellRecord{Matrix3::Identity() * (side * kSpacing)};
  std::mt19937 random{1};
  std::normal_distribution<double> shake{0, 0.2};
  for (int f = 0; f < frames; ++f) record.AddStep();
  for (int i = 0; i < side * side * side; ++i) {
    AtomRecord atom{i % 3 == 0 ? 8 : 1};
    atom.ReserveFrames(frames);
    const Vector3 site = Vector3{1.0 * (i % side), 1.0 * (i / side % side), 1.0 * (i / side / side)} * kSpacing;
    for (int f = 0; f < frames; ++f) atom.SetPosition(f, site + Vector3{shake(random), shake(random), shake(random)});
    record.AddAtom(std::move(atom));
  }
  return record;
}

void MeanSquareDisplacementOf1000AtomsOver10000Frames(benchmark::State& state) {
  const molData record = Liquid(10, 10000);
  for (auto _ : state)
    benchmark::DoNotOptimize(PlotMeanSquareDisplacement(record, {.element = 1, .steps = {1, 10000, 1}}));
}
BENCHMARK(MeanSquareDisplacementOf1000AtomsOver10000Frames)->Unit(benchmark::kSecond)->Iterations(1);

void AngleDistributionOf1000AtomsOver10000Frames(benchmark::State& state) {
  const molData record = Liquid(10, 10000);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        AngleDistribution(record, {.sorts = {1, 8, 1}, .maxDistance = 2.2, .steps = {1, 10000, 1}}));
}
BENCHMARK(AngleDistributionOf1000AtomsOver10000Frames)->Unit(benchmark::kSecond)->Iterations(1);

void RadialDistributionOf5000AtomsOver1000StepsTo7A(benchmark::State& state) {
  const molData record = Liquid(17, 1000);  // 4913 atoms
  for (auto _ : state)
    benchmark::DoNotOptimize(ComputeRadialDistribution(record, {.maxDistance = 7, .steps = {1, 1000, 1}}));
}
BENCHMARK(RadialDistributionOf5000AtomsOver1000StepsTo7A)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace osprey
