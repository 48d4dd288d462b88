#include <random>

#include "base/text.h"
#include "base/tokens.h"
#include "geometry/atom_search.h"
#include "geometry/bonds.h"
#include "geometry/measure.h"
#include "geometry/neighbours.h"
#include "geometry/orbital_lists.h"
#include "geometry/species.h"
#include "geometry/steps.h"
#include "geometry/structures.h"
#include "geometry/z_matrix.h"

namespace osprey {
namespace {

using testing::ElementsAre;

std::vector<molData> AseMolecules(const std::vector<std::string>& names) {
  const std::string text = RunPython(R"(
import sys, ase.build
for name in sys.argv[1:]:
    print(*(f"{a.number} {a.x} {a.y} {a.z}" for a in ase.build.molecule(name))))",
                                     names);
  std::vector<molData> molecules;
  for (const std::string_view line : Split(Trim(text), '\n')) {
    Sites atoms;
    for (Tokens tokens{line}; !tokens.AtEnd();) atoms.push_back({tokens.NextInt(), tokens.NextVector()});
    molecules.push_back(MakeMolecule(atoms));
  }
  return molecules;
}

TEST(Measure, AnglesAndDihedralsEqualAses) {
  const Vector3 p[] = {{0.3, 1.1, -0.2}, {0, 0, 0.1}, {1.5, -0.1, 0}, {1.9, -0.6, -1.2}};
  const std::string text = RunPython(R"(
import ase
atoms = ase.Atoms("C4", [(0.3, 1.1, -0.2), (0, 0, 0.1), (1.5, -0.1, 0), (1.9, -0.6, -1.2)])
print(atoms.get_angle(0, 1, 2), atoms.get_dihedral(0, 1, 2, 3), atoms.get_dihedral(1, 0, 2, 3)))");
  Tokens expected{text};
  EXPECT_NEAR(AddAngleMark(p[0], p[1], p[2]).degrees, expected.NextDouble(), 1e-8);
  EXPECT_NEAR(AddDihedralMark(p[0], p[1], p[2], p[3]).degrees, expected.NextDouble(), 1e-8);
  EXPECT_NEAR(DihedralDegrees(p[1], p[0], p[2], p[3]), expected.NextDouble(), 1e-8);
  EXPECT_NEAR(DihedralDegrees({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}), 90, 1e-9);
  EXPECT_NEAR(VectorAngles({1, -1, 0}).azimuth, -45, 1e-9);
  const Direction none = VectorAngles({});
  EXPECT_EQ(std::tuple(none.length, none.polarAngle, none.azimuth), std::tuple(0, 0, 0));
}

TEST(Measure, DontFlipCarriesAnAtomAcrossAnObliqueFace) {
  molData record = MakeMolecule({});
  record.cell = CellRecord{CellConstants{5, 5, 5, 90, 90, 120}};
  record.AddAtom(1, record.cell->ToCartesian({0.5, 0.98, 0.5}));
  record.AddStep();
  record.atoms[0].SetPosition(1, record.cell->ToCartesian({0.5, 0.02, 0.5}));
  record.display.dontFlip = true;
  EXPECT_THAT(ShownPosition(record, record.atoms[0]), IsNear(record.cell->ToCartesian({0.5, 1.02, 0.5})));
}

TEST(Bonds, TheGridGivesTheBondsOfALoopOverAllPairsInOrder) {
  std::mt19937 random{1};
  std::uniform_real_distribution<double> coordinate{-7, 7};
  molData record = MakeMolecule({});
  record.source.dataKind = Kind::Dynamics;
  for (int i = 0; i < 300; ++i) {
    record.AddAtom(std::array{0, 1, 6, 8, 55}[i % 5], {coordinate(random), coordinate(random), coordinate(random)});
  }
  BuildBonds(record);
  EXPECT_TRUE(record.CurrentStep().bonds.empty()) << "more than 50 atoms, and not forced";

  std::vector<BondRecord> expected;
  for (const AtomRecord& a : record.atoms) {
    for (const AtomRecord& b : record.atoms) {
      const double reach = record.elements[a.element].radius + record.elements[b.element].radius;
      if (a.number < b.number && a.element > 0 && b.element > 0 &&
          (a.GetPosition(0) - b.GetPosition(0)).SquaredLength() < reach * reach * 1.01) {
        expected.push_back({.atom1 = a.id, .atom2 = b.id, .dynamic = true});
      }
    }
  }
  BuildBonds(record, {.force = BondForce::Always});
  EXPECT_GT(expected.size(), 50u);
  EXPECT_TRUE(record.CurrentStep().bonds == expected);
}

TEST(Bonds, RealMoleculesGetTheirBonds) {
  std::vector<molData> molecules = AseMolecules({"C60", "C2H2"});
  for (molData& molecule : molecules) BuildBonds(molecule, {.force = BondForce::Always});
  EXPECT_EQ(molecules[0].CurrentStep().bonds.size(), 90u);
  EXPECT_EQ(CollectBondedFragment(molecules[0], molecules[0].atoms[7].id).size(), 60u);
  EXPECT_EQ(molecules[1].CurrentStep().bonds.size(), 3u);
  EXPECT_GT(BondOrderSum(molecules[1], molecules[1].atoms[0].id), 2);
}

TEST(Bonds, AHandMadeBondKeepsItsTypeThroughARebuild) {
  molData record = MakeMolecule({{6, {0, 0, 0}}, {6, {1.5, 0, 0}}, {8, {9, 0, 0}}});
  const AtomId a = record.atoms[0].id, b = record.atoms[1].id, far = record.atoms[2].id;
  ToggleBond(record, {a, b, BondType::Triple});
  ToggleBond(record, {a, far, BondType::Hydrogen});
  BuildBonds(record);
  std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
  ASSERT_EQ(bonds.size(), 2u);
  EXPECT_EQ(FindBond(bonds, b, a)->type, BondType::Triple);
  EXPECT_EQ(FindBond(bonds, far)->type, BondType::Hydrogen);
  EXPECT_EQ(FindBondedAtomInRange(record, 0, 3, a, b)->id, far);
  ToggleBond(record, {far, a, BondType::Hydrogen});
  EXPECT_EQ(FindBond(bonds, far), nullptr);
}

TEST(Bonds, FollowTheStepShownAndReachAcrossTheCell) {
  molData record = MakeMolecule({{6, {0.2, 0, 0}}, {6, {1.6, 0, 0}}});
  record.AddStep();
  record.atoms[0].SetPosition(1, {0.2, 0, 0});
  record.atoms[1].SetPosition(1, {8.9, 0, 0});
  BuildBondsAllSteps(record);
  ShowStep(record, 1);
  EXPECT_EQ(record.CurrentStep().bonds.size(), 1u);
  ShowStep(record, 2);
  EXPECT_TRUE(record.steps[0].bonds.empty() && record.steps[1].bonds.empty());

  record.cell = CellRecord{CellConstants{10, 10, 10}};
  BuildBonds(record, {.periodic = true});
  EXPECT_NEAR(BondSegment(record, record.CurrentStep().bonds.at(0)).Length(), 1.3, 1e-9);
}

TEST(Neighbours, RockSaltIsOctahedral) {
  molData record = RockSalt();
  const AtomRecord& centre = *FindAtomAtFractional(record, {0.5, 0.5, 0.5});
  record.CurrentStep().bonds.clear();
  BondElementPairsByDistance(record, {.elementB = 11, .partner = centre.id, .maxDistance = 3});
  EXPECT_EQ(record.CurrentStep().bonds.size(), 6u);
  BondElementPairsByDistance(record, {.elementA = 11, .elementB = 17, .maxDistance = 3});
  EXPECT_EQ(record.CurrentStep().bonds.size(), 54u - 6);  // the edges of a 3 x 3 x 3 grid, six of them toggled off

  EXPECT_EQ(BuildNeighbourTable(record, 3)[*record.atoms.IndexOf(centre.id)].size(), 6u);
  std::vector<AtomId> sodium;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.element == 11) sodium.push_back(atom.id);
  }
  EXPECT_EQ(ListEquidistantNeighbours(record, 6, std::array{centre.id}, sodium).size(), 1u);
  EXPECT_EQ(ListEquidistantNeighbours(record, 7, std::array{centre.id}, sodium).size(), 0u);
  EXPECT_THAT(CollectSpecies(record), ElementsAre(Species{11, 14}, Species{17, 13}));

  const CapturedMessages messages;
  EXPECT_TRUE(IsCellSiteOccupied(record, 11, {0.5, 0.5, 0.5}, 0.01));
  EXPECT_FALSE(IsPositionOccupied(record.CurrentStep().baseAtoms, 11, {0.25, 0, 0}, 0.01));
  EXPECT_THAT(messages.texts, ElementsAre(testing::HasSubstr("two different Atoms")));
}

// A shell is an atom of the list too, but it counts once, with its core.
TEST(AtomSearch, TheElementAtAPlaceIsThatOfAShownAtomThatIsNoDummy) {
  molData record = MakeMolecule({{0, {0, 0, 0}}, {26, {0, 0, 0}}, {8, {2, 0, 0}}, {6, {0, 3, 0}}});
  record.atoms[3].SwitchFrameFlags(AtomFlag::Shown, 0, false);
  EXPECT_EQ(FindAtomAtPosition(record, {0, 0, 0}, 0, 0.1)->element, 0);
  EXPECT_EQ(FindElementAtPosition(record, {0.05, 0, 0}, 0, 0.1), 26);
  EXPECT_EQ(FindElementAtPosition(record, {2.1, 0, 0}, 0, 0.1), std::nullopt);  // the tolerance is strict
  EXPECT_EQ(FindElementAtPosition(record, {0, 3, 0}, 0, 0.1), std::nullopt);    // hidden
}

TEST(Species, CoresAndShellsCountOncePerPair) {
  molData record;
  record.AddAtom(11, {});
  for (const double x : {2.0, 4.0}) {
    AtomRecord& core = record.AddAtom(8, {x, 0, 0});
    AtomRecord& shell = record.AddAtom(8, {x, 0, 0});
    shell.kind = AtomKind::Shell;
    core.partner = shell.id;
  }
  EXPECT_THAT(CollectSpeciesByCharge(record, record.Frame()),
              testing::ElementsAre(Species{11, 1}, Species{8, 2}, Species{8, 2, AtomKind::Shell}));
}

TEST(ZMatrix, TheRoundTripKeepsDistancesAndHandedness) {
  std::vector<molData> molecules = AseMolecules({"CH3CH2OH", "C3H4_C3v", "2-butyne"});
  molecules.push_back(MakeMolecule({{6, {0, 0, 0}},
                                    {1, {0.63, 0.63, 0.63}},
                                    {9, {-0.78, -0.78, 0.78}},
                                    {17, {-1, 1, -1}},
                                    {35, {1.1, -1.1, -1.1}}}));
  for (const molData& molecule : molecules) {
    molData rebuilt;
    AddZMatrixAtoms(rebuilt, CartesianToZMatrix(molecule));
    const int count = molecule.atoms.size();
    const auto figures = [](const molData& record, int i, int j) {
      const auto at = [&](int k) { return record.atoms[k].GetPosition(0) - record.atoms[0].GetPosition(0); };
      return Vector3{at(i).DistanceTo(at(j)), at(1).Dot(at(i).Cross(at(j))), 0};
    };
    for (int n = 0; n < count * count; ++n) {
      EXPECT_THAT(figures(rebuilt, n / count, n % count), IsNear(figures(molecule, n / count, n % count), 1e-6));
    }
  }
}

TEST(ZMatrix, TheFirstLineIsAPositionAndLabelsNameAtoms) {
  // The straight-angle test comes before the row's rule, so it holds for the first line too.
  EXPECT_EQ(ZMatrixToCartesian({{.distance = {1}, .angle = {2}, .dihedral = {3}}}).at(0), (Vector3{1, 2, 3}));
  EXPECT_EQ(ZMatrixToCartesian({{.distance = {1}, .angle = {179.996}, .dihedral = {3}}}).at(0), (Vector3{1, 180, 0}));
  EXPECT_EQ(ZMatrixToCartesian({{.distance = {1}, .angle = {180.001}, .dihedral = {3}}}).at(0), (Vector3{1, 180, 0}));
  EXPECT_EQ(ZMatrixToCartesian({{.distance = {1}, .angle = {179.98}, .dihedral = {3}}}).at(0), (Vector3{1, 179.98, 3}));
  EXPECT_EQ(ParseAtomLabel("Cl12").number, 12);
  EXPECT_EQ(ParseAtomLabel("Cl12", 11).number, std::nullopt);
  EXPECT_EQ(ParseAtomLabel("X3").number, std::nullopt);
  // The blank ends the symbol and the number follows it; a label with no number after the blank names no atom.
  EXPECT_EQ(ParseAtomLabel("C 2").number, 2);
  EXPECT_EQ(ParseAtomLabel("C 2").element, 6);
  EXPECT_EQ(ParseAtomLabel("Ca\t12").number, 12);
  EXPECT_EQ(ParseAtomLabel("C 5", 4).number, std::nullopt);
  EXPECT_EQ(ParseAtomLabel("C -1").number, std::nullopt);
  // The symbol ends where the number begins, and the number where it stops reading.
  const std::tuple<const char*, std::optional<int>, std::optional<int>> labels[] = {
      {"O1x", 8, 1}, {"Ti12'", 22, 12}, {"Cat2", std::nullopt, std::nullopt}, {"Ox1", std::nullopt, std::nullopt}};
  for (const auto& [label, element, number] : labels) {
    EXPECT_EQ(ParseAtomLabel(label).element, element) << label;
    EXPECT_EQ(ParseAtomLabel(label).number, number) << label;
  }
  const molData salt = RockSalt();
  const AtomLabel shifted = ParseAtomLabelWithShift(salt, "Na1", {1, 0, 0});
  EXPECT_THAT(FindAtomByNumber(salt, shifted.number.value())->GetPosition(0), IsNear({5.64, 0, 0}));
}

// Worked by hand: the placement rules of the second and third line, the general rule's dihedral sign, a straight
// angle and references in line along z.
TEST(ZMatrix, LinesArePlacedByTheirReferences) {
  const auto line = [](double d, double theta, double phi, std::optional<int> a, std::optional<int> b = {},
                       std::optional<int> c = {}) {
    return ZMatrixLine{.distance = {d, a}, .angle = {theta, b}, .dihedral = {phi, c}};
  };
  const double s = 1.2 * std::sin(ToRadians(109.5)), z = 1.2 * std::cos(ToRadians(109.5));
  const std::vector<Vector3> bent{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, straight{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  const struct {
    ZMatrixLine line;
    std::vector<Vector3> earlier;
    Vector3 expected;
  } cases[] = {
      {line(1.5, 0, 0, 1), {{1, 1, 1}}, {1, 1, 2.5}},
      {line(-1.5, 0, 0, 1), {{1, 1, 1}}, {1, 1, -0.5}},
      {line(-2, 0, 0, {}), {{1, 1, 1}}, {0, 0, 2}},
      {line(1.2, 109.5, 0, 1), {{0, 0, 0}, {0, 0, 1.1}}, {s, 0, z}},
      {line(1.2, 109.5, 0, 2), {{0, 0, 0}, {0, 0, 0}}, {s, 0, -z}},
      {line(1.2, 109.5, 0, 1, 2), {{0, 0, 0}, {0, 0, 1.1}}, {-s, 0, z}},
      {line(1, 90, 0, 1, 2, 3), bent, {0, 1, 0}},
      {line(1, 90, 90, 1, 2, 3), bent, {0, 0, -1}},
      {line(1, 90, -90, 1, 2, 3), bent, {0, 0, 1}},
      {line(2, 179.995, 40, 1, 2, 3), bent, {-2, 0, 0}},
      {line(1, 90, 0, 1, 2, 3), straight, {-1, 0, 0}},
      {line(1, 90, 90, 1, 2, 3), straight, {0, 1, 0}},
      {line(1, 90, 90, 1, 2), bent, {0, 0, 0}},
  };
  for (const auto& [zLine, earlier, expected] : cases) {
    EXPECT_THAT(ZMatrixRowToCartesian(zLine, earlier), IsNear(expected, 1e-9)) << zLine.dihedral.value;
  }
}

TEST(ZMatrix, AChainInBondOrderReferencesTheThreeAtomsBefore) {
  const molData chain = AseMolecules({"trans-butane"}).at(0);  // its carbons first, bonded in order
  molData carbons = MakeMolecule({});
  for (int i = 0; i < 4; ++i) carbons.AddAtom(6, chain.atoms[i].GetPosition(0));
  const ZMatrix lines = CartesianToZMatrix(carbons);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].distance.reference, 3);
  EXPECT_EQ(lines[3].angle.reference, 2);
  EXPECT_EQ(lines[3].dihedral.reference, 1);
  EXPECT_EQ(lines[2].distance.reference, 2);
  EXPECT_EQ(lines[2].dihedral.reference, std::nullopt);
  EXPECT_EQ(CartesianToZMatrix(MakeMolecule({{8, {1, 2, 3}}})), (ZMatrix{{.elementIndex = 8, .atom = lines[0].atom}}));

  // Every atom gets its line, a hidden one too, in atom order; the writer's choice lists only the atoms shown.
  molData hidden = carbons;
  hidden.atoms[1].SwitchFrameFlags(AtomFlag::Shown, 0, false);
  const ZMatrix all = CartesianToZMatrix(hidden);
  ASSERT_EQ(all.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(all[i].atom, hidden.atoms[i].id);
  EXPECT_EQ(all[3].distance.reference, 3);
  EXPECT_NEAR(all[3].distance.value, hidden.atoms[3].GetPosition(0).DistanceTo(hidden.atoms[2].GetPosition(0)), 1e-12);
  EXPECT_EQ(CartesianToZMatrix(hidden, ZMatrixAtoms::Shown).size(), 3u);
}

// Two atoms at one place make no angle: neither may serve with a third as the plane of a dihedral.
TEST(ZMatrix, AtomsAtOnePlaceSpanNoPlane) {
  molData molecule = MakeMolecule({{6, {0, 0, 0}}, {6, {1.5, 0, 0}}, {6, {0, 0, 0}}, {1, {1.5, -1.5, 2}},
                                   {6, {2, 1.4, 0}}});
  const ZMatrix lines = CartesianToZMatrix(molecule);
  std::vector<Vector3> at;
  for (const AtomRecord& atom : molecule.atoms) at.push_back(atom.GetPosition(0));
  for (const ZMatrixLine& line : lines) {
    if (!line.dihedral.reference) continue;
    const Vector3 a = at[*line.distance.reference - 1], b = at[*line.angle.reference - 1];
    const Vector3 c = at[*line.dihedral.reference - 1];
    if (a == b) continue;  // no third atom makes a plane with these
    EXPECT_GT((b - a).Cross(c - b).Length(), 0.1) << "line with references " << *line.distance.reference << " "
                                                   << *line.angle.reference << " " << *line.dihedral.reference;
  }
  EXPECT_TRUE(std::isnan(AngleBetweenVectors({0, 0, 0}, {1, 0, 0})));
  EXPECT_DOUBLE_EQ(AngleBetweenVectors({1, 0, 0}, {-1, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(AngleBetweenVectors({1, 0, 0}, {0, 2, 0}), kPi / 2);
}

TEST(Species, SymbolsAndOrbitalSums) {
  EXPECT_EQ(NormalizeSymbolText(" fE 1 ") + NormalizeSymbolText("carbon-atom"), "Fe1Carbon-a");
  const OrbitalLists lists =
      SumOrbitalByType({.terms = {{1, 10, 0.5}, {1, 20, 0.25}, {0, 35, -1}, {0, 11, 9}, {2, 10, 9}}}, 2);
  EXPECT_THAT(lists[0], ElementsAre(0, 0.75));
  EXPECT_THAT(lists[1], ElementsAre(0, 0));
  EXPECT_THAT(lists[4], ElementsAre(-1, 0));
}

}  // namespace
}  // namespace osprey
