// The Hueckel window's work after a run: reading a large report, broadening levels, tracing the lobes of an orbital.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "base/text.h"
#include "interfaces/eht/eht_import.h"
#include "interfaces/eht/eht_job.h"
#include "volume/orbital_lobes.h"

namespace osprey {
namespace {

std::vector<std::string> Lines(const std::vector<std::string>& pieces) {
  std::vector<std::string> lines;
  const std::string text = Join(pieces, "");
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

EhtResult RunMolecule(const molData& record) {
  return RunEhtJob(Lines(ComposeJob(record, {.system = EhtSystem::Molecular}, {})), StandardEhtParameters(), {});
}

// 100 carbon atoms on a helix: 400 orbitals, whose wave functions fill some 54,000 lines.
void ReadLargeReport(benchmark::State& state) {
  molData record;
  for (int i = 0; i < 100; ++i) record.AddAtom(6, {3 * std::cos(0.6 * i), 3 * std::sin(0.6 * i), 0.4 * i});
  const EhtImport import = ImportResults(RunMolecule(record), false);
  state.counters["lines"] = double(std::count(import.shownText.begin(), import.shownText.end(), '\n'));
  for (auto _ : state) benchmark::DoNotOptimize(OpenEhtResults(ImportResults(RunMolecule(record), false), true, {}));
}
BENCHMARK(ReadLargeReport)->Unit(benchmark::kMillisecond);

void ReadLargeReportOnly(benchmark::State& state) {
  molData record;
  for (int i = 0; i < 100; ++i) record.AddAtom(6, {3 * std::cos(0.6 * i), 3 * std::sin(0.6 * i), 0.4 * i});
  const EhtImport import = ImportResults(RunMolecule(record), false);
  for (auto _ : state) benchmark::DoNotOptimize(OpenEhtResults(import, true, {}));
}
BENCHMARK(ReadLargeReportOnly)->Unit(benchmark::kMillisecond);

void BroadenLevelsWithinFiveEv(benchmark::State& state) {
  std::minstd_rand random{3};
  std::uniform_real_distribution<double> energy(-15, -10);
  std::vector<Level> levels(100000);
  for (Level& level : levels) level = {energy(random), 1.0};
  std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.energy < b.energy; });
  for (auto _ : state) benchmark::DoNotOptimize(BroadenLevels(levels, -20, 1500));
}
BENCHMARK(BroadenLevelsWithinFiveEv)->Unit(benchmark::kMillisecond);

void BenzeneHomoLobes(benchmark::State& state) {
  molData record;
  for (int i = 0; i < 12; ++i) {
    const double r = i < 6 ? 1.39 : 2.48, a = 3.141592653589793 / 3 * (i % 6);
    record.AddAtom(i < 6 ? 6 : 1, {r * std::cos(a), r * std::sin(a), 0});
  }
  const molData result = OpenEhtResults(ImportResults(RunMolecule(record), false), true, {})->Current();
  const int homo = *result.orbitalSets.at(0).homo;
  for (auto _ : state) {
    const OrbitalModel model = ReadMoLines(result.moLines, result);
    benchmark::DoNotOptimize(BuildOrbitalLobes(model, *BlockOfOrbital(model, homo)));
  }
}
BENCHMARK(BenzeneHomoLobes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
