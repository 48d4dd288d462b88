#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "geometry/bonds.h"
#include "mm/engine/setup.h"
#include "mm/run/runs.h"
#include "mm/run/structure.h"

namespace osprey::mm {
namespace {

// Zig-zag alkane chains of `carbons` carbons (3 n + 2 atoms each), side by side 5 A apart, until `atoms` atoms.
molData Alkanes(int atoms, int carbons) {
  molData record;
  record.steps.resize(1);
  const double dx = 1.54 * std::sin(109.47 / 2 * M_PI / 180), dy = 0.5 * 1.54 * std::cos(109.47 / 2 * M_PI / 180);
  const double hy = 1.09 * std::cos(54.74 * M_PI / 180), hz = 1.09 * std::sin(54.74 * M_PI / 180);
  for (int chain = 0; static_cast<int>(record.atoms.size()) + 3 * carbons + 2 <= atoms; ++chain) {
    const double y0 = 5.0 * (chain % 10), z0 = 5.0 * (chain / 10);
    for (int i = 0; i < carbons; ++i) {
      const double s = i % 2 ? 1 : -1;
      const Vector3 c{dx * i, y0 + s * dy, z0};
      record.AddAtom(6, c);
      record.AddAtom(1, c + Vector3{0, s * hy, hz});
      record.AddAtom(1, c + Vector3{0, s * hy, -hz});
      if (i == 0) record.AddAtom(1, c + Vector3{-1.09, 0, 0});
      if (i == carbons - 1) record.AddAtom(1, c + Vector3{1.09, 0, 0});
    }
  }
  BuildBonds(record);
  return record;
}

void BuildModelOf5000Atoms(benchmark::State& state) {
  const molData record = Alkanes(5000, 41);
  for (auto _ : state) benchmark::DoNotOptimize(BuildModel(record, record.elements));
  state.counters["atoms"] = static_cast<double>(record.atoms.size());
}
BENCHMARK(BuildModelOf5000Atoms)->Unit(benchmark::kMillisecond);

// One energy with gradient of an engine already made; range(0) atoms.
void Gradient(benchmark::State& state) {
  const molData record = Alkanes(static_cast<int>(state.range(0)), 41);
  BuiltModel built = BuildModel(record, record.elements);
  model& m = *built.engine_model;
  m.GetCurrentSetup().CreateEngine();
  engine& e = *m.GetCurrentSetup().GetCurrentEngine();
  CopyCRD(m, e, 0);
  for (auto _ : state) {
    e.Compute(1, false);
    benchmark::DoNotOptimize(e.energy);
  }
  state.counters["atoms"] = static_cast<double>(record.atoms.size());
}
BENCHMARK(Gradient)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Making the engine: typing, term lists and pairs.
void EngineOf5000Atoms(benchmark::State& state) {
  const molData record = Alkanes(5000, 41);
  for (auto _ : state) {
    BuiltModel built = BuildModel(record, record.elements);
    built.engine_model->GetCurrentSetup().CreateEngine();
    benchmark::DoNotOptimize(built.engine_model->GetCurrentSetup().GetCurrentEngine());
  }
}
BENCHMARK(EngineOf5000Atoms)->Unit(benchmark::kMillisecond);

// 2,500 conjugate-gradient steps of a 101-atom alkane, with the frames collected as the window does.
void GeometryOptimisationOf100Atoms(benchmark::State& state) {
  const molData record = Alkanes(101, 33);
  std::size_t frames = 0;
  for (auto _ : state) {
    BuiltModel built = BuildModel(record, record.elements);
    GeomOptSettings settings{.ask_settings = false, .limit_steps = true, .max_steps = 2500};
    std::vector<Frame> kept;
    DoGeomOpt(*built.engine_model, settings, [&](const Frame& f) { return kept.push_back(f), false; });
    frames = kept.size();
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(GeometryOptimisationOf100Atoms)->Unit(benchmark::kMillisecond)->Iterations(1);

// 30,000 steps of dynamics of the same alkane, writing its trajectory.
void DynamicsOf100Atoms(benchmark::State& state) {
  const molData record = Alkanes(101, 33);
  const std::string path = (std::filesystem::temp_directory_path() / "mm_benchmark.traj").string();
  for (auto _ : state) {
    BuiltModel built = BuildModel(record, record.elements);
    MolDynSettings settings{.ask_settings = false, .heating_steps = 5000, .equilibration_steps = 5000,
                            .simulation_steps = 18000, .cooling_steps = 2000, .trajectory_file = path};
    DoMolDyn(*built.engine_model, settings, [](const Frame&) { return false; });
  }
  std::filesystem::remove(path);
  std::filesystem::remove(TrajectoryLogName(path));
}
BENCHMARK(DynamicsOf100Atoms)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace osprey::mm
