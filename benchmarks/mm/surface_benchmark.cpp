// The solvation term's surface over a compact chain of 550 sites (a protein of about 300 residues), three layers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "mm/sf/surface.h"

namespace osprey::mm {
namespace {

struct Sites {
  std::vector<Vector3> positions;
  std::vector<double> radii;
};

// A random walk of 0.38 nm steps that keeps 0.37 nm between sites, packed at roughly protein density.
Sites CompactChain(int count) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(-1, 1);
  const double bound = 0.55 * std::cbrt(static_cast<double>(count));
  Sites sites;
  sites.positions.push_back({});
  sites.radii.push_back(0.25);
  while (static_cast<int>(sites.positions.size()) < count) {
    const Vector3 next = sites.positions.back() + Vector3{unit(random), unit(random), unit(random)}.WithLength(0.38);
    if (next.Length() > bound) continue;
    bool clash = false;
    for (const Vector3& s : sites.positions)
      if (s.DistanceTo(next) < 0.37) clash = true;
    if (clash) continue;
    sites.positions.push_back(next);
    sites.radii.push_back(0.2 + 0.1 * (sites.positions.size() % 3) / 2);
  }
  return sites;
}

void SurfaceOfAChain(benchmark::State& state) {
  const Sites sites = CompactChain(550);
  const int n = static_cast<int>(sites.positions.size());
  SurfaceWork work;
  std::vector<SurfaceNeighbour> neighbours;
  for (auto _ : state) {
    double total = 0;
    for (int layer = 0; layer < 3; ++layer)
      for (int c = 0; c < n; ++c) {
        const double radius = sites.radii[c] + 0.15 * (layer + 1);
        neighbours.clear();
        for (int m = 0; m < n; ++m)
          if (m != c && sites.positions[m].DistanceTo(sites.positions[c]) < radius + sites.radii[m] + 0.15)
            neighbours.push_back({sites.positions[m], std::pow(sites.radii[m] + 0.15, 2)});
        total += ExposedSolidAngle(sites.positions[c], radius, neighbours, work, state.range(0) != 0).solidAngle;
      }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(SurfaceOfAChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey::mm
