// Molecular-dynamics integrators: velocity Verlet with a weak-coupling thermostat (velocities scaled by the fourth
// root of the coupling factor) and barostat, and a Langevin variant for the simplified protein force field.
// Units: nm, fs, nm/ps, kg/mol, kJ/mol, K, bar.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace osprey::mm {

class engine;

class moldyn {
 public:
  moldyn(engine& e, double time_step);
  virtual ~moldyn() = default;

  virtual void TakeMDStep(bool temperature_control, bool pressure_control);
  double GetKineticEnergy(std::array<double, 3>* per_axis = nullptr) const;
  double KineticEnergyToTemperature(double kinetic) const;
  double TemperatureToKineticEnergy(double temperature) const;
  void SetKineticEnergy(double kinetic);

  engine* eng;
  std::vector<double> vel, acc;  // 3 an atom
  std::vector<double> mass;      // kg/mol
  std::vector<char> locked;
  int num_locked = 0;
  double tstep1, tstep2;  // fs and its square
  double ekin = 0, epot = 0;
  int step_counter = 0;
  double tot_mass = 0;
  double target_temperature = 300.0;
  double temperature_rtime = 100.0;
  double target_pressure = 1.0;
  double pressure_rtime = 1000.0;
  double isoth_compr = 4.57e-5;
  double saved_pressure = 0, saved_density = 0;

 protected:
  void Thermostat(double factor, std::array<double, 3>& per_axis);
};

class moldyn_langevin : public moldyn {
 public:
  // Uniform random numbers in [0, 1); zero is drawn again.
  using UniformSource = std::function<double()>;
  // Needs the simplified force field with implicit solvation; the random forces come from `uniform`.
  moldyn_langevin(engine& e, double time_step, UniformSource uniform);
  void TakeMDStep(bool temperature_control, bool pressure_control) override;

  UniformSource uniform;

  std::vector<double> langevin_r_forces;
  double langevin_frict = 1.6e-5;
  double langevin_random_fc = 0;
  double temperature_coupling = 0;  // dt / temperature_rtime
  double langevin_coupling = 0;
  std::vector<double> langevin_weight, langevin_frict_v;
};

}  // namespace osprey::mm
