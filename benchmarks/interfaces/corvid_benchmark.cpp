#include <benchmark/benchmark.h>

#include <fstream>

#include "base/text.h"
#include "interfaces/corvid/corvid_output.h"

namespace osprey {
namespace {

// Aim: the settings of a 1 GB Corvid output, whose echo ends within its first 1,000 lines, in 0.1 s.
void ReadSettingsOfA1GbOutput(benchmark::State& state) {
  const TemporaryFolder folder;
  const Path file = folder.path() / "md.out";
  {
    std::ofstream out{file, std::ios::binary};
    out << "Corvid Version 3\nGLOBAL = 10\nGeneral Cutoff: 7.5 Angstrom\n";
    for (int i = 0; i < 100; ++i) out << "INTERACTION 22 8 of type 5\n  UBER potential\n  Dist = 1.9 l = 0.35 Epot = -0.8\n";
    for (int i = 0; i < 600; ++i) out << Sprintf("  echo line %d of the settings\n", i);
    out << "Simulation starts now...\n";
    std::string block;
    for (int i = 0; i < 10'000; ++i)
      block += Sprintf("step %8d  Epot %14.6f  Ekin %12.6f  T %10.3f\n", i, -1234.5 - i * 1e-3, 12.3, 300.0);
    while (out.tellp() < std::streamoff{1} << 30) out << block;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadCorvidSettings(file));
}
BENCHMARK(ReadSettingsOfA1GbOutput)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
