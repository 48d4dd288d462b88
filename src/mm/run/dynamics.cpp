#include "mm/run/dynamics.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "base/text.h"
#include "mm/engine/boundary.h"
#include "mm/model/model.h"

namespace osprey::mm {
namespace {

// The largest change of a box edge that one barostat step may make.
constexpr double kMaxBoxScaling = 0.01;

}  // namespace

moldyn::moldyn(engine& e, double time_step) : eng(&e), tstep1(time_step), tstep2(time_step * time_step) {
  const auto& table = e.GetSetup()->atmtab;
  vel.assign(3 * table.size(), 0);
  acc.assign(3 * table.size(), 0);
  for (const atom* a : table) {
    mass.push_back(a->mass * 0.001000000008024534);
    locked.push_back(a->IsLocked());
    num_locked += a->IsLocked();
    tot_mass += mass.back();
  }
  temperature_rtime = 100.0;
}

double moldyn::GetKineticEnergy(std::array<double, 3>* per_axis) const {
  std::array<double, 3> sums{};
  for (std::size_t i = 0; i < mass.size(); ++i)
    for (int k = 0; k < 3; ++k) sums[k] += 500.0 * mass[i] * vel[3 * i + k] * vel[3 * i + k];
  if (per_axis) *per_axis = sums;
  return sums[0] + sums[1] + sums[2];
}

double moldyn::KineticEnergyToTemperature(double kinetic) const {
  return (2.0 / 3.0) * kinetic * 1000.0 / ((static_cast<double>(mass.size()) - num_locked) * 8.31451);
}

double moldyn::TemperatureToKineticEnergy(double temperature) const {
  return temperature * 1.5 * (static_cast<double>(mass.size()) - num_locked) * 8.31451 / 1000.0;
}

void moldyn::SetKineticEnergy(double kinetic) {
  const double current = GetKineticEnergy();
  const double ratio = current > 0 ? kinetic / current : 0;
  const double f = ratio > 0 ? std::sqrt(ratio) : 0;
  for (double& v : vel) v *= f;
}

// The kinetic energy becomes sqrt(w) of itself, so each velocity gains the fourth root of w. At rest (no
// temperature) or with a negative factor nothing is scaled.
void moldyn::Thermostat(double w, std::array<double, 3>& per_axis) {
  if (!(w > 0) || !(ekin > 0) || !std::isfinite(w)) return;
  const double f = std::sqrt(std::sqrt(w));
  for (double& v : vel) v *= f;
  ekin *= std::sqrt(w);
  for (double& k : per_axis) k *= std::sqrt(w);
}

void moldyn::TakeMDStep(bool temperature_control, bool pressure_control) {
  const double dt = tstep1;
  double* crd = eng->crd.data();
  for (std::size_t i = 0; i < mass.size(); ++i) {
    if (locked[i]) continue;
    for (int k = 0; k < 3; ++k) {
      const std::size_t c = 3 * i + k;
      crd[c] += vel[c] * dt * 0.001 + acc[c] * tstep2 * 5e-10;
      vel[c] += acc[c] * dt * 5e-7;
    }
  }
  eng->BeforeCompute();
  eng->Compute(1, pressure_control);
  epot = eng->energy;
  for (std::size_t i = 0; i < mass.size(); ++i) {
    if (locked[i]) continue;
    for (int k = 0; k < 3; ++k) {
      const std::size_t c = 3 * i + k;
      acc[c] = -eng->gradient[c] / mass[i];
      vel[c] += acc[c] * dt * 5e-7;
    }
  }
  std::array<double, 3> per_axis{};
  ekin = GetKineticEnergy(&per_axis);
  if (temperature_control) {
    const double t = KineticEnergyToTemperature(ekin);
    if (t > 0) Thermostat((target_temperature / t - 1.0) * (dt / temperature_rtime) + 1.0, per_axis);
  }
  if (pressure_control) {
    auto* box = dynamic_cast<engine_pbc*>(eng);
    double volume = 0;
    std::array<double, 3> p{target_pressure, target_pressure, target_pressure};
    if (box) {
      volume = box->box_HALFdim[0] * box->box_HALFdim[1] * box->box_HALFdim[2] * 0.00481770936;
      for (int k = 0; k < 3; ++k) p[k] = (2.0 * per_axis[k] + eng->virial[k]) * 0.01 / volume;
    }
    const double pressure = (p[0] + p[1] + p[2]) / 3.0;
    const double volume_factor = 1.0 - (target_pressure - pressure) * (isoth_compr * dt / pressure_rtime);
    // Weak coupling holds only while each step changes the box a little; beyond that the box swings further each
    // step and runs away (or, below a factor of 0, has no size at all), so the run stops instead.
    const double mu = volume_factor > 0 ? std::pow(volume_factor, 1.0 / 3.0) : 0.0;
    if (!(std::fabs(mu - 1.0) <= kMaxBoxScaling))
      throw Error(Sprintf("The barostat would scale the box by %.4g in one step at a pressure of %.4g bar; lower the "
                          "compressibility or the time step, or lengthen the pressure relaxation time.",
                          mu, pressure));
    eng->ScaleCRD(mu, mu, mu);
    if (box) {
      for (double& h : box->box_HALFdim) h *= mu;
      box->GetSetup()->GetModel()->periodic_box_HALFdim = box->box_HALFdim;
    }
    saved_pressure = pressure;
    saved_density = volume > 0 ? 0.001 * tot_mass / volume : 0;
  }
  ++step_counter;
}

moldyn_langevin::moldyn_langevin(engine& e, double time_step, UniformSource source)
    : moldyn(e, time_step), uniform(std::move(source)) {
  if (num_locked > 0) throw Error("locked atoms not supported in moldyn_langevin!");
  if (!e.IsSimplifiedForceField()) throw Error("engsf cast failed!");
  const std::optional<int> kept = e.ImplicitSolvationAtoms();
  if (!kept) throw Error("engsf must use implicit solvation!");
  langevin_r_forces.assign(vel.size(), 0);
  langevin_weight.assign(mass.size(), -1.0);
  langevin_frict_v.assign(mass.size(), 0.0);
  const int count = std::min<int>(e.GetSetup()->sf_atom_count - *kept, static_cast<int>(mass.size()));
  for (int i = 0; i < count; ++i) langevin_weight[i] = 1.0, langevin_frict_v[i] = langevin_frict;
}

void moldyn_langevin::TakeMDStep(bool temperature_control, bool) {
  const double dt = tstep1;
  double* crd = eng->crd.data();
  for (std::size_t c = 0; c < vel.size(); ++c) {
    crd[c] += vel[c] * dt * 0.001 + acc[c] * tstep2 * 5e-10;
    vel[c] += acc[c] * dt * 5e-7;
  }
  eng->BeforeCompute();
  eng->Compute(1, false);
  epot = eng->energy;
  auto draw = [this] {
    double r;
    while ((r = uniform()) <= 0.0) {}
    return r;
  };
  std::array<double, 3> mean{};
  int weighted = 0;
  for (std::size_t i = 0; i < mass.size(); ++i) {
    if (langevin_weight[i] < 0) continue;
    const double u1 = draw(), u2 = draw(), u3 = draw();
    const double g[3] = {std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2),
                         std::sqrt(-2 * std::log(u2)) * std::cos(2 * std::numbers::pi * u3),
                         std::sqrt(-2 * std::log(u3)) * std::cos(2 * std::numbers::pi * u1)};
    for (int k = 0; k < 3; ++k) {
      langevin_r_forces[3 * i + k] = g[k] * langevin_weight[i];
      mean[k] += langevin_r_forces[3 * i + k];
    }
    ++weighted;
  }
  if (weighted > 0)
    for (double& m : mean) m /= weighted;
  for (std::size_t i = 0; i < mass.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const std::size_t c = 3 * i + k;
      acc[c] = -eng->gradient[c] / mass[i];
      if (langevin_weight[i] >= 0)
        acc[c] += -vel[c] * (langevin_frict_v[i] * 1e9) + (langevin_r_forces[c] - mean[k]) * langevin_random_fc / (dt * mass[i]);
      vel[c] += acc[c] * dt * 5e-7;
    }
  std::array<double, 3> per_axis{};
  ekin = GetKineticEnergy(&per_axis);
  if (temperature_control) {
    const double t = KineticEnergyToTemperature(ekin);
    const double r = t > 0 ? target_temperature / t - 1.0 : 0.0;
    temperature_coupling = dt / temperature_rtime;
    if (t > 0) Thermostat(temperature_coupling * r + 1.0, per_axis);
    if (langevin_coupling > 0) {
      langevin_random_fc *= std::sqrt(langevin_coupling * r + 1.0);
      if (step_counter % 100 == 0)
        eng->GetSetup()->GetModel()->PrintToLog(Sprintf("langevin_random_fc = %g", langevin_random_fc));
    }
  }
  ++step_counter;
}

}  // namespace osprey::mm
