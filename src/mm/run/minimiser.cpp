#include "mm/run/minimiser.h"

#include <cmath>
#include <iostream>

#include "mm/engine/setup.h"

namespace osprey::mm {

conjugate_gradient::conjugate_gradient(int restart, double step, double longest)
    : restart_interval(restart), default_step(step), max_step(longest) {}

double conjugate_gradient::GetGradient() {
  const double y0 = GetValue();
  for (CGVariable& v : variables) {
    const double x = *v.value;
    *v.value = x + fd_delta;
    *v.gradient = (GetValue() - y0) / fd_delta;
    *v.value = x;
  }
  return y0;
}

void conjugate_gradient::SetVariablesAtStep(double s) {
  for (CGVariable& v : variables) *v.value = v.start + v.direction * s;
}

void conjugate_gradient::TakeCGStep(int mode) {
  best_step = 0;
  best_value = GetGradient();
  grad_sq = 0;
  for (const CGVariable& v : variables) grad_sq += *v.gradient * *v.gradient;
  const int r = step_count % restart_interval;
  ++step_count;
  if (r != 0 && prev_grad_sq != 0) {
    beta = grad_sq / prev_grad_sq;
  } else {
    beta = 0;
    for (CGVariable& v : variables) v.direction = 0;
  }
  prev_grad_sq = grad_sq;
  double scale = 0;
  for (CGVariable& v : variables) {
    v.start = *v.value;
    v.direction = v.direction * beta - *v.gradient;
    scale += v.direction * v.direction;
  }
  scale = std::sqrt(scale);
  if (variables.empty() || scale < 1e-70) {
    std::cerr << "WARNING: too small \"scale\" at conjugate_gradient::TakeCGStep()" << std::endl;
    scale = 1e-70;
  }
  double s = default_step / scale;
  const double s_max = max_step / scale;
  auto damp = [&](double value) {
    if (value <= s_max) return value;
    std::cerr << "WARNING : conjugate_gradient::TakeCGStep() damped steplength " << value << " to " << s_max << std::endl;
    return s_max;
  };
  auto slope = [&]() {
    double sum = 0;
    for (const CGVariable& v : variables) sum += *v.gradient * v.direction;
    return sum / scale;
  };
  switch (mode) {
    case CG_FIXED_STEP:
      SetVariablesAtStep(s);
      best_value = GetValue();
      best_step = s;
      break;
    case CG_STEP_SCAN: {
      int successes = 0;
      for (int trial = 0; trial < 6; ++trial) {
        SetVariablesAtStep(s);
        const double y = GetValue();
        if (y < best_value) {
          best_step = s, best_value = y, ++successes;
          s = damp(s * 2.15);
        } else {
          s *= 0.2;
          if (successes > 1) break;
        }
      }
      break;
    }
    case CG_GRADIENT_SECANT:
      for (int iteration = 0; iteration < 5; ++iteration) {
        SetVariablesAtStep(s);
        const double y = GetGradient();
        if (y < best_value) best_step = s, best_value = y;
        if (iteration == 4) break;
        const double d1 = slope();
        const double h = 0.001 * s;
        SetVariablesAtStep(s + h);
        GetGradient();
        const double d2 = slope();
        if (d2 - d1 == 0) break;
        s = damp(std::fabs(s - d1 * h / (d2 - d1)));
      }
      break;
    case CG_VALUE_NEWTON:
      for (int iteration = 0; iteration < 5; ++iteration) {
        SetVariablesAtStep(s);
        const double ya = GetValue();
        if (ya < best_value) best_step = s, best_value = ya;
        if (iteration == 4) break;
        const double h = 0.001 * s;
        SetVariablesAtStep(s + h);
        const double yb = GetValue();
        SetVariablesAtStep(s + 2 * h);
        const double yc = GetValue();
        const double c = yc - 2 * yb + ya;
        if (c == 0) break;
        s = damp(std::fabs(s - (yb - ya) * h / c));
      }
      break;
    case CG_VALUE_ROOT:
      for (int iteration = 0; iteration < 5; ++iteration) {
        SetVariablesAtStep(s);
        const double ya = GetValue();
        if (std::fabs(ya) < std::fabs(best_value)) best_step = s, best_value = ya;
        if (iteration == 4) break;
        const double h = 0.001 * s;
        SetVariablesAtStep(s + h);
        const double yb = GetValue();
        if (yb - ya == 0) break;
        s = damp(std::fabs(s - ya * h / (yb - ya)));
      }
      break;
    default: break;
  }
  if (mode >= CG_GRADIENT_SECANT && mode <= CG_VALUE_ROOT && best_step == 0) {
    const double small = 0.001 * default_step / scale;
    SetVariablesAtStep(small);
    const double y = GetValue();
    if (y < best_value) best_step = small, best_value = y;
  }
  SetVariablesAtStep(best_step);
  best_step *= scale;
}

geomopt::geomopt(engine& e, int restart, double step, double longest)
    : conjugate_gradient(restart, step, longest), eng(&e) {
  const auto& table = e.GetSetup()->atmtab;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i]->IsLocked()) continue;
    for (int k = 0; k < 3; ++k) AddVariable(&e.crd[3 * i + k], &e.gradient[3 * i + k]);
  }
}

double geomopt::GetValue() {
  eng->Compute(0, false);
  return eng->energy;
}

double geomopt::GetGradient() {
  eng->Compute(1, false);
  return eng->energy;
}

}  // namespace osprey::mm
