// The settings of the two long runs, with the defaults the Mechanics window starts from.
#pragma once

#include <string>

namespace osprey::mm {

struct GeomOptSettings {
  bool confirmed = false;
  bool ask_settings = true;  // call model::GetGeomOptOptions first
  bool limit_steps = false;
  int max_steps = 2500;
  bool limit_gradient = false;
  double min_gradient = 0.001;  // kJ/(mol nm), length of the whole gradient
  bool limit_delta_e = false;
  double min_delta_e = 1e-7;  // kJ/mol between two steps
};

struct MolDynSettings {
  bool confirmed = false;
  bool ask_settings = true;
  int heating_steps = 5000;
  int equilibration_steps = 5000;
  int simulation_steps = 18000;
  int cooling_steps = 2000;
  double time_step = 0.5;             // fs
  double target_temperature = 300.0;  // K
  double heat_cool_rtime = 5.0;       // fs
  double equil_sim_rtime = 50.0;      // fs
  double target_pressure = 1.0;       // bar
  double pressure_rtime = 50.0;       // fs
  double compressibility = 4.57e-5;
  bool constant_temperature = true;
  bool constant_pressure = false;
  bool langevin = false;
  std::string trajectory_file = "untitled.traj";
};

// The options of the ESFF window, which has no force field behind it: they live as long as the window and keep
// what the last options dialog set. A limit once enabled stays enabled.
struct esffSettings {
  double min_delta_e = 0.001;   // kJ/mol
  double min_gradient = 0.001;  // kJ/(mol nm)
  int max_steps = 10;
  bool limit_steps = true;
  bool limit_gradient = false;
  bool limit_delta_e = false;

  void SetDefaults() { *this = esffSettings{}; }
  // Takes the limits that are ticked in `shown`, with their values; the others stay as they were.
  void TakeTicked(const GeomOptSettings& shown) {
    if (shown.limit_steps) limit_steps = true, max_steps = shown.max_steps;
    if (shown.limit_gradient) limit_gradient = true, min_gradient = shown.min_gradient;
    if (shown.limit_delta_e) limit_delta_e = true, min_delta_e = shown.min_delta_e;
  }
  // The energy that ESFF gives every structure, kJ/mol.
  static constexpr double GetEnergy() { return -0.001; }
};

}  // namespace osprey::mm
