#include <benchmark/benchmark.h>

#include <algorithm>

#include "base/text.h"
#include "eht/engine.h"

namespace osprey {
namespace {

// 40 iron atoms (s, p, d) and 40 hydrogen atoms on a grid: 400 orbitals.
std::vector<std::string> IronHydrideJob(bool printWavefunctions) {
  std::vector<std::string> lines{"FeH grid", "molecular", "geometry", "80"};
  for (int i = 0; i < 80; ++i) {
    const double x = 2.2 * (i % 5), y = 2.2 * (i / 5 % 4), z = 2.2 * (i / 20);
    lines.push_back(Sprintf("%d %s %.3f %.3f %.3f", i + 1, i % 2 ? "H" : "Fe", x, y, z));
  }
  lines.insert(lines.end(), {"electrons", "360"});
  if (printWavefunctions) lines.insert(lines.end(), {"print", "wave func", "end_print"});
  return lines;
}

void MoleculeOf400Orbitals(benchmark::State& state) {
  const std::vector<std::string> job = IronHydrideJob(false);
  for (auto _ : state) {
    const EhtResult result = RunEhtJob(job, StandardEhtParameters(), {});
    if (!result.ok) state.SkipWithError("the run failed");
  }
}
BENCHMARK(MoleculeOf400Orbitals)->Unit(benchmark::kMillisecond)->Iterations(3);

// The wave-function print of the same molecule: about 54,000 lines.
void WavefunctionReportOf400Orbitals(benchmark::State& state) {
  EhtRun run;
  const std::vector<std::string> job = IronHydrideJob(true);
  ParseEhtInput(run, job, StandardEhtParameters());
  BuildMolecularOverlap(run);
  BuildMolecularHamiltonian(run);
  SolveGeneralizedEigenproblem(run.hamiltonian, run.overlap, run.numOrbs, run.eigenset);
  std::size_t lines = 0;
  for (auto _ : state) {
    run.out.report.clear();
    PrintWavefunctionsAndMulliken(run);
    lines = 0;
    for (const std::string& piece : run.out.report) lines += std::count(piece.begin(), piece.end(), '\n');
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(WavefunctionReportOf400Orbitals)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace osprey
