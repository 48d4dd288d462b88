// A rigid-body fit of one coordinate set of a model onto another: three rotation angles (about x, then y, then z)
// and a translation are the minimiser's variables, the value is the sum of squared atom deviations (nm^2) over the
// atoms that are neither solvent nor hidden. Transform then moves every atom of the moving set.
#pragma once

#include <array>

#include "mm/model/model.h"
#include "mm/run/minimiser.h"

namespace osprey::mm {

class superimpose : public conjugate_gradient {
 public:
  superimpose(model& m, int reference_set, int moving_set);
  double GetValue() override;
  double GetGradient() override;
  void Transform();
  double GetRMS() const { return std::sqrt(value / counter); }  // nm; NaN before any atom was counted
  // T(m): shifted by a quarter of `trans`, then turned about x, y and z.
  std::array<double, 3> Apply(const std::array<double, 3>& m) const;
  // One point of the evaluation: adds |r - T(m)|^2 to `value`, counts it, with `gradient` adds its derivatives to
  // `rot_grad` and `trans_grad`, and stores T(m) in `transformed` when one is given.
  void EvaluatePoint(const std::array<double, 3>& r, const std::array<double, 3>& m, bool gradient,
                     std::array<double, 3>* transformed = nullptr);

  model* mdl;
  int ref_set, mov_set;
  int counter = 0;
  double value = 0;
  std::array<double, 3> rot{}, rot_grad{}, trans{}, trans_grad{};

 private:
  double Evaluate(bool gradient);
};

}  // namespace osprey::mm
