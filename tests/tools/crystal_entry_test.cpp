#include "tools/crystal/crystal_entry.h"

#include "support/test_support.h"
#include "symmetry/space_group_finder.h"
#include "tools/crystal/crystal_commands.h"
#include "tools/crystal/site_line.h"

namespace osprey {
namespace {

class CrystalEntryTest : public testing::Test {
 protected:
  void Enter(const std::string& group, const std::vector<double>& freeConstants,
             const std::vector<std::string>& lines) {
    entry.SetSpaceGroup(group);
    for (const double value : freeConstants) entry.SetConstant(FirstMissingConstant(entry.constants()).value(), value);
    for (const std::string& line : lines) ASSERT_TRUE(entry.SetAtomLine(line));
  }
  int DistinctAtoms() const { return static_cast<int>(MakeP1Structure(record, false).CurrentStep().baseAtoms.size()); }

  OspreyMolecule document;
  molData& record = document.Current();
  CrystalEntry entry{document, 0};
};

TEST(CellRules, EveryOperationOfEverySettingKeepsTheImposedMetric) {
  for (const SpaceGroupSetting& setting : AllSettings()) {
    const Matrix3 vectors = BuildCellMatrix(ImposeCrystalSystem({4, 5, 6, 80, 85, 100}, setting));
    const Matrix3 metric = vectors * vectors.Transposed();
    for (const SymOp& operation : ListedOperations(setting)) {
      ASSERT_THAT(operation.Rotation().Transposed() * metric * operation.Rotation(), IsNearMatrix(metric))
          << setting.Key();
    }
    EXPECT_EQ(RequireSpaceGroup(SpaceGroupText(setting)).number, setting.number);
  }
}

// A monoclinic group shows, after its symbol, the full one of its cell choice and unique axis.
TEST(CellRules, AMonoclinicGroupTextNamesItsCellChoiceAndAxis) {
  using enum AxisChoice;
  for (const auto& [setting, text] :
       {std::pair{SpaceGroupSetting{14}, "14 P2_1/c (P12_1/c1)"}, {SpaceGroupSetting{14, 2}, "14 P2_1/n (P12_1/n1)"},
        {SpaceGroupSetting{14, 1, Second}, "14 P2_1/c (P112_1/a)"}, {SpaceGroupSetting{15, 3}, "15 I2/a (I12/a1)"},
        {SpaceGroupSetting{225}, "225 Fm-3m"}, {SpaceGroupSetting{62}, "62 Pnma"},
        // exchanged axes, named by their own symbol alone: gypsum's I 1 2/c 1 is not I 1 2/a 1
        {SpaceGroupSetting{15, 3, Standard, "oba"}, "15 I2/c"}, {SpaceGroupSetting{14, 1, Standard, "cab"}, "14 P112_1/a"}}) {
    EXPECT_EQ(SpaceGroupText(setting), text);
    EXPECT_EQ(RequireSpaceGroup(text).number, setting.number);
  }
}

TEST_F(CrystalEntryTest, BismuthIsTheSameCrystalOnEitherAxes) {
  Enter("R-3m", {4.546, 11.862}, {"Bi 0 0 0.2339"});
  EXPECT_EQ(DistinctAtoms(), 6);
  entry.SetAxisChoice(AxisChoice::Second);
  EXPECT_EQ(DistinctAtoms(), 2);
  EXPECT_NEAR(entry.constants().a, 4.746, 1e-3);
  EXPECT_NEAR(entry.constants().gamma, 57.23, 1e-2);
  EXPECT_THAT(entry.sites()[0].GetPosition(0), IsNear({0.2339, 0.2339, 0.2339}));
  entry.SetSpaceGroup("166 R-3m");
  EXPECT_EQ(DistinctAtoms(), 2);
  entry.SetSpaceGroup("R-3m:H");
  EXPECT_EQ(DistinctAtoms(), 6);
  EXPECT_NEAR(entry.constants().c, 11.862, 1e-9);
  EXPECT_EQ(FindSpaceGroup(record).Setting().number, 166);
}

// All distances between the atoms shown: they do not change when the same crystal is given on other axes.
std::vector<double> SortedDistances(const molData& record) {
  std::vector<double> distances;
  for (int i = 0; i < record.atoms.size(); ++i) {
    for (int j = i + 1; j < record.atoms.size(); ++j) {
      distances.push_back((record.atoms[i].GetPosition(0) - record.atoms[j].GetPosition(0)).Length());
    }
  }
  std::ranges::sort(distances);
  return distances;
}

TEST(CrystalEntryAxes, SwitchingTheUniqueAxisKeepsTheCrystal) {
  for (const std::string group : {"P2_1/c", "C2/c", "Pc"}) {
    SCOPED_TRACE(group);
    OspreyMolecule document;
    const molData& record = document.Current();
    CrystalEntry entry{document, 0};
    entry.SetSpaceGroup(group);
    for (const double value : {5.0, 6.0, 7.0, 100.0}) entry.SetConstant(FirstMissingConstant(entry.constants()).value(), value);
    ASSERT_TRUE(entry.SetAtomLine("C 0.1 0.2 0.3"));
    ASSERT_TRUE(entry.SetAtomLine("O 0.4 0.15 0.8"));
    const double volume = CellVolume(*record.cell);
    const std::vector<double> distances = SortedDistances(record);
    const int number = record.cell->setting.number;

    entry.SetAxisChoice(AxisChoice::Second);
    ASSERT_EQ(UniqueAxis(record.cell->setting), 2);
    const CellConstants turned = record.cell->Constants();
    EXPECT_THAT(std::vector({turned.a, turned.b, turned.c, turned.beta, turned.gamma}),
                testing::Pointwise(testing::DoubleNear(1e-9), {7.0, 5.0, 6.0, 90.0, 100.0}));
    EXPECT_NEAR(CellVolume(*record.cell), volume, 1e-9);
    const std::vector<double> after = SortedDistances(record);
    EXPECT_THAT(after, testing::Pointwise(testing::DoubleNear(1e-9), distances));
    EXPECT_EQ(FindSpaceGroup(record).Setting().number, number);

    entry.SetAxisChoice(AxisChoice::Standard);
    EXPECT_THAT(entry.sites()[1].GetPosition(0), IsNear({0.4, 0.15, 0.8}));
    EXPECT_NEAR(entry.constants().beta, 100, 1e-9);
  }
}

// Before the cell is complete there are no sites to move, but the lengths go with their axes.
TEST_F(CrystalEntryTest, AnIncompleteMonoclinicCellTakesItsLengthsToTheOtherAxes) {
  entry.SetSpaceGroup("P2_1/c");
  entry.SetConstant(0, 5);
  entry.SetConstant(1, 6);
  entry.SetConstant(2, 7);
  entry.SetAxisChoice(AxisChoice::Second);
  EXPECT_EQ(UniqueAxis(*entry.setting()), 2);
  EXPECT_NEAR(entry.constants().a, 7, 1e-9);
  EXPECT_NEAR(entry.constants().b, 5, 1e-9);
  EXPECT_NEAR(entry.constants().c, 6, 1e-9);
}

TEST_F(CrystalEntryTest, UndoRestoresOriginAndAtoms) {
  Enter("227", {5.431}, {"Si 0 0 0"});
  entry.ConvertOrigin(true);
  EXPECT_EQ(record.cell->setting.originChoice, 2);
  EXPECT_EQ(DistinctAtoms(), 8);
  document.UndoLastAction();
  EXPECT_TRUE(entry.FillFromRecord());
  EXPECT_EQ(entry.setting()->originChoice, 1);
  EXPECT_EQ(entry.sites()[0].GetPosition(0), Vector3{});
}

TEST_F(CrystalEntryTest, ConvertingACellChoiceWithTheAtomsKeepsTheCrystal) {
  Enter("P2_1/c", {5, 6, 7, 100}, {"C 0.1 0.2 0.3"});
  const double volume = CellVolume(*record.cell);
  for (const int choice : {2, 3, 1}) {
    entry.ConvertOrigin(true);
    EXPECT_EQ(entry.setting()->originChoice, choice);
    EXPECT_EQ(DistinctAtoms(), 4);
    EXPECT_NEAR(CellVolume(*record.cell), volume, 1e-9);
    EXPECT_EQ(FindSpaceGroup(record).Setting().number, 14);
  }
  EXPECT_NEAR(entry.constants().beta, 100, 1e-9);
}

TEST(CrystalCommands, AMoleculeInACellGivesItsAtomsAsSitesOnce) {
  molData record;
  EXPECT_THROW(TakeShownAtomsAsSites(record), Error);
  record.cell = CellRecord{CellConstants{4, 4, 4}};
  EXPECT_THROW(TakeShownAtomsAsSites(record), Error);
  record.AddAtom(1, {0, 0, 0});
  record.AddAtom(1, {0, 0, 2});
  TakeShownAtomsAsSites(record);
  ASSERT_EQ(record.CurrentStep().baseAtoms.size(), 2);
  EXPECT_THAT(record.CurrentStep().baseAtoms[1].GetPosition(0), IsNear({0, 0, 0.5}));
  record.AddAtom(1, {2, 0, 0});
  TakeShownAtomsAsSites(record);
  EXPECT_EQ(record.CurrentStep().baseAtoms.size(), 2);
}

TEST_F(CrystalEntryTest, ATypedSymbolSetsTheSetting) {
  Enter("P2_1/c", {5, 6, 7, 100}, {"C 0.1 0.2 0.3"});
  entry.SetSpaceGroup("P12_1/n1");
  EXPECT_EQ(record.cell->setting.originChoice, 2);
  entry.SetSpaceGroup("14");
  entry.SetAxisChoice(AxisChoice::Second);
  EXPECT_EQ(record.cell->setting.originChoice, 2);
  EXPECT_NEAR(record.cell->Constants().beta, 90, 1e-9);
  EXPECT_NEAR(record.cell->Constants().gamma, 100, 1e-9);
  entry.SetSpaceGroup("Pnma");
  entry.SetSpaceGroup("Pbnm");
  EXPECT_EQ(SpaceGroupText(record.cell->setting), "62 Pbnm");
}

TEST_F(CrystalEntryTest, WhatIsRefusedChangesNothing) {
  Enter("P-1", {5, 6, 7, 80, 85, 100}, {"Fe 0 0 0"});
  const CellRecord cell = *record.cell;
  const int undoCount = document.UndoCount();
  for (const char* text : {"0", "231", "234", "Q7"}) {
    EXPECT_THAT([&] { entry.SetSpaceGroup(text); }, FailsWith("Illegal Spacegroup")) << text;
  }
  EXPECT_THAT([&] { entry.SetAtomLine("Qq 0 0 0.5"); }, FailsWith("no element"));
  EXPECT_THAT([&] { entry.SetAtomLine("Fe 0.0 0 0 0.5"); }, FailsWith("Identical line"));
  EXPECT_THAT([&] { entry.RemoveAtomLine("Fe 0 0 0.5"); }, FailsWith("No identical line"));
  EXPECT_THAT([&] { entry.SetAtomLine("Fe 0.1"); }, FailsWith("no atom line"));
  for (const char* line : {"Fe 0.1 0.2 O.3", "Fe x 0 0", "Fe 0 0 1/", "Fe 0 0 0.5 full"}) {
    EXPECT_THAT([&] { entry.SetAtomLine(line); }, FailsWith("is no number")) << line;
  }
  EXPECT_THAT([&] { entry.RemoveAtomLine("Fe 0 0"); }, FailsWith("no atom line"));
  EXPECT_FALSE(entry.SetAtomLine("  "));
  entry.SetConstant(5, 170);  // no cell has these three angles
  EXPECT_THROW(entry.ApplyCellFields(), Error);
  EXPECT_EQ(record.cell, cell);
  EXPECT_EQ(entry.constants().gamma, 100);  // shown again as the record has it

  EXPECT_EQ(entry.sites().size(), 1);
  EXPECT_EQ(document.UndoCount(), undoCount);

  // A refused range goes back to the one shown, so it neither stays on show nor takes a new group down with it.
  entry.range = {{0, 0, 0}, {1e4, 1e4, 1e4}};
  EXPECT_THAT([&] { entry.SetSpaceGroup("P1"); }, FailsWith("too large"));
  EXPECT_EQ(entry.range, cell.range);
  EXPECT_EQ(entry.setting()->number, 2);
  entry.SetSpaceGroup("P1");
  EXPECT_EQ(record.cell->setting.number, 1);
}

TEST_F(CrystalEntryTest, AConstantThatCanMakeNoCellIsNamed) {
  entry.SetSpaceGroup("P2_1/c");
  for (const auto& [constant, value, message] :
       {std::tuple{0, -5.0, "length a must be more than 0.001"}, {2, 0.0005, "length c"},
        {AngleConstant(1), 200.0, "angle beta must lie between"}, {AngleConstant(1), 180.0, "angle beta"}}) {
    entry.SetConstant(constant, value);
    EXPECT_THAT([&] { entry.CheckConstant(constant); }, FailsWith(message)) << value;
    entry.SetConstant(constant, 0);
    EXPECT_NO_THROW(entry.CheckConstant(constant));  // blank: still to be entered
  }
  entry.SetConstant(AngleConstant(1), 100);
  EXPECT_NO_THROW(entry.CheckConstant(AngleConstant(1)));
}

TEST_F(CrystalEntryTest, ValuesThatWereNotEditedKeepAllTheirDigits) {
  Enter("P6_3/mmc", {3.2094123, 5.2108456}, {"Mg 1/3 2/3 1/4"});
  entry.SetAtomLine("Zn1 0.3333 0.6667 0.7500 0.5", 0);
  const AtomRecord& site = entry.sites().at(0);
  EXPECT_THAT(SiteColumns(site), testing::ElementsAre("Zn1", "0.3333", "0.6667", "0.7500", "0.50"));
  EXPECT_EQ(site.element, 30);
  EXPECT_THAT(site.GetPosition(0), IsNear({1.0 / 3, 2.0 / 3, 0.75}, 1e-15));
  EXPECT_DOUBLE_EQ(record.cell->Constants().c, 5.2108456);

  EXPECT_TRUE(entry.RemoveAtomLine("Zn1 0.3333 0.6667 0.75"));
  EXPECT_TRUE(record.atoms.empty());
}

TEST(CellRules, NewConstantsKeepOrientationAndHand) {
  const CellRecord leftHanded{Matrix3{{0, 3, 0}, {4, 0, 0}, {0, 0, 5}}};
  EXPECT_THAT(WithConstants(leftHanded, {6, 4, 5}).Vectors(), IsNearMatrix({{0, 6, 0}, {4, 0, 0}, {0, 0, 5}}));
}

TEST_F(CrystalEntryTest, P1CellOverARangeReducedSitesAndMovedAtoms) {
  Enter("Pm-3m", {3}, {"Po 0 0 0", "Po 1 0 0"});
  entry.ReduceSites();
  EXPECT_EQ(entry.sites().size(), 1);
  entry.range = {{-1, -1, -1}, {1, 1, 1}};
  entry.ApplyCellFields();
  EXPECT_EQ(DistinctAtoms(), 8);

  for (AtomRecord& atom : record.atoms) atom.MutableExtras().displacement = {0.6, 0, 0};
  const auto firstX = [&](bool shown) {
    return MakeP1Structure(record, shown).CurrentStep().baseAtoms[0].GetPosition(0).x;
  };
  EXPECT_NEAR(firstX(true) - firstX(false), 0.1, 1e-9);
}

}  // namespace
}  // namespace osprey
