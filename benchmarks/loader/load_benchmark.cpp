#include <benchmark/benchmark.h>

#include <fstream>

#include "base/text.h"
#include "loader/load_file.h"

namespace osprey {
namespace {

Vector3 GridPoint(int i) { return Vector3{i % 46 * 1.0, i / 46 % 46 * 1.0, static_cast<double>(i / (46 * 46))} * 1.5; }

void Open(benchmark::State& state, const Path& name, const std::string& contents) {
  const TemporaryFolder folder;
  const Path file = folder.Write(name, contents);
  const PreferenceSet preferences;
  for (auto _ : state) benchmark::DoNotOptimize(LoadFile(file, preferences));
  state.SetBytesProcessed(state.iterations() * std::ssize(contents));
}

// Aim: 0.6 s and 100 MB.
void OpenXyzOf1000AtomsAnd2000Frames(benchmark::State& state) {
  std::string frame = "1000\ncomment\n";
  for (int i = 0; i < 1000; ++i)
    frame += Sprintf("Si %12.6f %12.6f %12.6f\n", GridPoint(i).x, GridPoint(i).y, i * 0.012345);
  Open(state, "run.xyz", Join(std::vector(2000, frame), ""));
}
BENCHMARK(OpenXyzOf1000AtomsAnd2000Frames)->Unit(benchmark::kMillisecond);

// Aim: 0.25 s.
void OpenPdbOf97000Atoms(benchmark::State& state) {
  std::string text = "CRYST1   70.000   70.000   70.000  90.00  90.00  90.00 P 1\n";
  for (int i = 0; i < 97'000; ++i) {
    const Vector3 p = GridPoint(i);
    text +=
        Sprintf("ATOM  %5d  CA  ALA A%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n", i + 1, i / 10, p.x, p.y, p.z);
  }
  Open(state, "large.pdb", text);
}
BENCHMARK(OpenPdbOf97000Atoms)->Unit(benchmark::kMillisecond);

// Aim: 5 s and 300 MB. The file is written record by record, so that the process's peak memory is the reader's.
void OpenHistoryOf1000AtomsAnd5000Steps(benchmark::State& state) {
  std::string record = Sprintf("%20f%20f%20f\n%20f%20f%20f\n%20f%20f%20f\n", 70., 0., 0., 0., 70., 0., 0., 0., 70.);
  for (int i = 0; i < 1000; ++i) {
    const Vector3 p = GridPoint(i) * 2;
    record += Sprintf("Na+     %10d%12.6f%12.6f\n%20.10f%20.10f%20.10f\n", i + 1, 22.9898, 1., p.x, p.y, p.z);
  }
  const TemporaryFolder folder;
  std::ofstream file{folder / "HISTORY"};
  file << "title\n0 1 1000\n";
  for (int step = 0; step < 5000; ++step) file << Sprintf("timestep %d 1000 0 1 0.001\n", 10 * step) << record;
  file.close();
  const PreferenceSet preferences;
  for (auto _ : state) benchmark::DoNotOptimize(LoadFile(folder / "HISTORY", preferences));
}
BENCHMARK(OpenHistoryOf1000AtomsAnd5000Steps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
