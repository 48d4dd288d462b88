#include "symmetry/point_group.h"

#include <random>

#include "base/constants.h"
#include "base/numbers.h"
#include "base/text.h"
#include "support/test_support.h"
#include "symmetry/point_operations.h"

namespace osprey {
namespace {

using Atoms = std::vector<PointAtom>;

Atoms Scrambled(Atoms atoms, unsigned seed) {
  std::mt19937 random{seed};
  std::uniform_real_distribution<double> any{-1, 1};
  const auto vector = [&] { return Vector3{any(random), any(random), any(random)}; };
  const Matrix3 turn = Matrix3::Rotation(vector(), 3 * any(random));
  const Vector3 shift = vector() * 10;
  for (PointAtom& atom : atoms) atom.position = turn * atom.position + shift + vector() * 0.001;
  std::ranges::shuffle(atoms, random);
  return atoms;
}

// Four general positions and all their images.
Atoms Generated(const std::vector<Matrix3>& generators) {
  Atoms atoms{{6, {3.1, 0.7, 1.3}}, {7, {-1.2, 4.3, 2.9}}, {8, {0.9, -2.3, 5.7}}, {9, {2.2, 1.9, -6.1}}};
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    for (const Matrix3& generator : generators) {
      const PointAtom image{atoms[i].element, generator * atoms[i].position};
      const auto isThere = [&](const PointAtom& atom) { return atom.position.DistanceTo(image.position) < 1e-6; };
      if (std::ranges::none_of(atoms, isThere)) atoms.push_back(image);
    }
  }
  return atoms;
}

Atoms Octahedron(double x, double y, double z) {
  return {{16, {}}, {9, {x, 0, 0}}, {9, {-x, 0, 0}}, {9, {0, y, 0}}, {9, {0, -y, 0}}, {9, {0, 0, z}}, {9, {0, 0, -z}}};
}

TEST(PointGroup, ListsRingsAboutTheCellsCentreOnceThroughTheirFoot) {
  const CellConstants cell{20, 20, 30, 90, 90, 120};
  Atoms atoms = Generated({Matrix3::Rotation({0, 0, 1}, kPi / 3)});
  for (PointAtom& atom : atoms) atom.position += CellRecord{cell}.ToCartesian({0.5, 0.5, 0.5});
  const PointGroup group = FindPointGroup(atoms, cell);
  EXPECT_EQ(group.schoenflies, "C6");
  EXPECT_EQ(group.elements.at(0).text, "C6 5.000 8.660 15.950 = 5.000 8.660 0.000");
  EXPECT_EQ(std::ranges::count(group.elements, 6, &PointGroupElement::order), 1);
  EXPECT_FALSE(PointOperations{atoms}.TestHexagonalRings({}));
}

TEST(PointGroup, TurnsAnyDirectionOntoZ) {
  const Vector3 start{1, 2, 3};
  for (const Vector3& direction : {Vector3{2, -1, 2}, Vector3{0, 0, 3}, Vector3{0, 0, -3}}) {
    const Atoms turned = RotateOntoZ(Atoms{{1, start}, {8, start + direction}}, start, start + direction);
    EXPECT_LT((turned[1].position - turned[0].position).DistanceTo({0, 0, 3}), 1e-12);
  }
}

TEST(PointGroup, NamesRealMoleculesInAnyOrientationAndOrder) {
  const std::string table = RunPython(R"py(
from ase.build import molecule
for case in '''H2O:C2v O3:C2v F2O:C2v NH3:C3v C2H4:D2h butadiene:C2h HCOOH:Cs H2CCHCl:Cs CH3CHO:Cs CH3CH2Cl:Cs
        C3H4_D2d:D2d C2H6:D3d C6H6:D6h BF3:D3h CH4:Td C60:Ih CO2:Duh N2:Duh HCN:Cu H2O2:C2 C:C1 CH3O:Cs CH3S:Cs'''.split():
    atoms = molecule(case.split(':')[0])
    print(case, *[value for atom in atoms for value in (atom.number, *atom.position)])
)py");
  for (const std::string_view line : Split(Trim(table), '\n')) {
    const std::vector<std::string_view> words = SplitWords(line);
    Atoms atoms;
    for (std::size_t i = 1; i < words.size(); i += 4) {
      atoms.push_back({RequireInt(words[i]),
                       {RequireDouble(words[i + 1]), RequireDouble(words[i + 2]), RequireDouble(words[i + 3])}});
    }
    for (const Atoms& posed : {atoms, Scrambled(atoms, 1), Scrambled(atoms, 2)}) {
      EXPECT_EQ(FindPointGroup(posed).schoenflies, After(words[0], ":")) << words[0];
    }
  }
}

TEST(PointGroup, TellsGroupsWithTheSameAxesApart) {
  const auto c = [](int order, const Vector3& axis = {0, 0, 1}) { return Matrix3::Rotation(axis, 2 * kPi / order); };
  const Matrix3 i = Matrix3::Identity() * -1;
  const Matrix3 h = Reflection({0, 0, 1});
  const Matrix3 v = Reflection({1, 0, 0});
  const Matrix3 diagonal = c(3, {1, 1, 1});
  const std::tuple<const char*, const char*, std::vector<Matrix3>> cases[] = {
      {"C1", "1", {v * v}},
      {"Ci", "-1", {i}},
      {"C5", "5", {c(5)}},
      {"S4", "-4", {h * c(4)}},
      {"S6", "-3", {h * c(6)}},
      {"C4h", "4/m", {c(4), h}},
      {"C4v", "", {c(4), v}},
      {"D3", "321", {c(3), v * h}},
      {"D4d", "", {h * c(8), v}},
      {"D5d", "", {h * c(10), v}},
      {"T", "23", {c(2), diagonal}},
      {"Th", "m-3", {h, diagonal}},
      {"O", "432", {c(4), diagonal}},
      {"I", "", {diagonal, c(5, {0, 1, std::numbers::phi})}}};
  for (const auto& [schoenflies, hermannMauguin, generators] : cases) {
    const PointGroup group = FindPointGroup(Scrambled(Generated(generators), 3));
    EXPECT_EQ(group.schoenflies, schoenflies);
    EXPECT_EQ(group.hermannMauguin, hermannMauguin);
  }
}

TEST(PointGroup, ASlightlyDistortedOctahedronGetsItsTrueSubgroup) {
  EXPECT_EQ(FindPointGroup(Octahedron(1.56, 1.56, 1.56)).schoenflies, "Oh");
  EXPECT_EQ(FindPointGroup(Octahedron(1.56, 1.56, 1.60)).schoenflies, "D4h");
  EXPECT_EQ(FindPointGroup(Octahedron(1.52, 1.56, 1.60)).schoenflies, "D2h");
}

TEST(PointGroup, DrawsAxesThroughAMoleculeAwayFromTheOrigin) {
  molData water;
  water.AddAtom(8, {5, 0, 0.6});
  water.AddAtom(1, {5, 0.76, 0});
  water.AddAtom(1, {5, -0.76, 0});
  water.AddAtom(0, {1, 2, 3});
  const PointGroup group = FindPointGroup(water);
  ASSERT_EQ(group.elements.size(), 1);
  EXPECT_THAT(group.elements[0].text, testing::StartsWith("C2 5.000 0.000 0.200 = 5.000 0.000 "));
  const Segment axis = AxisLine(group, group.elements[0]).value();
  EXPECT_THAT(axis.from, IsNear({5, 0, axis.from.z}));
  EXPECT_THAT(axis.to, IsNear({5, 0, 0.4 - axis.from.z}));

  const PointGroup linear = FindPointGroup(Atoms{{1, {0, 0, -0.5}}, {9, {0, 0, 0.5}}});
  EXPECT_NEAR(AxisLine(linear, linear.elements[0])->Length(), 2.2, 1e-9);
  EXPECT_FALSE(AxisLine(linear, linear.elements[1]));
}

TEST(PointGroup, FindsTheScrewAxisOfAChainInACell) {
  const Atoms chain{{6, {2.6, 2, 0.5}}, {7, {3.5, 2, 1.1}}, {6, {1.4, 2, 2.5}}, {7, {0.5, 2, 3.1}}};
  EXPECT_EQ(FindPointGroup(chain).schoenflies, "Cs");
  const PointGroup group = FindPointGroup(chain, CellConstants{4, 4, 4});
  EXPECT_EQ(group.hermannMauguin, "mc2_1");
  EXPECT_EQ(group.elements.at(0).text, "S2 -1");
}

}  // namespace
}  // namespace osprey
