#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace osprey
