#include "tools/animation/movie_run.h"

#include <algorithm>

#include "geometry/bonds.h"
#include "geometry/steps.h"
#include "tools/animation/mode_frames.h"

namespace osprey {
namespace {

void Start(MovieRun& run, molData& record, const MovieSettings& settings, bool backward) {
  run.backward = backward;
  if (settings.page == MovieSettings::Page::Vibration) {
    run.mode = MovieRun::Mode::Vibration;
    run.first = 0;
    run.end = settings.repeat;
    run.counter = -1;
    record.vibration.mode = settings.vibration;
    ComputeMode(record, {.steps = settings.steps,
                         .amplitudeScale = settings.amplitude / 10.0,
                         .maxAmplitude = settings.maxAmplitude});
    return;
  }
  run.mode = MovieRun::Mode::Trajectory;
  run.first = backward ? settings.stop : settings.start - 1;
  run.end = backward ? settings.start - 1 : settings.stop;
  run.counter = run.first;
}

void ShowTrajectoryStep(molData& record, int step, const MovieSettings& settings) {
  ShowStep(record, step);
  if (settings.allBondsDynamic && !record.bondsFromFile) BuildBonds(record, {.force = BondForce::Always});
}

bool TrajectoryFrame(MovieRun& run, molData& record, const MovieSettings& settings) {
  if (!run.backward) {
    if (++run.counter <= run.end) {
      ShowTrajectoryStep(record, static_cast<int>(run.counter), settings);
      return true;
    }
    if (!settings.backwardsAlso) return false;
    // Turns at the stop, which has been shown.
    run.backward = true;
    run.counter = settings.stop;
    run.end = settings.start - 1;
  }
  if (--run.counter <= run.end) return false;
  ShowTrajectoryStep(record, static_cast<int>(run.counter), settings);
  return true;
}

bool VibrationFrame(MovieRun& run, molData& record, const MovieSettings& settings) {
  if (++run.counter == settings.steps) {
    run.counter = 0;
    ++run.first;
  }
  if (run.first >= run.end) return false;
  record.vibration.frame = static_cast<int>(run.counter);
  record.vibration.shown = true;
  return true;
}

bool Frame(MovieRun& run, molData& record, const MovieSettings& settings, bool backward) {
  if (run.mode == MovieRun::Mode::NotStarted) {
    Start(run, record, settings, backward);
    return true;
  }
  if (run.mode == MovieRun::Mode::Trajectory) return TrajectoryFrame(run, record, settings);
  return VibrationFrame(run, record, settings);
}

}  // namespace

void StartMoved(MovieSettings& settings) { settings.stop = std::max(settings.stop, settings.start); }

void StopMoved(MovieSettings& settings) { settings.start = std::min(settings.start, settings.stop); }

bool NextMovieFrame(MovieRun& run, molData& record, const MovieSettings& settings) {
  return Frame(run, record, settings, false);
}

bool PreviousMovieFrame(MovieRun& run, molData& record, const MovieSettings& settings) {
  return Frame(run, record, settings, true);
}

}  // namespace osprey
