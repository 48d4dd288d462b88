#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/text.h"
#include "mm/model/path_search.h"
#include "mm/protein/pdb_reader.h"
#include "mm/protein/sequence_builder.h"

namespace osprey::mm {
namespace {

// C60: the even permutations of (0, +-1, +-3f), (+-1, +-(2+f), +-2f) and (+-f, +-2, +-(2f+1)), edges of length 2.
void BuildC60(model& m) {
  const double f = (1 + std::sqrt(5.0)) / 2;
  const double base[3][3] = {{0, 1, 3 * f}, {1, 2 + f, 2 * f}, {f, 2, 2 * f + 1}};
  std::vector<std::array<double, 3>> points;
  for (const auto& b : base)
    for (int signs = 0; signs < 8; ++signs) {
      const std::array<double, 3> p = {signs & 1 ? -b[0] : b[0], signs & 2 ? -b[1] : b[1], signs & 4 ? -b[2] : b[2]};
      for (int shift = 0; shift < 3; ++shift) {
        const std::array<double, 3> q = {p[shift % 3], p[(shift + 1) % 3], p[(shift + 2) % 3]};
        if (std::ranges::none_of(points, [&](const auto& o) { return std::hypot(o[0] - q[0], o[1] - q[1], o[2] - q[2]) < 1e-6; }))
          points.push_back(q);
      }
    }
  for (const auto& p : points)
    m.AddAtom(atom(element(6), Position{float(p[0] * 0.07), float(p[1] * 0.07), float(p[2] * 0.07)}));
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j)
      if (std::abs(std::hypot(points[i][0] - points[j][0], points[i][1] - points[j][1], points[i][2] - points[j][2]) - 2) < 1e-6)
        m.AddBond(bond(m.atom_list[i].get(), m.atom_list[j].get(), bondtype(kConjugated)));
}

// Every pair of atoms, and every bond marked as the ring test of internal coordinates marks it.
void PathLengthsInC60(benchmark::State& state) {
  model m;
  BuildC60(m);
  if (m.GetAtomCount() != 60 || m.GetBondCount() != 90) state.SkipWithError("not C60");
  for (auto _ : state) {
    long sum = 0;
    for (const auto& a : m.atom_list)
      for (const auto& b : m.atom_list) sum += GetPathLength(*a, *b, -1, 0);
    for (const auto& b : m.bond_list) {
      b->flags[0] = true;
      sum += GetPathLength(*b->atmr[0], *b->atmr[1], -1, 0);
      b->flags[0] = false;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(PathLengthsInC60)->Unit(benchmark::kMillisecond);

// PDB names of the template atom ids of a few residues.
const std::map<char, std::vector<std::pair<int, const char*>>> kNames = {
    {'A', {{32, "CB"}}},
    {'G', {}},
    {'S', {{32, "CB"}, {33, "OG"}}},
    {'V', {{32, "CB"}, {33, "CG1"}, {34, "CG2"}}},
    {'L', {{32, "CB"}, {33, "CG"}, {34, "CD1"}, {35, "CD2"}}},
    {'K', {{32, "CB"}, {33, "CG"}, {34, "CD"}, {35, "CE"}, {36, "NZ"}}},
    {'E', {{32, "CB"}, {33, "CG"}, {34, "CD"}, {35, "OE1"}, {36, "OE2"}}},
    {'F', {{32, "CB"}, {33, "CG"}, {34, "CD1"}, {35, "CE1"}, {36, "CZ"}, {37, "CE2"}, {38, "CD2"}}}};

// A 300-residue helix written as a PDB file, heavy atoms only.
std::string WriteProtein() {
  const std::string kinds = "AGSVLKEF", three = "ALAGLYSERVALLEULYSGLUPHE";
  sb_chain_descriptor d(true);
  for (int i = 0; i < 300; ++i) {
    d.AddRes1(kinds[i % 8]);
    d.AddTorsion(kPhi, -57 * 3.14159265f / 180);
    d.AddTorsion(kPsi, -47 * 3.14159265f / 180);
  }
  RandomGenerator random(1);
  model m;
  AminoAcidBuilder().Build(m, d, true, random);
  m.identify_chains = IdentifyChains;
  m.SortGroups(true);
  const std::map<int, const char*> backbone = {{0, "N"}, {1, "CA"}, {2, "C"}, {16, "O"}, {17, "OXT"}};
  std::string text;
  int serial = 1;
  for (const auto& a : m.atom_list) {
    if (a->el.GetAtomicNumber() == 1) continue;
    const char kind = kinds[a->id[2] % 8];
    const int id = a->builder_id & 0xFF;
    const char* name = backbone.contains(id) ? backbone.at(id) : nullptr;
    for (const auto& [i, n] : kNames.at(kind))
      if (i == id) name = n;
    const float* r = a->GetCRD(0);
    text += Sprintf("ATOM  %5d %-4s %3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00\n", serial++, name ? name : "X",
                    three.substr(3 * (a->id[2] % 8), 3), a->id[2] + 1, r[0] * 10, r[1] * 10, r[2] * 10);
  }
  return text;
}

void ReadProtonateAndIdentify300Residues(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "osprey_protein_benchmark.pdb";
  std::ofstream(file) << WriteProtein();
  for (auto _ : state) {
    model m;
    std::vector<pdb_chain_data> chains;
    RandomGenerator random(2);
    ReadPDBAtoms(m, file, chains, -1, random);
    m.identify_chains = IdentifyChains;
    m.SortGroups(false);
    if (m.ref_civ->size() != 1 || m.ref_civ->front().length != 300) state.SkipWithError("the chain was not found");
  }
  std::filesystem::remove(file);
}
BENCHMARK(ReadProtonateAndIdentify300Residues)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace osprey::mm
