#include <benchmark/benchmark.h>

#include "base/text.h"
#include "loader/load_file.h"

namespace osprey {
namespace {

// 10,000 cores and their shells on a grid in a cubic cell of 60 angstrom, in P1.
std::string AtomLines(std::string_view prefix) {
  std::string lines;
  for (int i = 0; i < 10'000; ++i) {
    const double x = (i % 22 + 0.5) / 22, y = (i / 22 % 22 + 0.5) / 22, z = (i / 484 + 0.5) / 22;
    lines += Sprintf("%sO     c    %.6f    %.6f    %.6f    0.86902    1.000000\n", std::string{prefix}, x, y, z);
    lines += Sprintf("%sO     s    %.6f    %.6f    %.6f   -2.86902    1.000000\n", std::string{prefix}, x, y, z + 1e-4);
  }
  return lines;
}

void Open(benchmark::State& state, const Path& name, const std::string& contents) {
  const TemporaryFolder folder;
  const Path file = folder.Write(name, contents);
  const PreferenceSet preferences;
  for (auto _ : state) benchmark::DoNotOptimize(LoadFile(file, preferences));
}

// Aim: 1 s.
void OpenGinOf20000AtomsAndShells(benchmark::State& state) {
  Open(state, "large.gin", "opti\ncell\n60 60 60 90 90 90\nfractional\n" + ReplaceAll(AtomLines(""), "     c ", " core ") +
                               "space\n1\n");
}
BENCHMARK(OpenGinOf20000AtomsAndShells)->Unit(benchmark::kMillisecond);

// Aim: 1 s.
void OpenGulpOutputOf20000AtomsAndShells(benchmark::State& state) {
  const std::string dashes(80, '-');
  Open(state, "large.gout",
       Sprintf("  GENERAL UTILITY LATTICE PROGRAM\n*  Input for Configuration =   1  *\n"
               "  Total number atoms/shells =   20000\n  Space group (noncentrosymmetric)    :  P 1\n"
               "  Cell parameters (Angstroms/Degrees):\n\n  a = 60.0 alpha = 90.0\n  b = 60.0 beta = 90.0\n"
               "  c = 60.0 gamma = 90.0\n\n  Fractional coordinates of asymmetric unit :\n\n%s\n header\n%s\n%s%s\n",
               dashes, dashes, AtomLines("  1 "), dashes));
}
BENCHMARK(OpenGulpOutputOf20000AtomsAndShells)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
