// Atomic charges fitted to an engine's electrostatic potential: the potential is sampled on four shells (1.4, 1.6,
// 1.8 and 2.0 times each atom's van der Waals radius, points about 0.1 nm apart) outside every atom's scaled sphere,
// and one charge per atom is fitted by least squares with conjugate gradients (250 steps), without a constraint on
// the total charge. The fitted charges become the atoms' partial charges.
#pragma once

#include <iosfwd>
#include <vector>

#include "mm/engine/setup.h"
#include "mm/run/minimiser.h"

namespace osprey::mm {

struct esp_point {
  float x, y, z;  // nm
  float V;        // kJ/mol per elementary charge
};

class pop_ana {
 public:
  explicit pop_ana(setup& s) : stp(&s) {}
  virtual ~pop_ana() = default;
  virtual void DoPopAna(std::ostream& log) = 0;
  setup* stp;
};

class pop_ana_electrostatic : public pop_ana, public conjugate_gradient {
 public:
  explicit pop_ana_electrostatic(setup& s);
  // Samples the setup's current engine (created when missing; none: nothing happens), fits and writes the charges of
  // the setup's atoms. A second call needs a new object.
  void DoPopAna(std::ostream& log) override;
  double GetValue() override;
  double GetGradient() override;

  // A development aid: the analytic gradient of the fit at the present charges against forward differences of
  // 1e-4 in each charge, one line "var i : a = <analytic> n = <numeric>" a charge. Needs `data` and the charges.
  struct GradientCheck {
    double analytic, numeric;
  };
  std::vector<GradientCheck> CheckGradient(std::ostream& log);

  std::vector<esp_point> data;
  std::vector<double> charges, charge_grads;  // one per atom of the setup's table
  double fit_value = 0;

 private:
  double Evaluate(bool gradient);
};

}  // namespace osprey::mm
