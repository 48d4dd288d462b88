#include <gtest/gtest.h>

#include "geometry/bonds.h"
#include "geometry/z_matrix.h"
#include "mm/run/structure.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

// Ethane whose last two hydrogens take their dihedrals from the first hydrogen of their carbon, so that the first
// one's dihedral turns the whole methyl group. With `second` 7 and two hydrogens on it, methylamine.
molData EthaneZMatrix(int second = 6, int hydrogensOnSecond = 3) {
  auto value = [](double v, int reference) { return ZMatrixValue{.value = v, .reference = reference}; };
  ZMatrix lines(8);
  lines[0].elementIndex = 6;
  lines[1] = {.elementIndex = second, .distance = value(1.53, 1)};
  for (int k = 0; k < 3; ++k) {
    ZMatrixLine& h1 = lines[2 + k];
    h1 = {.elementIndex = 1, .distance = value(1.09, 1), .angle = value(110, 2)};
    if (k > 0) h1.dihedral = value(120.0 * k, 3);
    ZMatrixLine& h2 = lines[5 + k];
    h2 = {.elementIndex = 1, .distance = value(1.09, 2), .angle = value(110, 1),
          .dihedral = value(k == 0 ? 180.0 : 120.0 * k, k == 0 ? 3 : 6)};
  }
  lines.resize(5 + hydrogensOnSecond);
  molData record;
  record.steps.resize(1);
  AddZMatrixAtoms(record, lines);
  BuildBonds(record);
  return record;
}

TEST(EnergyScan, EthaneMethylTurnHasPeriod120AndEndsOnTheLastPoint) {
  molData record = EthaneZMatrix();
  const molData before = record;
  std::vector<std::array<std::string, 3>> cells;
  for (std::size_t i = 0; i < record.zMatrices[0].size(); ++i) cells.push_back(ScanCells(record.zMatrices[0][i], i));
  cells[5][2] = "0-360";
  const std::optional<ScanRequest> request = FindScanRange(cells, {.steps = 36});
  ASSERT_TRUE(request);
  EXPECT_EQ(request->line, 5);
  EXPECT_EQ(request->coordinate, ScanCoordinate::Dihedral);
  const ScanResult scan = ScanEnergy(record, record.elements, *request);
  EXPECT_EQ(scan.axis_label, "Dihedral (Deg)");
  ASSERT_EQ(scan.energies.size(), 37u);
  EXPECT_DOUBLE_EQ(scan.values[1], 10.0);
  for (int k = 0; k + 12 < 37; ++k) EXPECT_NEAR(scan.energies[k], scan.energies[k + 12], 1e-4) << k;
  // Staggered (60 degrees off the first hydrogen's trans start) against eclipsed: a barrier of several kJ/mol.
  EXPECT_GT(scan.energies[0] - scan.energies[6], 5.0);
  // The step shown ends at the last point: the line holds the end value, the atoms its geometry, the step the
  // energy of that geometry. Nothing else changes.
  EXPECT_EQ(record.NumberOfSteps(), before.NumberOfSteps());
  EXPECT_EQ(record.zMatrices[0][5].dihedral.value, 360.0);
  const std::vector<Vector3> expected = ZMatrixToCartesian(record.zMatrices[0]);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(record.atoms[i].GetPosition(0).DistanceTo(expected[i]), 0.0, 1e-12) << i;
  EXPECT_GT(record.atoms[5].GetPosition(0).DistanceTo(before.atoms[5].GetPosition(0)), 0.5);
  EXPECT_EQ(record.CurrentStep().energy1, scan.energies.back());
  BuiltModel again = BuildModel(record, record.elements);
  EXPECT_NEAR(CalcEnergy(*again.engine_model).energy, scan.energies.back(), 1e-9);
  EXPECT_EQ(record.CurrentStep().bonds, before.CurrentStep().bonds);

  ScanRequest shown = *request;
  shown.visualize = true;
  shown.steps = 4;
  ScanEnergy(record, record.elements, shown);
  EXPECT_EQ(record.NumberOfSteps(), 1 + 5);
  EXPECT_EQ(record.zMatrices[0][5].dihedral.value, 360.0);
  EXPECT_EQ(record.values.energy1Name, "E(MM)");
  for (int s = 1; s < 6; ++s) EXPECT_NE(record.steps[s].energy1.value_or(0), 0.0);
}

// Every point of a scan builds an engine, and methylammonium's engine logs the terms on defaults (its C-N+ bond):
// once a scan, not once a point.
TEST(EnergyScan, LogsTheDefaultsOnce) {
  molData record = EthaneZMatrix(7, 3);
  std::vector<std::string> log;
  const ScanRequest request{.line = 5, .coordinate = ScanCoordinate::Dihedral, .start = 0, .end = 360, .steps = 36,
                            .log = [&](const std::string& text) { log.push_back(text); }};
  const ScanResult scan = ScanEnergy(record, record.elements, request);
  ASSERT_EQ(scan.energies.size(), 37u);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].starts_with("Tripos 5.2: ")) << log[0];
  EXPECT_NE(log[0].find("Default constants for bond C.3-N.4 S (1)"), std::string::npos) << log[0];
}

// Shown from an earlier step of a run, the new steps start from that step: an atom that no Z-matrix line places
// stays where it is there, not where the run's last step has it.
TEST(EnergyScan, NewStepsCopyTheStepShown) {
  molData record = EthaneZMatrix();
  AtomRecord& helium = record.AddAtom(2, Vector3{8, 0, 0});
  const StepData first = record.steps[0];
  record.AddStep() = first;
  for (AtomRecord& a : record.atoms) a.SetPosition(1, a.GetPosition(0) + Vector3{0, 0, &a == &helium ? 3.0 : 0.0});
  record.SelectStep(1);
  ScanEnergy(record, record.elements,
             {.line = 5, .coordinate = ScanCoordinate::Dihedral, .start = 0, .end = 120, .steps = 2, .visualize = true});
  ASSERT_EQ(record.NumberOfSteps(), 2 + 3);
  for (int frame = 2; frame < 5; ++frame) EXPECT_EQ(helium.GetPosition(frame), (Vector3{8, 0, 0})) << frame;
}

TEST(EnergyScan, FindsTheFirstRangeOfTheGrid) {
  const std::vector<std::array<std::string, 3>> cells = {
      {"", "", ""}, {"1.5", "", ""}, {"1.1", "-80", ""}, {"1.2-2.5", "60--60", "5-6"}};
  auto found = FindScanRange(cells, {});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->line, 3);
  EXPECT_EQ(found->coordinate, ScanCoordinate::Distance);
  EXPECT_DOUBLE_EQ(found->start, 1.2);
  EXPECT_DOUBLE_EQ(found->end, 2.5);
  found = FindScanRange({cells[0], cells[1], cells[2], {"1.2", "60--60", ""}}, {});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->coordinate, ScanCoordinate::Angle);
  EXPECT_DOUBLE_EQ(found->end, -60.0);
  // A leading minus is a negative number, not a range; the first line's cells are never read.
  EXPECT_FALSE(FindScanRange({{"1-2", "", ""}, {"1.5", "", ""}, {"1.1", "-80", ""}}, {}));
}

TEST(EnergyScan, UpdatesTheZMatrixFromTheGeometry) {
  molData record = EthaneZMatrix();
  record.atoms[1].SetPosition(0, Vector3{0, 0, 1.60});
  MeasureCurrentZMatrix(record);
  EXPECT_NEAR(record.zMatrices[0][1].distance.value, 1.60, 1e-9);
  EXPECT_NEAR(record.zMatrices[0][6].dihedral.value, 120.0, 1e-6);
  record.zMatrices[0][1].distance.value = 1.50;
  PlaceZMatrixAtoms(record);
  EXPECT_NEAR(record.atoms[0].GetPosition(0).DistanceTo(record.atoms[1].GetPosition(0)), 1.50, 1e-9);
}

}  // namespace
}  // namespace osprey::mm
