// The built program in a shell loop. Needs a display.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/process.h"

namespace osprey {
namespace {

void BatchRunOfASmallFile(benchmark::State& state) {
  const char* program = std::getenv("OSPREY_PROGRAM");
  if (!program) return state.SkipWithError("OSPREY_PROGRAM must name the program; benchmarks/run sets it");
  const TemporaryFolder home;
  const ProcessRequest request{{"env", "HOME=" + home.path().string(), program, "-s", home.Write("quit.scr", "quit\n"),
                                home.Write("neon.xyz", "1\n\nNe 0 0 0\n")}};
  for (auto _ : state) {
    const ProcessResult result = RunProcess(request);
    if (result.status != 0) return state.SkipWithError(result.errors.c_str());
  }
}
BENCHMARK(BatchRunOfASmallFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace osprey
