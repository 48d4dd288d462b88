// The long runs of a model's current engine: a geometry optimisation and a molecular-dynamics run. Each hands its
// frames to a FrameSink, which may cancel the run; the model keeps the final coordinates in its set 0.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mm/model/model.h"
#include "mm/run/settings.h"

namespace osprey::mm {

struct Frame {
  std::vector<std::array<double, 3>> positions;  // Angstrom, one a model atom in list order
  double energy = 0;                               // potential energy, kJ/mol
  std::optional<double> temperature;               // the thermostat's target, K (dynamics only)
};
// Answers true to cancel the run.
using FrameSink = std::function<bool(const Frame&)>;

// Why a run ended. The limits are tested in this order, and the first that holds is the reason.
enum class RunEnd {
  NotRun,      // the settings were not confirmed, or the setup makes no engine
  StepLimit,   // "Maximum # of Steps"
  Gradient,    // the gradient fell below "Gradient Cutoff"
  DeltaE,      // the energy changed by less than "Delta E Cutoff"
  StepSize,    // with "Delta E Cutoff", a step below 1e-12 nm
  NoProgress,  // two steps in a row found no lower energy
  AllSteps,    // dynamics: every step of the four phases
  Cancelled,
};
// "Converged: ..." and the like, for a run of `steps` steps (frames of an optimisation, MD steps of dynamics).
std::string DescribeRunEnd(RunEnd end, int steps, const GeomOptSettings& settings);

// Minimises with conjugate gradients; every step is a frame, centred and shifted so that the first atom lies at
// the origin. A limit of n steps gives n + 1 frames. A step that makes no progress restarts from the steepest
// descent; a second one in a row ends the run, since every further step would find the same.
RunEnd DoGeomOpt(model& m, GeomOptSettings& settings, const FrameSink& sink, const Progress& progress = {});

// Velocity Verlet from rest in four phases (heating, equilibration, simulation, cooling), a frame every 100 steps
// and a trajectory file of the simulation and cooling phases. The file replaces an older one only when it is whole;
// a cancelled run writes the frames it has, and its header counts them.
RunEnd DoMolDyn(model& m, MolDynSettings& settings, const FrameSink& sink, const Progress& progress = {});

// What both runs start from: a frame of the model's set 0 (Angstrom; with `shift_to_first` centred and shifted so that
// the first atom lies at the origin), and the current engine, made when needed, with set 0 copied in; null when the
// setup makes none.
Frame ModelFrame(const model& m, double energy, bool shift_to_first);
engine* EngineWithModelCoordinates(model& m);

// The name of a trajectory's empty ".log" companion: the file name's extension replaced.
std::string TrajectoryLogName(const std::string& trajectory);

}  // namespace osprey::mm
