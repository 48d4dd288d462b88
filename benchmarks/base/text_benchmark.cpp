#include <benchmark/benchmark.h>

#include "base/text.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"

namespace osprey {
namespace {

// Aim: 150 MB/s.
void ReadLinesAndNumbers(benchmark::State& state) {
  std::string contents;
  for (int i = 0; i < 1'000'000; ++i)
    contents += Sprintf("Si %12.6f %12.6f %12.6f\n", i * 1e-4, i * -3e-5, 7 - i * 2e-5);
  const TemporaryFolder folder;
  const Path file = folder.Write("numbers", contents);
  for (auto _ : state) {
    TextFileReader reader{file};
    while (reader.ReadNextLine()) benchmark::DoNotOptimize(Tokens{reader.Line()}.Skip().TryVector());
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(contents));
}
BENCHMARK(ReadLinesAndNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
