// Orbital lobes from a run's orbital lines: reproducible, closed, and where the orbital formula puts them.
#include <cmath>
#include <map>
#include <numeric>

#include "base/text.h"
#include "interfaces/eht/eht_import.h"
#include "interfaces/eht/eht_job.h"
#include "support/test_support.h"
#include "volume/orbital_lobes.h"

namespace osprey {
namespace {

std::vector<std::string> Lines(const std::vector<std::string>& pieces) {
  std::vector<std::string> lines;
  const std::string text = Join(pieces, "");
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

molData Imported(const std::vector<std::pair<int, Vector3>>& atoms) {
  molData record;
  for (const auto& [element, position] : atoms) record.AddAtom(element, position);
  const EhtResult result =
      RunEhtJob(Lines(ComposeJob(record, {.system = EhtSystem::Molecular}, {})), StandardEhtParameters(), {});
  EXPECT_TRUE(result.ok);
  return OpenEhtResults(ImportResults(result, false), true, {})->Current();
}

molData Hydrogen() { return Imported({{1, {0, 0, -0.37}}, {1, {0, 0, 0.37}}}); }

molData Benzene() {
  std::vector<std::pair<int, Vector3>> atoms;
  for (int i = 0; i < 12; ++i) {
    const double r = i < 6 ? 1.40 : 2.50, a = 3.141592653589793 / 3 * (i % 6);
    atoms.push_back({i < 6 ? 6 : 1, {r * std::cos(a), r * std::sin(a), 0}});
  }
  return Imported(atoms);
}

// Vertices are shared by the triangles that meet there, so equal positions are one vertex.
struct Key {
  double x, y, z;
  auto operator<=>(const Key&) const = default;
};
Key KeyOf(const Vector3& v) { return {v.x, v.y, v.z}; }

// V - E + F of each connected piece of the surface.
std::vector<int> EulerCharacteristics(const std::vector<TriangleRecord>& triangles) {
  std::map<Key, int> index;
  for (const TriangleRecord& t : triangles)
    for (const Vector3& v : t.vertices) index.emplace(KeyOf(v), int(index.size()));
  std::vector<int> parent(index.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  std::map<std::pair<int, int>, int> edges;
  std::vector<std::array<int, 3>> faces;
  for (const TriangleRecord& t : triangles) {
    std::array<int, 3> f;
    for (int c = 0; c < 3; ++c) f[c] = index[KeyOf(t.vertices[c])];
    faces.push_back(f);
    for (int c = 0; c < 3; ++c) {
      const int a = f[c], b = f[(c + 1) % 3];
      edges[{std::min(a, b), std::max(a, b)}]++;
      parent[find(a)] = find(b);
    }
  }
  std::map<int, std::array<int, 3>> counts;  // V, E, F
  for (const auto& [key, i] : index) counts[find(i)][0]++;
  for (const auto& [edge, n] : edges) counts[find(edge.first)][1]++;
  for (const auto& f : faces) counts[find(f[0])][2]++;
  std::vector<int> result;
  for (const auto& [root, c] : counts) result.push_back(c[0] - c[1] + c[2]);
  return result;
}

TEST(OrbitalLobes, HydrogenBondingOrbitalIsOneClosedLobeWhereTheFormulaSays) {
  const molData h2 = Hydrogen();
  const OrbitalModel model = ReadMoLines(h2.moLines, h2);
  const std::optional<int> bonding = BlockOfOrbital(model, 1);
  ASSERT_TRUE(bonding);
  const std::vector<TriangleRecord> lobes = BuildOrbitalLobes(model, *bonding);
  ASSERT_GT(lobes.size(), 100u);
  EXPECT_EQ(lobes, BuildOrbitalLobes(model, *bonding)) << "the same input gives the same triangles";
  EXPECT_THAT(EulerCharacteristics(lobes), testing::ElementsAre(2));
  double reach = 0;
  for (const TriangleRecord& t : lobes)
    for (const Vector3& v : t.vertices)
      if (v.x * v.x + v.y * v.y < 0.2 * 0.2) reach = std::max(reach, v.z);
  // psi on the axis: both s orbitals, 2 c R(r) with the exponent 1.5 x 1.3 / bohr; bisected for |psi| = 0.075.
  const double c = model.centres[0].orbitals[0].coefficients[*bonding];
  const std::string script = Sprintf(
      "import numpy as np, math\n"
      "z = 1.5 * 1.3; c = %.10f\n"
      "def R(r):\n"
      "    r = r * 1.889644746\n"
      "    return math.sqrt((2 * z) ** 3) / (4 * math.pi * math.sqrt(2)) * np.exp(-z * r)\n"
      "def f(x):\n"
      "    return abs(2 * c * (R(abs(x - 0.37)) + R(abs(x + 0.37)))) - 0.075\n"
      "lo, hi = 0.37, 5.0\n"
      "for i in range(100):\n"
      "    mid = (lo + hi) / 2\n"
      "    lo, hi = (mid, hi) if f(mid) > 0 else (lo, mid)\n"
      "print(lo)\n",
      c);
  EXPECT_NEAR(reach, std::stod(RunPython(script)), 0.05);
}

TEST(OrbitalLobes, BenzeneHomoIsClosedLobesOffTheMolecularPlane) {
  const molData benzene = Benzene();
  const OrbitalModel model = ReadMoLines(benzene.moLines, benzene);
  const int homo = *benzene.orbitalSets.at(0).homo;
  const std::optional<int> block = BlockOfOrbital(model, homo);
  ASSERT_TRUE(block);
  const std::vector<TriangleRecord> lobes = BuildOrbitalLobes(model, *block);
  ASSERT_FALSE(lobes.empty());
  double nearest = 1e9;
  for (const TriangleRecord& t : lobes)
    for (const Vector3& v : t.vertices) nearest = std::min(nearest, std::abs(v.z));
  EXPECT_GT(nearest, 0.01);
  for (int chi : EulerCharacteristics(lobes)) EXPECT_EQ(chi, 2);
  bool positive = false, negative = false;
  for (const TriangleRecord& t : lobes) (t.colour == LobeOptions{}.positive ? positive : negative) = true;
  EXPECT_TRUE(positive && negative);
}

TEST(OrbitalLobes, RefusesBrokenLines) {
  const molData h2 = Hydrogen();
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* message;
  };
  std::vector<std::string> cut = h2.moLines;
  cut.resize(cut.size() - 3);
  std::vector<std::string> stranger = h2.moLines;
  for (std::string& line : stranger)
    if (Trim(line) == "; 2") line = "; 7\n";
  const std::vector<Case> cases{
      {"nothing", {}, "end before"},
      {"no parameters", {"#begin_parms\n", "#end_parms\n"}, "no atom parameters"},
      {"cut off", cut, "end before"},
      {"an atom not there", stranger, "names atom 7"},
  };
  for (const Case& c : cases) EXPECT_THAT([&] { ReadMoLines(c.lines, h2); }, FailsWith(c.message)) << c.name;
  const OrbitalModel model = ReadMoLines(h2.moLines, h2);
  EXPECT_THAT([&] { BuildOrbitalLobes(model, 5); }, FailsWith("no block 6"));
  // On a nucleus and 5 A away an atom gives nothing.
  EXPECT_EQ(EvaluateOrbital(model, 0, {0, 0, 20}), 0.0);
}

}  // namespace
}  // namespace osprey
