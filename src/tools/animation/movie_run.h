// Recording a film frame by frame: a range of trajectory steps, or cycles of one normal mode.
//
//   MovieRun run;
//   while (NextMovieFrame(run, record, settings)) SaveThePicture();
//
// The first call only takes the settings; each later one sets up the next frame in the record.
#pragma once

#include <cstdint>

#include "model/mol_data.h"

namespace osprey {

struct MovieSettings {
  enum class Page { Trajectory = 0, Vibration = 1 };
  Page page = Page::Trajectory;
  // Trajectory, steps from 1.
  int start = 1;
  int stop = 1;
  bool backwardsAlso = false;  // a forward film returns to the start
  // Vibration.
  int vibration = 1;  // from 1
  int repeat = 10;    // cycles
  int amplitude = 10;  // tenths of the amplitude scale
  double maxAmplitude = 0;  // angstrom; 0 for none
  int steps = 20;           // frames of a cycle
  // Both.
  int framesPerSecond = 10;
  int quality = 2;  // "Minimum" to "Maximum"
  bool allBondsDynamic = false;  // rebuild every bond of each step, not only the existing ones
};

// The start never above the stop: moving one end past the other takes the other along.
void StartMoved(MovieSettings& settings);
void StopMoved(MovieSettings& settings);

struct MovieRun {
  enum class Mode { NotStarted, Trajectory, Vibration };
  Mode mode = Mode::NotStarted;
  std::int64_t counter = 0;  // the step shown last, or the frame within the cycle
  int first = 0;             // trajectory: the step before the first, or the last; vibration: cycles done
  int end = 0;               // trajectory: the last step, or the one before the first; vibration: cycles to play
  bool backward = false;
};

// True while the film goes on. Backward plays stop - 1 down to start; a vibration plays frames 0 to steps - 1 of
// each cycle in both.
bool NextMovieFrame(MovieRun& run, molData& record, const MovieSettings& settings);
bool PreviousMovieFrame(MovieRun& run, molData& record, const MovieSettings& settings);

}  // namespace osprey
