#include "mm/run/charge_fit.h"

#include <cmath>
#include <numbers>
#include <ostream>

namespace osprey::mm {
namespace {
constexpr float kShells[] = {1.4f, 1.6f, 1.8f, 2.0f};
constexpr float kFit = 139.03174f;
constexpr double kLargestStep = 0.3490658503988659;  // 20 degrees
}  // namespace

pop_ana_electrostatic::pop_ana_electrostatic(setup& s) : pop_ana(s), conjugate_gradient(50, 0.001, 10) {}

void pop_ana_electrostatic::DoPopAna(std::ostream& log) {
  if (!stp->GetCurrentEngine()) stp->CreateEngine();
  engine* e = stp->GetCurrentEngine();
  if (!e) return;
  model& m = *stp->GetModel();
  CopyCRD(m, *e, 0);
  e->Compute(0, false);
  if (!data.empty()) log << "ooops!!! data_vector not empty." << std::endl;
  const auto& atoms = stp->atmtab;
  const float pi = static_cast<float>(std::numbers::pi);
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    const float* a = atoms[k]->GetCRD(0);
    const float radius = atoms[k]->el.GetVDWRadius();
    int count = 0;
    for (float f : kShells) {
      const float r = f * radius;
      float delta = static_cast<float>(2 * std::numbers::pi * 0.1 / r);
      int n_theta;
      float theta_step;
      if (delta > kLargestStep) {
        n_theta = 10;
        theta_step = pi / 10;
        delta = static_cast<float>(kLargestStep);
      } else {
        n_theta = static_cast<int>(pi / delta) + 1;
        theta_step = pi / static_cast<float>(n_theta);
      }
      float theta = 0;
      for (int i = 0; i < n_theta; ++i, theta += theta_step) {
        const int n_phi = static_cast<int>(2 * pi * std::sin(theta) / delta) + 1;
        const float phi_step = 2 * pi / static_cast<float>(n_phi);
        float phi = 0;
        for (int j = 0; j < n_phi; ++j, phi += phi_step) {
          const float p[3] = {a[0] + r * std::sin(theta) * std::cos(phi), a[1] + r * std::sin(theta) * std::sin(phi),
                              a[2] + r * std::cos(theta)};
          bool inside = false;
          for (std::size_t b = 0; b < atoms.size() && !inside; ++b) {
            if (b == k) continue;
            const float* x = atoms[b]->GetCRD(0);
            const float d2 = (p[0] - x[0]) * (p[0] - x[0]) + (p[1] - x[1]) * (p[1] - x[1]) + (p[2] - x[2]) * (p[2] - x[2]);
            const float limit = f * atoms[b]->el.GetVDWRadius();
            inside = d2 < limit * limit;
          }
          if (inside) continue;
          float field[3];
          data.push_back({p[0], p[1], p[2], e->GetESP(p, field)});
          ++count;
        }
      }
    }
    log << "calculated " << count << " data points for atom " << k << "." << std::endl;
  }
  const std::size_t n = atoms.size();
  charges.assign(n, static_cast<float>(m.qm_total_charge) / static_cast<float>(std::max<std::size_t>(n, 1)));
  charge_grads.assign(n, 0.0);
  variables.clear();
  for (std::size_t i = 0; i < n; ++i) AddVariable(&charges[i], &charge_grads[i]);
  for (int s = 0; s < 250; ++s) {
    TakeCGStep(CG_GRADIENT_SECANT);
    log << "step = " << s << " value = " << best_value << " (optstp = " << best_step << ") " << std::endl;
  }
  for (std::size_t i = 0; i < n; ++i) atoms[i]->charge = charges[i];
  variables.clear();
  charges.clear();
  charge_grads.clear();
}

// The sum runs over the setup's atoms, the same atoms that were sampled and that carry the charges.
double pop_ana_electrostatic::Evaluate(bool gradient) {
  fit_value = 0;
  const auto& atoms = stp->atmtab;
  if (gradient) std::fill(charge_grads.begin(), charge_grads.end(), 0.0);
  std::vector<float> inverse(atoms.size());
  for (const esp_point& p : data) {
    float U = 0;
    for (std::size_t j = 0; j < atoms.size(); ++j) {
      const float* x = atoms[j]->GetCRD(0);
      const float d = std::sqrt((p.x - x[0]) * (p.x - x[0]) + (p.y - x[1]) * (p.y - x[1]) + (p.z - x[2]) * (p.z - x[2]));
      inverse[j] = 1.0f / d;
      U += kFit * static_cast<float>(charges[j]) * inverse[j];
    }
    const float diff = U - p.V;
    fit_value += static_cast<double>(diff) * diff;
    if (gradient)
      for (std::size_t j = 0; j < atoms.size(); ++j) charge_grads[j] += kFit * 2 * diff * inverse[j];
  }
  return fit_value;
}

std::vector<pop_ana_electrostatic::GradientCheck> pop_ana_electrostatic::CheckGradient(std::ostream& log) {
  constexpr double kShift = 1e-4;
  if (charge_grads.size() != charges.size()) charge_grads.assign(charges.size(), 0.0);
  const double start = GetGradient();
  std::vector<GradientCheck> checks;
  for (std::size_t i = 0; i < charges.size(); ++i) {
    const double kept = charges[i];
    charges[i] = kept + kShift;
    const double shifted = GetValue();
    charges[i] = kept;
    checks.push_back({charge_grads[i], (shifted - start) / kShift});
    log << "var " << i << " : "
        << "a = " << checks.back().analytic << " n = " << checks.back().numeric << "\n";
  }
  return checks;
}

double pop_ana_electrostatic::GetValue() { return Evaluate(false); }
double pop_ana_electrostatic::GetGradient() { return Evaluate(true); }

}  // namespace osprey::mm
