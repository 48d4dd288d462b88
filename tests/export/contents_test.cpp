#include "export/cell_table.h"
#include "export/symmetric_contents.h"
#include "geometry/crystal.h"
#include "geometry/supercell.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const CellRecord kCube{Matrix3::Diagonal({4, 4, 4})};

molData InCube(const std::vector<TestSite>& cartesian) {
  molData record = MakeMolecule(cartesian);
  record.cell = kCube;
  return record;
}

TEST(PeriodicContents, KeepsTheLowerFaceAlongPeriodicAxesOnly) {
  const molData salt = RockSalt();
  ASSERT_EQ(ShownAtoms(salt).size(), 27);
  const ExportAtoms atoms = CollectPeriodicContents(salt).atoms;
  EXPECT_EQ(atoms.size(), 8);
  for (const ExportAtom& atom : atoms) EXPECT_THAT(atom.fractional, IsNear({0.25, 0.25, 0.25}, 0.44));
  EXPECT_EQ(CollectPeriodicContents(salt, {.periodic = {true, true, false}}).atoms.size(), 12);
  EXPECT_EQ(CollectPeriodicContents(salt, {.periodic = {}}).atoms.size(), 27);
}

TEST(PeriodicContents, AnAtomShownThroughItsImageKeepsItsPlaceInTheList) {
  molData record = MakeTrajectory();
  record.ReorderAtoms({1, 0});
  MakeSupercell(record, {});
  const ExportAtoms atoms = CollectPeriodicContents(record).atoms;
  ASSERT_THAT(RunsOf(atoms), ElementsAre(Species{9, 1}, Species{3, 1}));
  EXPECT_THAT(atoms[0].fractional, IsNear({0.3, 0.6, 0.5}));
}

TEST(PeriodicContents, LosesNoAtomThatIsNoImage) {
  const CapturedMessages messages;
  molData record = InCube({{26, {}}, {26, {0.001, 0, 0}}, {8, {3.998, 2, 2}}, {1, {-9, 1, 1}}, {0, {1, 1, 1}}});
  EXPECT_EQ(CollectPeriodicContents(record).atoms.size(), 4);
  EXPECT_EQ(CollectPeriodicContents(record).atoms[3].position.x, -9);

  // A bond across the face of a large box is shorter than its tolerance.
  molData box = MakeMolecule({{1, {0.3, 5, 5}}, {1, {499.6, 5, 5}}});
  box.cell = CellRecord{Matrix3::Diagonal({500, 500, 500})};
  EXPECT_EQ(CollectPeriodicContents(box).atoms.size(), 2);
  EXPECT_TRUE(messages.texts.empty());

  // A nickel on the far face of the iron's place is an image there, and is dropped with the warning.
  for (const auto& cube : {InCube({{26, {}}, {28, {4, 0, 0}}}), InCube({{28, {4, 0, 0}}, {26, {}}})}) {
    const ExportAtoms kept = CollectPeriodicContents(cube).atoms;
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].element(), 26);
  }
  CollectPeriodicContents(MakeCrystal(kCube, "P1", {{26, {}}}, {.max = {1.5, 1, 1}}));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("Found two different Atoms"),
                                          HasSubstr("Found two different Atoms"), HasSubstr("not a whole number")));
}

TEST(SymmetricContents, TheGroupGoesOnceTheAtomsShownNoLongerFollowFromIt) {
  EXPECT_EQ(CollectSymmetricContents(RockSalt()).setting().number, 225);
  EXPECT_EQ(CollectSymmetricContents(MakeCrystal(kCube, "Im-3m", {{26, {}}}, {.max = {0.6, 1, 1}})).sites.size(), 1);
  const std::vector<std::function<void(molData&)>> edits{
      [](molData& r) {
        r.atoms[1].MutableExtras().displacement = {0.002, 0, 0};
      },
      [](molData& r) { r.atoms[1].SwitchFrameFlags(AtomFlag::Shown, 0, false); },
      [](molData& r) { r.atoms[1].element = 35; },
      [](molData& r) {
        r.AddAtom(1, {1, 1, 1});
      },
      [](molData& r) { RebuildCrystal(r, true); }};
  for (const auto& edit : edits) {
    molData salt = RockSalt();
    edit(salt);
    EXPECT_EQ(CollectSymmetricContents(salt).setting().number, 1);
  }
  const molData lattice = MakeCrystal(kCube, "232", {{29, {}}});
  EXPECT_EQ(CollectSymmetricContents(lattice).setting().number, 1);
  EXPECT_EQ(CollectSymmetricContents(lattice).sites.size(), 4);
}

TEST(ExportAtoms, SortsByHeightInAnyStartingOrder) {
  const AtomRecord carbon{6};
  ExportAtoms falling, ties;
  for (int i = 0; i < 2000; ++i) falling.push_back({&carbon, {0, 0, -1.0 * i}});
  SortByHeight(falling);
  EXPECT_TRUE(std::ranges::is_sorted(falling, {}, [](const ExportAtom& atom) { return atom.position.z; }));

  for (const Vector3& place : {Vector3{0, 0, 1}, {1, 0, 0}, {2, 0, 1}, {3, 0, 0}}) ties.push_back({&carbon, place});
  SortByHeight(ties);
  std::vector<double> order;
  for (const ExportAtom& atom : ties) order.push_back(atom.position.x);
  EXPECT_THAT(order, ElementsAre(3, 1, 2, 0));
}

}  // namespace
}  // namespace osprey
