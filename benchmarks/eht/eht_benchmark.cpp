#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

#include "base/text.h"
#include "eht/crystal.h"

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

// 50 carbon atoms (s, p) on a grid in a cubic cell of 8 A, ten overlap cells each way: 200 orbitals, 4631 cells.
std::vector<std::string> CarbonCrystalJob(int kpoints, int bandPoints) {
  std::vector<std::string> lines{"C crystal", "fat", "geometry", "53"};
  for (int i = 0; i < 50; ++i)
    lines.push_back(Sprintf("%d C %.3f %.3f %.3f", i + 1, 2.0 * (i % 4), 2.0 * (i / 4 % 4), 2.0 * (i / 16)));
  lines.insert(lines.end(), {"51 C 8 0 0", "52 C 0 8 0", "53 C 0 0 8", "lattice", "3", "10 10 10", "1 51", "1 52",
                             "1 53", "electrons", "200", "average properties", "k points", std::to_string(kpoints)});
  for (int k = 0; k < kpoints; ++k)
    lines.push_back(Sprintf("%.4f %.4f %.4f 1", 0.05 * (k % 10), 0.05 * (k / 10 % 10), 0.0123 * (k % 7)));
  lines.insert(lines.end(), {"band", std::to_string(bandPoints - 1), "2", "G 0 0 0", "R 0.5 0.5 0.5"});
  return lines;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The size of the speed aim: 100 k points with their averages and 100 band points.
void CrystalOf200Orbitals(benchmark::State& state) {
  const std::vector<std::string> job = CarbonCrystalJob(100, 100);
  for (auto _ : state) {
    const EhtResult result = RunEhtJob(job, StandardEhtParameters(), {});
    if (!result.ok) state.SkipWithError("the run failed");
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(CrystalOf200Orbitals)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1000 mesh points in 3D reduced by a four-fold axis, three mirrors and the inversion.
void ReduceThousandKPoints(benchmark::State& state) {
  EhtRun run;
  run.cell.dim = 3;
  run.cell.atoms.resize(4);
  for (int i = 0; i < 3; ++i) {
    run.cell.atoms[i + 1].loc[i] = 4.0;
    run.cell.tvects[i] = {0, i + 1};
  }
  std::vector<EhtSymOp> ops(5);
  ops[0].kind = EhtSymOp::Kind::ProperRotation;
  ops[0].order = 4;
  ops[0].xform = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    ops[i + 1].kind = EhtSymOp::Kind::Mirror;
    ops[i + 1].xform = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ops[i + 1].xform[i * 4] = -1;
  }
  ops[4].kind = EhtSymOp::Kind::Inversion;
  ops[4].xform = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
  std::size_t kept = 0;
  for (auto _ : state) {
    run.details.pointsPerAxis = {5, 5, 5};
    GenAutoKpoints(run, ops);
    kept = run.details.kpoints.size();
  }
  state.counters["kept"] = double(kept);
}
BENCHMARK(ReduceThousandKPoints)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
