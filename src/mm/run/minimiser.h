// The conjugate-gradient minimiser over registered scalar variables (Fletcher-Reeves, restarted every so many
// steps), with five line searches, and the geometry optimiser that moves an engine's unlocked atoms.
#pragma once

#include <vector>

namespace osprey::mm {

class engine;

enum LineSearch { CG_FIXED_STEP = 0, CG_STEP_SCAN = 1, CG_GRADIENT_SECANT = 2, CG_VALUE_NEWTON = 3, CG_VALUE_ROOT = 4 };

struct CGVariable {
  double* value;
  double* gradient;
  double direction = 0;
  double start = 0;
};

class conjugate_gradient {
 public:
  conjugate_gradient(int restart_interval, double default_step, double max_step);
  virtual ~conjugate_gradient() = default;

  virtual double GetValue() = 0;
  virtual double GetGradient();  // forward differences of fd_delta unless overridden

  void AddVariable(double* value, double* gradient) { variables.push_back({value, gradient}); }
  void TakeCGStep(int mode);
  void SetVariablesAtStep(double s);
  void Restart() { prev_grad_sq = 0; }  // the next step goes down the steepest descent

  std::vector<CGVariable> variables;
  double grad_sq = 0, prev_grad_sq = 0, beta = 0;
  int step_count = 0;
  int restart_interval;
  double default_step, max_step;
  double fd_delta = 0;
  double best_step = 0;   // after a step, the length of the displacement taken
  double best_value = 0;  // the value there
};

class geomopt : public conjugate_gradient {
 public:
  geomopt(engine& e, int restart_interval, double default_step, double max_step);
  double GetValue() override;
  double GetGradient() override;

  engine* eng;
};

}  // namespace osprey::mm
