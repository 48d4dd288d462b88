#include <benchmark/benchmark.h>

#include <random>

#include "geometry/crystal.h"
#include "tools/animation/orbital_shapes.h"
#include "tools/diffraction/powder_pattern.h"

namespace osprey {
namespace {

// 1,000 atoms of four elements in a cube of 25 angstrom, as P1.
molData LargeCell() {
  molData record;
  record.source.dataKind = Kind::Crystal;
  record.cell = CellRecord{CellConstants{25, 25, 25}};
  std::mt19937 random{7};
  std::uniform_real_distribution<double> place{0, 1};
  const int elements[] = {8, 14, 26, 56};
  for (int i = 0; i < 1000; ++i) {
    record.CurrentStep().baseAtoms.emplace_back(elements[i % 4], Vector3{place(random), place(random), place(random)});
  }
  RebuildCrystal(record);
  return record;
}

void PowderPatternOf1000Atoms(benchmark::State& state) {
  const molData record = LargeCell();
  const double wavelength = state.range(0) == 0 ? 1.540598 : 0.7093;
  for (auto _ : state) benchmark::DoNotOptimize(diffract::ComputePowderPattern(record, {.wavelength = wavelength}));
}
BENCHMARK(PowderPatternOf1000Atoms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void OrbitalChangeOf2000Atoms(benchmark::State& state) {
  molData record;
  MolecularOrbital orbital;
  for (int i = 0; i < 2000; ++i) {
    record.AddAtom(6, {1.5 * (i % 13), 1.5 * (i / 13 % 13), 1.5 * (i / 169)});
    for (const int code : {10, 21, 22, 23}) orbital.terms.push_back({i, code, 0.1 * (code % 7) - 0.2});
  }
  record.orbitalSets = {{.orbitals = {orbital, orbital}}};
  OrbitalView view{.shown = true};
  for (auto _ : state) {
    view.index = 1 - view.index;
    SimpleOrbitalShapes(record, view);
  }
}
BENCHMARK(OrbitalChangeOf2000Atoms)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
