#include "tools/crystal/group_transition.h"

#include "base/text.h"
#include "geometry/crystal.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

constexpr double kRockSaltEdge = 5.64;

molData RockSalt() {
  molData record;
  record.cell = CellRecord{CellConstants{kRockSaltEdge, kRockSaltEdge, kRockSaltEdge}};
  ApplySpaceGroupSetting(*record.cell, *ParseSpaceGroupText("225"));
  record.CurrentStep().baseAtoms = {AtomRecord{11, Vector3{0, 0, 0}}, AtomRecord{17, Vector3{0.5, 0, 0}}};
  RebuildCrystal(record);
  return record;
}

int CountOf(const AtomList& atoms, int element) {
  int count = 0;
  for (const AtomRecord& atom : atoms) count += atom.element == element;
  return count;
}

TEST(GroupTransition, RockSaltKeepsItsCellAndAtomsInEverySubgroup) {
  const molData salt = RockSalt();
  ASSERT_EQ(salt.atoms.size(), 27);
  // Pm-3m: Na on 1a and 3c, Cl on 3d and 1b. P1: the four of each in the cell.
  for (const auto& [group, sites, symbol] : {std::tuple{221, 4, "Pm-3m"}, {1, 8, "P1"}, {123, 6, "P4/mmm"}}) {
    const molData made = StructureInGroup(salt, group, 0.01);
    EXPECT_EQ(made.cell->setting.number, group);
    EXPECT_NEAR(made.cell->Constants().a, kRockSaltEdge, 1e-12);
    EXPECT_NEAR(made.cell->Constants().c, kRockSaltEdge, 1e-12);
    EXPECT_EQ(made.CurrentStep().baseAtoms.size(), static_cast<std::size_t>(sites)) << group;
    EXPECT_EQ(made.atoms.size(), 27) << group;
    EXPECT_EQ(CountOf(made.atoms, 11), 14) << group;
    EXPECT_THAT(made.source.infoText, EndsWith(Sprintf("27 Atoms\nSpcgrp %s\n", symbol)));
  }
  // Without an accuracy the structure is made all the same: the cell in the group, and no atoms.
  const molData empty = StructureInGroup(salt, 221, std::nullopt);
  EXPECT_EQ(empty.cell->setting.number, 221);
  EXPECT_NEAR(empty.cell->Constants().a, kRockSaltEdge, 1e-12);
  EXPECT_TRUE(empty.atoms.empty());
  EXPECT_TRUE(empty.CurrentStep().baseAtoms.empty());
  EXPECT_THAT(empty.source.infoText, EndsWith("0 Atoms\nSpcgrp Pm-3m\n"));
}

// I4/mmm is a subgroup of Fm-3m only in the cell a' = (a - b) / 2, b' = (a + b) / 2: its body centring, applied to
// the cubic cell, carries Na at 0 0 0 onto Cl at 1/2 1/2 1/2. Fm-3m itself, and a crystal that has lost a site of
// its centring, are refused alike; the message names the operation and the atom.
TEST(GroupTransition, AGroupWhoseOperationsDoNotMapTheCrystalOntoItselfIsRefused) {
  const molData salt = RockSalt();
  EXPECT_THAT([&] { StructureInGroup(salt, 139, 0.01); },
              FailsWith("does not have the symmetry of I4/mmm:\nx+1/2,y+1/2,z+1/2 carries Na at 0.0000 0.0000 0.0000 "
                        "to 0.5000 0.5000 0.5000, where no such Na stands."));
  EXPECT_THAT([&] { StructureInGroup(salt, 229, 0.01); }, FailsWith("the symmetry of Im-3m"));
  molData holed = salt;
  holed.RemoveAtoms([](const AtomRecord& atom) {  // Cl at 1/2 0 0 and its images on the faces
    const Vector3 at = atom.GetPosition(0);
    return atom.element == 17 && std::abs(at.x - kRockSaltEdge / 2) < 1e-6 && std::fmod(at.y, kRockSaltEdge) < 1e-6 &&
           std::fmod(at.z, kRockSaltEdge) < 1e-6;
  });
  EXPECT_THAT([&] { StructureInGroup(holed, 225, 0.01); }, FailsWith("where no such Cl stands"));
  EXPECT_EQ(StructureInGroup(holed, 1, 0.01).CurrentStep().baseAtoms.size(), 7U);
}

TEST(GroupTransition, TheSettingFollowsTheCellAndAMetricThatDoesNotFitIsRefused) {
  using enum AxisChoice;
  EXPECT_EQ(SettingThatFits({4, 4, 10, 90, 90, 120}, 166).axisChoice, Standard);
  EXPECT_EQ(SettingThatFits({5, 5, 5, 70, 70, 70}, 166).axisChoice, Second);
  EXPECT_EQ(SettingThatFits({5, 6, 7, 90, 100, 90}, 14).axisChoice, Standard);
  EXPECT_EQ(SettingThatFits({5, 6, 7, 90, 90, 100}, 14).axisChoice, Second);
  EXPECT_EQ(SettingThatFits({5, 5, 5, 90, 90, 90}, 227).originChoice, 2);
  EXPECT_THAT([] { SettingThatFits({5, 5, 5, 90, 90, 90}, 191); }, FailsWith("does not fit the axes of P6/mmm"));
  EXPECT_THAT([] { SettingThatFits({5, 6, 7, 90, 100, 90}, 62); }, FailsWith("does not fit"));
  EXPECT_THAT([] { StructureInGroup(RockSalt(), 194, 0.01); }, FailsWith("does not fit"));
  EXPECT_THAT([] { StructureInGroup(molData{}, 1, 0.01); }, FailsWith("No crystallographic data found!"));
}

TEST(GroupTransition, OnlyLikeAtomsMergeAcrossTheCellFaces) {
  molData record;
  record.cell = CellRecord{CellConstants{10, 10, 10}};
  record.AddAtom(11, {1, 1, 1});
  record.AddAtom(11, {1.05, 1, 1});  // merges with the first
  record.AddAtom(17, {1, 1, 1});     // another element
  record.AddAtom(11, {0, 5, 5});
  record.AddAtom(11, {9.995, 5, 5});  // the same, through the face
  record.AddAtom(11, {3, 3, 3}).occupancy = 0.5;
  record.AddAtom(11, {3, 3, 3});  // another occupancy
  const molData made = StructureInGroup(record, 1, 0.01);
  EXPECT_EQ(made.CurrentStep().baseAtoms.size(), 5U);
  EXPECT_EQ(StructureInGroup(record, 1, 0.001).CurrentStep().baseAtoms.size(), 6U);
}

TEST(GroupTransition, TheAtomsComeFromTheFrameShown) {
  molData record;
  record.cell = CellRecord{CellConstants{10, 10, 10}};
  record.CurrentStep();
  record.AddStep();
  record.AddAtom(11, {2, 2, 2}).SetPosition(0, {1, 1, 1});
  const molData made = StructureInGroup(record, 1, 0.01);
  ASSERT_EQ(made.CurrentStep().baseAtoms.size(), 1U);
  EXPECT_THAT(made.CurrentStep().baseAtoms[0].GetPosition(0), IsNear(Vector3{0.2, 0.2, 0.2}));
  EXPECT_EQ(made.NumberOfSteps(), 1);
}

}  // namespace
}  // namespace osprey
