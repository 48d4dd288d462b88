#include "tools/crystal/compare_crystals.h"

#include "geometry/crystal.h"
#include "support/test_support.h"

namespace osprey {
namespace {

molData Crystal(const CellConstants& constants, const std::vector<Vector3>& sites) {
  molData record;
  record.cell = CellRecord{constants};
  for (const Vector3& site : sites) record.CurrentStep().baseAtoms.emplace_back(8, site);
  RebuildCrystal(record);
  return record;
}

TEST(CompareCrystals, MeansOfSiteDistancesInOwnAndCommonCells) {
  const molData a = Crystal({4, 4, 4}, {{0.98, 0.5, 0.5}, {0.2, 0.2, 0.2}});
  const molData same = Crystal({4, 4, 4}, {{0.98, 0.5, 0.5}, {0.2, 0.2, 0.2}});
  const molData wrapped = Crystal({4, 4, 4}, {{0.01, 0.5, 0.5}, {0.2, 0.2, 0.2}, {0.7, 0.7, 0.7}});
  const molData larger = Crystal({5, 5, 5}, {{0.98, 0.5, 0.5}, {0.2, 0.2, 0.2}});
  const molData molecule;
  const std::vector<const molData*> crystals{&a, &same, &wrapped, &larger, &molecule};

  const std::vector<CrystalPair> pairs = CompareCrystals(crystals, false);
  ASSERT_EQ(pairs.size(), 10u);
  EXPECT_EQ(PairLine(pairs[0], false), "1 - 2 : 0.0000");
  // 0.98 against 0.01 is 0.03 apart, over the shorter list of two sites.
  EXPECT_NEAR(*pairs[1].ownCellMean, 0.03 * 4 / 2, 1e-12);
  EXPECT_EQ(PairLine(pairs[1], false), "1 - 3 : 0.0600 (2 and 3 sites: the first 2)");
  // The same sites in other cells: apart in their own cells, together in the common one.
  EXPECT_NEAR(*pairs[2].commonCellMean, 0, 1e-12);
  EXPECT_GT(*pairs[2].ownCellMean, 0.1);
  EXPECT_EQ(PairLine(pairs[3], true), "1 - 5 : no cell or no sites");
  EXPECT_EQ(pairs[4].first, 1);
  EXPECT_EQ(pairs[4].second, 2);

  // With the first crystal's cell for all, the 5 A crystal is compared in the 4 A cell.
  EXPECT_NEAR(*CompareCrystals(crystals, true)[2].commonCellMean, 0, 1e-12);
}

// The metric pairs sites by their place in the list: an extra site or another element leaves it at 0, so the line
// says what it passed over.
TEST(CompareCrystals, SaysWhereTheCountsOrElementsDiffer) {
  const auto layer = [](std::vector<int> elements) {
    molData record;
    record.cell = CellRecord{CellConstants{3.16, 3.16, 12.3, 90, 90, 120}};
    const Vector3 places[] = {{1 / 3., 2 / 3., 0.25}, {1 / 3., 2 / 3., 0.62}, {2 / 3., 1 / 3., 0.5}, {0, 0, 0}};
    for (std::size_t i = 0; i < elements.size(); ++i)
      record.CurrentStep().baseAtoms.emplace_back(elements[i], places[i]);
    RebuildCrystal(record);
    return record;
  };
  const molData mos2 = layer({42, 16, 16}), withOxygen = layer({42, 16, 16, 8}), ws2 = layer({74, 16, 16});
  const std::vector<const molData*> crystals{&mos2, &withOxygen, &ws2, &mos2};
  const std::vector<CrystalPair> pairs = CompareCrystals(crystals, false);
  EXPECT_EQ(PairLine(pairs[0], false), "1 - 2 : 0.0000 (3 and 4 sites: the first 3)");
  EXPECT_EQ(PairLine(pairs[1], false), "1 - 3 : 0.0000 (1 of other elements)");
  EXPECT_EQ(PairLine(pairs[3], true), "2 - 3 : 0.0000 (4 and 3 sites: the first 3; 1 of other elements)");
  EXPECT_EQ(PairLine(pairs[2], false), "1 - 4 : 0.0000");
}

TEST(CompareCrystals, SortingByMeanKeepsEveryPair) {
  std::vector<CrystalPair> pairs{
      {0, 1, 11.0, 11.0}, {0, 2, 1.0, 1.0}, {1, 2, std::nullopt, std::nullopt}, {0, 3, 1.0, 1.0}};
  const std::vector<CrystalPair> sorted = SortedByMean(pairs, false);
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(PairLine(sorted[0], false), "1 - 3 : 1.0000");
  EXPECT_EQ(PairLine(sorted[1], false), "1 - 4 : 1.0000");
  EXPECT_EQ(PairLine(sorted[2], false), "1 - 2 : 11.0000");
  EXPECT_EQ(sorted[3].second, 2);
}

TEST(CompareCrystals, AssimilateGivesACopyTheSharedCell) {
  OspreyMolecule first{Crystal({4, 4, 4}, {{0, 0, 0}})};
  first.AddRecord(Crystal({4.5, 4.5, 4.5}, {{0, 0, 0}}));  // a second record of its own, which stays as it is
  first.currentRecord = 0;
  const molData second = Crystal({5, 5, 5}, {{0.5, 0.5, 0.5}});
  const molData secondBefore = second;

  Assimilate(first, second, false);
  ASSERT_EQ(first.records.size(), 3u);
  EXPECT_THAT(first.records[0].cell->Vectors(), IsNearMatrix(Matrix3::Diagonal({4.5, 4.5, 4.5}), 1e-12));
  EXPECT_THAT(first.records[2].cell->Vectors(), IsNearMatrix(Matrix3::Diagonal({4.5, 4.5, 4.5}), 1e-12));
  EXPECT_EQ(first.records[1].cell->Constants().a, 4.5);
  EXPECT_EQ(second.cell, secondBefore.cell);
  EXPECT_TRUE(second.atoms == secondBefore.atoms);
  // The rebuilt crystals sit in the new cell: the body centre of the second at 2.25 A.
  EXPECT_THAT(first.records[2].atoms[0].GetPosition(0), IsNear({2.25, 2.25, 2.25}, 1e-9));

  Assimilate(first, second, true);
  EXPECT_THAT(first.records[3].cell->Vectors(), IsNearMatrix(Matrix3::Diagonal({4.5, 4.5, 4.5}), 1e-12));
  EXPECT_THAT([&] { Assimilate(first, molData{}, false); }, FailsWith("cell"));
  // A crystal read as its atoms, as from a POSCAR, has no sites to fill the common cell from.
  molData atomsOnly = second;
  atomsOnly.CurrentStep().baseAtoms.clear();
  atomsOnly.source.fileName = "POSCAR";
  EXPECT_THAT([&] { Assimilate(first, atomsOnly, false); }, FailsWith("POSCAR was read as its atoms"));
  EXPECT_EQ(first.records.size(), 4u);
}

}  // namespace
}  // namespace osprey
