#include <benchmark/benchmark.h>

#include "base/error.h"
#include "export/gom_entry.h"
#include "export/writers/atom_lists.h"
#include "export/writers/cif.h"
#include "export/writers/corvid.h"
#include "export/writers/cpmd.h"
#include "export/writers/crystal06.h"
#include "export/writers/crystal_drawing.h"
#include "export/writers/lmto.h"
#include "export/writers/povray.h"
#include "export/writers/wien2k.h"
#include "geometry/crystal.h"

namespace osprey {
namespace {

Vector3 GridPoint(int index, int side) {
  return {1.0 * (index % side), 1.0 * (index / side % side), 1.0 * (index / side / side)};
}

// 103,823 sites in P1, so that no format gets away with a small asymmetric unit.
const OspreyMolecule& LargeCrystal() {
  static const OspreyMolecule document = [] {
    constexpr int kSide = 47;
    molData record{.source = {.dataKind = Kind::Crystal}};
    for (int i = 0; i < kSide * kSide * kSide; ++i) {
      record.CurrentStep().baseAtoms.emplace_back(i % 2 == 0 ? 11 : 17, GridPoint(i, kSide) / kSide);
    }
    ApplyCellToStructure(record, CellRecord{Matrix3::Identity() * (2.82 * kSide)});
    return OspreyMolecule{std::move(record)};
  }();
  return document;
}

void Write(benchmark::State& state, std::string (*writer)(const ExportSource&)) {
  const MessageHandler quiet{[](const std::string&) {}};
  const PreferenceSet preferences;
  const ExportSource source{LargeCrystal(), preferences};
  for (auto _ : state) benchmark::DoNotOptimize(writer(source));
}

template <auto kWriter>
std::string WithDefaults(const ExportSource& source) {
  return kWriter(source, {});
}

std::string PovScene(const ExportSource& source) { return WritePovScene(source, {}, {}); }

BENCHMARK_CAPTURE(Write, Xyz, WithDefaults<WriteXyzFile>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Xmol, WriteXmolFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Vkl, WriteVklFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Pdb, WritePdbFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Cml, WriteCmlFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Schakal, WriteSchakalFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Cif, WithDefaults<WriteCifFile>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Wien2k, WriteWien2kStruct)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Cpmd, WithDefaults<WriteCpmdInput>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Corvid, WithDefaults<WriteCorvidSysFile>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Crystal06, WithDefaults<WriteCrystalInput>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, Lmto, WriteLmtoInit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, PovRay, PovScene)->Unit(benchmark::kMillisecond);

void ModuleOver1000StepsOf1000Atoms(benchmark::State& state) {
  molData record{.source = {.dataKind = Kind::Dynamics}, .cell = CellRecord{Matrix3::Identity() * 30}};
  for (int i = 0; i < 1000; ++i) record.AddAtom(AtomRecord{18});
  for (int frame = 0; frame < 1000; ++frame) {
    record.AddStep();
    for (int i = 0; i < 1000; ++i)
      record.atoms[i].SetPosition(frame, GridPoint(i, 10) * 3 + Vector3{0.0013, 0.0007, 0.0011} * frame);
  }
  const GomEntry module{"steps", {"m(a)", "", "n(nat)", "c(m1)", "a(l)_a(xyz)"}, Kind::Dynamics};
  for (auto _ : state) benchmark::DoNotOptimize(WriteGomFile(record, module));
}
BENCHMARK(ModuleOver1000StepsOf1000Atoms)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey
