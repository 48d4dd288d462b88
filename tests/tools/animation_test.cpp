#include <numbers>

#include "geometry/steps.h"
#include "support/test_support.h"
#include "tools/animation/energy_plot.h"
#include "tools/animation/mode_frames.h"
#include "tools/animation/step_rules.h"

namespace osprey {
namespace {

using testing::ElementsAre;

molData VibratingPair() {
  molData record;
  record.AddStep();
  record.AddAtom(1, {0, 0, 0});
  record.AddAtom(9, {1, 0, 0});
  record.vibrations = {{.modes = {{.frequency = 100, .displacements = {{-0.9, 0, 0}, {0.1, 0.2, 0}}}}},
                       {.factors = kFromTerahertz, .modes = {{.frequency = 1, .displacements = {{}, {}}}}}};
  return record;
}

double LargestDisplacement(const AtomRecord& atom) {
  double largest = 0;
  for (const Vector3& p : atom.Extras().animationPositions)
    largest = std::max(largest, p.DistanceTo(atom.GetPosition(0)));
  return largest;
}

TEST(ModeFrames, FollowASineAndImagesMoveWithTheirAtom) {
  molData record = VibratingPair();
  record.AddAtom(9, {5, 0, 0}).parentNumber = 2;
  ComputeMode(record);
  ASSERT_EQ(record.atoms[1].Extras().animationPositions.size(), 21);
  for (int j = 0; j < 21; ++j) {
    const Vector3 moved = Vector3{0.1, 0.2, 0} * (0.4 * std::sin(2 * std::numbers::pi * j / 21));
    EXPECT_THAT(record.atoms[1].Extras().animationPositions[j], IsNear(Vector3{1, 0, 0} + moved));
    EXPECT_THAT(record.atoms[2].Extras().animationPositions[j], IsNear(Vector3{5, 0, 0} + moved));
  }
}

TEST(ModeFrames, MaxAmplitudeIsTheLargestDisplacement) {
  molData record = VibratingPair();
  ComputeMode(record, {.amplitudeScale = 3, .maxAmplitude = 0.3});
  EXPECT_NEAR(LargestDisplacement(record.atoms[0]), 0.3, 1e-12);

  ComputeMode(record, {.steps = 10, .maxAmplitude = 0.3, .reference = record.atoms[0].id});
  EXPECT_EQ(record.atoms[0].Extras().animationPositions.size(), 11);
  EXPECT_EQ(LargestDisplacement(record.atoms[0]), 0);
  EXPECT_NEAR(LargestDisplacement(record.atoms[1]), 0.3, 1e-12);

  record.vibration.set = 1;  // a mode that moves nothing
  ComputeMode(record, {.maxAmplitude = 0.3});
  EXPECT_THAT(record.atoms[1].Extras().animationPositions[5], IsNear({1, 0, 0}));
  EXPECT_NEAR(std::stod(FrequencyTexts(*SelectedSet(record), FrequencyUnit::Wavenumber).at(0)), 33.356, 1e-3);
}

TEST(ModeFrames, AtomsWithoutADisplacementRestAndGiveOneMessage) {
  molData record = VibratingPair();
  record.AddAtom(6, {3, 0, 0});
  const AtomId uncovered = record.AddAtom(6, {4, 0, 0}).id;
  CapturedMessages messages;
  ComputeMode(record, {.reference = uncovered});
  EXPECT_THAT(messages.texts, ElementsAre("No Vibration found? Strange..."));
  EXPECT_EQ(LargestDisplacement(record.atoms[2]), 0);
}

TEST(StepRules, Sequences) {
  struct Case {
    StepRules rules;
    int count;
    std::vector<int> steps;  // the first is the start
    bool ends = false;
  };
  const std::vector<Case> cases{
      {{}, 4, {3, 4, 1, 2}},
      {{.ignoreFirst = true}, 4, {3, 4, 2, 3}},
      {{.bounceBack = true}, 10, {9, 10, 8, 7, 6, 5, 4, 3, 2, 1, 2, 3}},  // skips 9 on the turn
      {{.bounceBack = true}, 4, {3, 4, 2, 1, 2, 3, 4, 2}},
      {{.ignoreFirst = true, .bounceBack = true}, 4, {3, 4, 2, 3, 4, 2}},
      {{.ignoreFirst = true, .bounceBack = true}, 3, {2, 3, 2, 3}},
      {{.stopAtEnd = true}, 4, {2, 3, 4}, true},
      {{.backward = true}, 4, {2, 3}},
      {{.ignoreFirst = true, .bounceBack = true}, 2, {2, 2, 2}},
      {{.ignoreFirst = true, .bounceBack = true}, 1, {1, 1, 1}},
  };
  for (auto [rules, count, steps, ends] : cases) {
    std::vector<int> played{steps.front()};
    while (played.size() < steps.size()) played.push_back(rules.Next(played.back(), count).value_or(0));
    EXPECT_EQ(played, steps);
    EXPECT_EQ(!rules.Next(played.back(), count), ends);
  }
  EXPECT_EQ(StepRules{.ignoreFirst = true}.Clamp(1, 4), 2);
  EXPECT_EQ(StepRules{}.Neighbour(1, -1, 4), 4);
  EXPECT_EQ(StepRules{.stopAtEnd = true}.Neighbour(1, -1, 4), 1);
}

TEST(ShowStep, GridSnapshotsFollowTheStep) {
  molData record;
  for (int step = 0; step < 35; ++step) record.AddStep();
  SurfacePage& page = record.surfacePages.emplace_back();
  for (const int frame : {0, 10, 20})
    page.dataSets.push_back(std::make_shared<IsoDataSet>(IsoDataSet{.frames = FrameSpan{frame, frame + 10}}));
  constexpr int kNone = SurfaceSettings::kNoSet;
  for (const auto& [step, set] : {std::pair{11, 1}, {10, 0}, {25, 2}, {31, kNone}, {35, kNone}, {30, 2}}) {
    ShowStep(record, step);
    EXPECT_EQ(page.settings.activeSet, set) << step;
  }
}

// A step that the file gives no energy has no point on the curve, rather than one at 0.
TEST(EnergyPlot, LeavesOutTheStepsWithoutAnEnergy) {
  molData record;
  record.AddStep().energy1 = -1;
  record.AddStep();
  record.AddStep().energy1 = -3;
  record.values.hasEnergy1 = true;
  record.values.energy1Name = "SCF Energy";
  const PropertyItem item = PlotEnergy(record);
  ASSERT_EQ(item.record.dataSets.size(), 1u);
  const PropertySeries& curve = item.record.dataSets[0].series.at(0);
  EXPECT_THAT(curve.x, ElementsAre(1, 3));
  EXPECT_THAT(curve.y, ElementsAre(-1, -3));
  EXPECT_EQ(item.yLabel, "Energy");
  record.values.energyUnit = "eV";
  EXPECT_EQ(PlotEnergy(record).yLabel, "Energy (eV)");

  // A force-field run's curve, on axes that reach 0; and the temperatures of a dynamics run.
  const PropertyItem run = PlotRunEnergy(record);
  EXPECT_EQ(run.yLabel, "E (kJ/mol)");
  EXPECT_EQ(run.record.yRange, (Interval{-3, 0}));
  EXPECT_EQ(run.record.xRange, (Interval{0, 3}));
  EXPECT_THAT([&] { PlotTemperature(record); }, FailsWith("No step has a temperature"));
  record.steps[1].temperature = 300;
  const PropertyItem heat = PlotTemperature(record);
  EXPECT_THAT(heat.record.dataSets.at(0).series.at(0).x, ElementsAre(2));
  EXPECT_EQ(heat.yLabel, "T (K)");
  record.steps[0].energy1 = record.steps[2].energy1 = std::nullopt;
  EXPECT_THAT([&] { PlotRunEnergy(record); }, FailsWith("No step has an energy yet"));
}

}  // namespace
}  // namespace osprey
