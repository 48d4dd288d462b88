// Conformer searches over the rotatable torsions of a model's first molecule, each trial relaxed by a short
// conjugate-gradient optimisation: random, systematic (a grid of every torsion) and Metropolis Monte Carlo at
// 300 K. One trial loop serves all three; the best conformation is kept in a coordinate set of the search's own and
// copied into set 0 at the end. And a search for stationary points of any kind, minimising the squared gradient.
#pragma once

#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "mm/engine/setup.h"
#include "mm/run/intcrd.h"
#include "mm/run/minimiser.h"

namespace osprey::mm {

class conformer_search {
 public:
  // Numbers and sorts the model's groups and measures the molecule; without a rotatable bond the search is over
  // at once with "ERROR: no rotatable bonds!!!" for the model's error message.
  conformer_search(model& m, int molecule, int in_set, int out_set, int optsteps, std::mt19937& random);
  virtual ~conformer_search() = default;

  // One call: starts a trial when none runs, then up to 25 optimisation steps. Answers -1 when the search is over,
  // else the steps of the current trial. A trial runs to its `optsteps` steps, also the last one; the random
  // search takes whole calls of 25, so that `optsteps` 60 gives 75.
  int TakeStep();
  bool finished() const { return done; }

  model* mdl;
  int molecule, in_set, out_set, optsteps;
  std::unique_ptr<intcrd> ic;
  engine* eng = nullptr;
  std::unique_ptr<geomopt> opt;
  int opt_step = -1;
  double min_energy = 0;
  double last_energy = 0;  // of the last finished trial

 protected:
  // Sets the torsions of the next trial; false when there is none.
  virtual bool NextTrial() = 0;
  // Decides about a finished trial of energy E.
  virtual void EndTrial(double) {}
  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(*random_); }
  bool done = false;
  bool whole_calls = false;  // the random search: no step limit inside a call

 private:
  void StartTrial();
  std::mt19937* random_;
};

class random_search : public conformer_search {
 public:
  random_search(model& m, int molecule, int in_set, int out_set, int cycles, int optsteps, std::mt19937& random);
  int cycles, cycle = 0;

 protected:
  bool NextTrial() override;
};

class systematic_search : public conformer_search {
 public:
  systematic_search(model& m, int molecule, int in_set, int out_set, int divisions, int optsteps,
                    std::mt19937& random);
  int divisions;
  std::optional<std::vector<int>> counters;  // released once the grid is done

 protected:
  bool NextTrial() override;
};

class monte_carlo_search : public conformer_search {
 public:
  monte_carlo_search(model& m, int molecule, int in_set, int out_set, int init_cycles, int cycles, int optsteps,
                     std::mt19937& random);
  int init_cycles, cycles, cycle;
  std::vector<double> accepted, trial;  // rad
  double current_energy = 0;

 protected:
  bool NextTrial() override;
  void EndTrial(double energy) override;
};

// The runs on the model's current engine (created when missing; without one nothing happens). The best conformation
// ends in set 0 and the engine is discarded. `progress` may cancel.
void DoRandomSearch(model& m, int cycles, int optsteps, std::mt19937& random, const Progress& progress = {});
void DoSystematicSearch(model& m, int divisions, int optsteps, std::mt19937& random);
void DoMonteCarloSearch(model& m, int init_cycles, int cycles, int optsteps, std::mt19937& random);

// Minimises (0.01 g)^2 summed over the engine's gradient, with its gradient by forward differences of 1e-4 nm: its
// minima are the engine's stationary points, saddles included. Every coordinate moves, locked atoms too.
class stationary_state_search : public conjugate_gradient {
 public:
  stationary_state_search(engine& e, int restart_interval, double default_step, double max_step);
  double GetValue() override;

  engine* eng;
  std::vector<double> grad;  // the minimiser's gradient slots
};

}  // namespace osprey::mm
