#include <cmath>
#include <optional>

#include "base/text.h"
#include "mm/engine/boundary.h"
#include "mm/run/minimiser.h"
#include "mm/run/runs.h"

namespace osprey::mm {
namespace {

// Set 0 in Angstrom, relative to the first atom.
Frame FrameOf(const model& m, double energy, bool shift_to_first) {
  Frame frame{.energy = energy};
  std::array<double, 3> origin{};
  if (shift_to_first && !m.atom_list.empty())
    for (int k = 0; k < 3; ++k) origin[k] = 10.0 * m.atom_list[0]->GetCRD(0)[k];
  for (const auto& a : m.atom_list) {
    const float* p = a->GetCRD(0);
    frame.positions.push_back({10.0 * p[0] - origin[0], 10.0 * p[1] - origin[1], 10.0 * p[2] - origin[2]});
  }
  return frame;
}

}  // namespace

Frame ModelFrame(const model& m, double energy, bool shift_to_first) { return FrameOf(m, energy, shift_to_first); }

engine* EngineWithModelCoordinates(model& m) {
  setup& s = m.GetCurrentSetup();
  if (!s.GetCurrentEngine()) s.CreateEngine();
  engine* e = s.GetCurrentEngine();
  if (e) CopyCRD(m, *e, 0);
  return e;
}

RunEnd DoGeomOpt(model& m, GeomOptSettings& settings, const FrameSink& sink, const Progress& progress) {
  if (settings.ask_settings) {
    m.EnterCritical();
    m.GetGeomOptOptions(settings);
    m.LeaveCritical();
    if (!settings.confirmed) return RunEnd::NotRun;
  }
  engine* e = EngineWithModelCoordinates(m);
  if (!e) return RunEnd::NotRun;
  geomopt opt(*e, 100, 0.025, 10.0);
  auto* periodic = dynamic_cast<engine_pbc*>(e);
  double previous = 0;
  int stalls = 0;
  RunEnd end = RunEnd::Cancelled;
  for (int n = 0;; ++n) {
    if (n % 10 == 0) e->update_flag = true;
    if (n % 100 == 0 && periodic) periodic->CheckLocations();
    opt.TakeCGStep(CG_GRADIENT_SECANT);
    if (!std::isfinite(opt.best_value)) throw Error("The energy is not finite: two atoms may lie on one another.");
    bool cancel = false;
    if (n % 5 == 0)
      cancel = m.ReportProgress(progress, n, settings.limit_steps ? double(n) / std::max(settings.max_steps, 1) : 0,
                                opt.best_value);
    std::optional<RunEnd> stop;
    if (settings.limit_steps && n >= settings.max_steps) stop = RunEnd::StepLimit;
    if (settings.limit_gradient) {
      e->Compute(1, false);  // the gradient of the accepted point, not of the last trial
      if (!stop && e->GetGradientVectorLength() < settings.min_gradient) stop = RunEnd::Gradient;
    }
    // The tiny-step test belongs to the energy-change limit: it ends a run whose energy no longer changes.
    if (settings.limit_delta_e && !stop) {
      const double change = previous - opt.best_value;
      if (n > 0 && change != 0 && std::fabs(change) < settings.min_delta_e)
        stop = RunEnd::DeltaE;
      else if (opt.best_step != 0 && opt.best_step < 1e-12)
        stop = RunEnd::StepSize;
    }
    // A step without progress starts again downhill; the second in a row means there is nowhere to go.
    if (opt.best_step == 0) {
      if (++stalls >= 2 && !stop) stop = RunEnd::NoProgress;
      opt.Restart();
    } else {
      stalls = 0;
    }
    CopyCRDToModel(*e, m, 0);
    m.CenterCRDSet0(false);
    cancel = sink(FrameOf(m, opt.best_value, true)) || cancel;
    if (stop || cancel) {
      end = stop.value_or(RunEnd::Cancelled);
      break;
    }
    previous = opt.best_value;
  }
  CopyCRD(m, *e, 0);
  e->Hook();
  return end;
}

std::string DescribeRunEnd(RunEnd end, int steps, const GeomOptSettings& settings) {
  const std::string after = Sprintf(" after %d step%s", steps, steps == 1 ? "" : "s");
  switch (end) {
    case RunEnd::NotRun: return "Nothing was run.";
    // The limit counts the steps after the first: 2500 makes 2501.
    case RunEnd::StepLimit:
      return Sprintf("Stopped at the step limit of %d steps after the first, %d in all.", settings.max_steps, steps);
    case RunEnd::Gradient:
      return "Converged" + after + Sprintf(": the gradient is below %g kJ/(mol nm).", settings.min_gradient);
    case RunEnd::DeltaE:
      return "Converged" + after + Sprintf(": the energy changed by less than %g kJ/mol.", settings.min_delta_e);
    case RunEnd::StepSize: return "Converged" + after + ": the last step was below 1e-12 nm.";
    case RunEnd::NoProgress: return "Stopped" + after + ": two steps in a row found no lower energy.";
    case RunEnd::AllSteps: return "Finished" + after + ".";
    case RunEnd::Cancelled: return "Cancelled" + after + ".";
  }
  return {};
}

}  // namespace osprey::mm
