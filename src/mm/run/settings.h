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

}  // namespace osprey::mm
