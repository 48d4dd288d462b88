#include <benchmark/benchmark.h>

#include "base/text.h"
#include "base/text_file_reader.h"
#include "interfaces/lobster/lobsterin.h"
#include "interfaces/lobster/results.h"
#include "readers/lobster/lobster.h"

namespace osprey {
namespace {

// Aim: an ICOHPLIST of 100,000 rows in 1 s.
void ReadIcohpListOf100000Rows(benchmark::State& state) {
  std::string text = "  COHP#  atomMU  atomNU     distance     translation      ICOHP (at) eF   for spin  1\n";
  for (int i = 1; i <= 100'000; ++i)
    text += Sprintf("%7d %7s %7s %12.5f %7d %3d %3d %18.5f \n", i, "Na1", "Cl" + std::to_string(i % 500 + 2),
                    2.8 + i % 100 * 0.01, i % 3 - 1, 0, 1, -0.3);
  const TemporaryFolder folder;
  const Path file = folder.Write("ICOHPLIST.lobster", text);
  for (auto _ : state) {
    TextFileReader reader{file};
    benchmark::DoNotOptimize(ReadIcohpList(reader));
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(text));
}
BENCHMARK(ReadIcohpListOf100000Rows)->Unit(benchmark::kMillisecond);

// Aim: a wave function of 1,000,000 points in 2 s.
void ReadWaveFunctionOf1000000Points(benchmark::State& state) {
  constexpr int kSide = 100;
  std::string text = Sprintf("#lobster Spin 1 Kpoint 1 band 1 %d %d %d\n", kSide, kSide, kSide);
  for (int i = 0; i < kSide * kSide * kSide; ++i)
    text += Sprintf("%.6f %.6f %.6f %.6f %.8e %.8e\n", i / (kSide * kSide) * 0.05, i / kSide % kSide * 0.05,
                    i % kSide * 0.05, 0.0, std::sin(i * 0.001), 0.0);
  const TemporaryFolder folder;
  const Path file = folder.Write("PAWWaveFunctionPlotOf_1", text);
  for (auto _ : state) {
    TextFileReader reader{file};
    benchmark::DoNotOptimize(ReadLobsterWaveFunction(reader, {}));
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(text));
}
BENCHMARK(ReadWaveFunctionOf1000000Points)->Unit(benchmark::kMillisecond);

// Aim: a lobsterin whose lines of each kind hold 16 MB (64 MB in all) read, written and shown in 2 s, in memory a
// few times its size.
void ReadAndShowLobsterinOf64MbLines(benchmark::State& state) {
  std::string words;
  for (int i = 0; i < 8'000'000; ++i) words += "a ";
  const std::vector<std::string> lines{"cohpBetween atom 1 atom 2 " + words, "cohpGenerator from 1 to 2 " + words,
                                       "basisRotation 1 0 1 " + words, "unknownKeyword " + words};
  for (auto _ : state) {
    const std::string text = WriteLobsterin(ParseLobsterin(lines));
    benchmark::DoNotOptimize(ShownLobsterin(text));
  }
  state.SetBytesProcessed(state.iterations() * 4 * std::ssize(words));
}
BENCHMARK(ReadAndShowLobsterinOf64MbLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
