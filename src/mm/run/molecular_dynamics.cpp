#include <filesystem>
#include <random>

#include "base/files.h"
#include "mm/engine/boundary.h"
#include "mm/run/dynamics.h"
#include "mm/run/runs.h"
#include "mm/run/trajectory.h"

namespace osprey::mm {

std::string TrajectoryLogName(const std::string& trajectory) {
  return std::filesystem::path(trajectory).replace_extension(".log").string();
}

namespace {

// The empty log companion, made once the trajectory is whole; an older file of that name is kept as it is.
void WriteLogCompanion(const std::string& trajectory) {
  const std::string log = TrajectoryLogName(trajectory);
  if (!FileExists(log)) WriteFileSafely(log, "");
}

}  // namespace

RunEnd DoMolDyn(model& m, MolDynSettings& settings, const FrameSink& sink, const Progress& progress) {
  if (settings.ask_settings) {
    m.EnterCritical();
    m.GetMolDynOptions(settings);
    m.LeaveCritical();
    if (!settings.confirmed) return RunEnd::NotRun;
  }
  engine* e = EngineWithModelCoordinates(m);
  if (!e) return RunEnd::NotRun;
  // Langevin runs draw their random forces from one generator with a fixed seed, so a run can be repeated.
  auto random = std::make_shared<std::mt19937>(1u);
  auto uniform = [random] { return std::uniform_real_distribution<double>(0.0, 1.0)(*random); };
  std::unique_ptr<moldyn> dynamics = settings.langevin
                                         ? std::make_unique<moldyn_langevin>(*e, settings.time_step, uniform)
                                         : std::make_unique<moldyn>(*e, settings.time_step);
  const int H = settings.heating_steps, E = settings.equilibration_steps, S = settings.simulation_steps,
            C = settings.cooling_steps;
  TrajectoryWriter trajectory(settings.trajectory_file, static_cast<int>(m.GetAtomCount()), S / 100);
  if (settings.constant_pressure) {
    dynamics->target_pressure = settings.target_pressure;
    dynamics->pressure_rtime = settings.pressure_rtime;
    dynamics->isoth_compr = settings.compressibility;
  }
  auto* langevin = dynamic_cast<moldyn_langevin*>(dynamics.get());
  auto* periodic = dynamic_cast<engine_pbc*>(e);
  const double T0 = settings.target_temperature;
  auto equilibrate = [&] {
    dynamics->target_temperature = T0;
    dynamics->temperature_rtime = settings.equil_sim_rtime;
    if (langevin) langevin->langevin_random_fc = 4850.0, langevin->langevin_coupling = 0.0005;
  };
  const int N = H + E + S + C;
  RunEnd end = RunEnd::AllSteps;
  for (int n = 0; n < N; ++n) {
    if (n % 10 == 0) e->update_flag = true;
    if (n % 100 == 0 && periodic) periodic->CheckLocations();
    if (n == 0) {
      dynamics->temperature_rtime = settings.heat_cool_rtime;
      if (langevin) langevin->langevin_coupling = 0;
      if (H == 0) {
        equilibrate();
        if (E == 0 && S == 0) {
          dynamics->temperature_rtime = settings.heat_cool_rtime;
          if (langevin) langevin->langevin_coupling = 0;
        }
      } else {
        dynamics->target_temperature = 0;
        if (langevin) langevin->langevin_random_fc = 0;
      }
    } else if (n == H) {
      equilibrate();
      if (n == H + E + S) {
        dynamics->temperature_rtime = settings.heat_cool_rtime;
        if (langevin) langevin->langevin_coupling = 0;
      }
    } else if (n == H + E + S) {
      dynamics->temperature_rtime = settings.heat_cool_rtime;
      if (langevin) langevin->langevin_coupling = 0;
    }
    if (n < H && n % 50 == 0) {
      dynamics->target_temperature = double(n) / H * T0;
      if (langevin) langevin->langevin_random_fc = double(n) / H * 4850.0;
    }
    if (n >= H + E + S && n % 50 == 0) {
      if (langevin) {
        trajectory.Close();
        WriteLogCompanion(settings.trajectory_file);
        throw Error("ERROR : langevin MD cooling is not implemented properly yet.");
      }
      dynamics->target_temperature = double(C - (n - (H + E + S))) / C * T0;
    }
    const bool in_simulation = n >= H + E && n < H + E + S;
    const bool thermostat = settings.constant_temperature || settings.langevin || !in_simulation;
    const bool barostat = settings.constant_pressure && n >= H && n < H + E + S;
    dynamics->TakeMDStep(thermostat, barostat);
    if (n % 100 != 0) continue;
    if (m.ReportProgress(progress, n, double(n + 1) / N, 0)) {
      end = RunEnd::Cancelled;
      break;
    }
    CopyCRDToModel(*e, m, 0);
    if (n >= H + E) trajectory.WriteFrame(m, *dynamics);
    Frame frame = ModelFrame(m, dynamics->epot, false);
    frame.temperature = dynamics->target_temperature;
    if (sink(frame)) {
      end = RunEnd::Cancelled;
      break;
    }
  }
  trajectory.Close();
  WriteLogCompanion(settings.trajectory_file);
  CopyCRD(m, *e, 0);
  e->Hook();
  return end;
}

}  // namespace osprey::mm
