#include "tools/animation/movie_run.h"

#include "support/test_support.h"

namespace osprey {
namespace {

molData Trajectory(int steps) {
  molData record;
  record.source.dataKind = Kind::Dynamics;
  AtomRecord& atom = record.AddAtom(8, {0, 0, 0});
  for (int step = 0; step < steps; ++step) {
    record.AddStep();
    atom.SetPosition(step, {0.1 * step, 0, 0});
  }
  return record;
}

molData Vibrating() {
  molData record;
  record.AddAtom(8, {0, 0, 0});
  record.AddAtom(1, {0.96, 0, 0});
  record.vibrations.push_back({.modes = {{.displacements = {{0.1, 0, 0}, {-0.5, 0, 0}}}}});
  return record;
}

// What the calls after the first show: the step numbers, or the frames of the cycle.
std::vector<int> Shown(molData record, const MovieSettings& settings, bool backward) {
  MovieRun run;
  const auto next = [&] {
    return backward ? PreviousMovieFrame(run, record, settings) : NextMovieFrame(run, record, settings);
  };
  EXPECT_TRUE(next());
  std::vector<int> shown;
  while (next() && shown.size() < 200) {
    shown.push_back(settings.page == MovieSettings::Page::Trajectory ? record.stepCount : record.vibration.frame);
  }
  return shown;
}

TEST(MovieRun, SequencesOfTrajectoriesAndVibrations) {
  using Page = MovieSettings::Page;
  std::vector<int> twice;
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (int frame = 0; frame < 10; ++frame) twice.push_back(frame);
  }
  const struct {
    MovieSettings settings;
    bool backward;
    std::vector<int> shown;
  } cases[] = {
      {{.start = 3, .stop = 5}, false, {3, 4, 5}},
      {{.start = 3, .stop = 5}, true, {4, 3}},
      {{.start = 3, .stop = 3}, true, {}},
      {{.start = 2, .stop = 4, .backwardsAlso = true}, false, {2, 3, 4, 3, 2}},
      {{.page = Page::Vibration, .repeat = 2, .steps = 10}, false, twice},
      {{.page = Page::Vibration, .repeat = 2, .steps = 10}, true, twice},
  };
  for (const auto& c : cases) {
    const molData record = c.settings.page == Page::Trajectory ? Trajectory(6) : Vibrating();
    EXPECT_EQ(Shown(record, c.settings, c.backward), c.shown) << c.settings.start << " " << c.backward;
  }
}

TEST(MovieRun, TheStartNeverPassesTheStop) {
  MovieSettings settings{.start = 5, .stop = 8};
  settings.start = 10;
  StartMoved(settings);
  EXPECT_EQ(settings.stop, 10);
  settings = {.start = 5, .stop = 3};
  StopMoved(settings);
  EXPECT_EQ(settings.start, 3);
}

}  // namespace
}  // namespace osprey
