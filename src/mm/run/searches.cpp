#include "mm/run/searches.h"

#include <cmath>
#include <numbers>

#include "base/text.h"

namespace osprey::mm {
namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kStepsPerCall = 25;
constexpr double kRT = 2494.353;  // J/mol at 300 K
}  // namespace

conformer_search::conformer_search(model& m, int mol, int in, int out, int steps, std::mt19937& random)
    : mdl(&m), molecule(mol), in_set(in), out_set(out), optsteps(steps), random_(&random) {
  if (!m.IsGroupsClean()) m.UpdateGroups();
  if (!m.IsGroupsSorted()) m.SortGroupsPlain();
  setup& s = m.GetCurrentSetup();
  if (!s.GetCurrentEngine()) s.CreateEngine();
  eng = s.GetCurrentEngine();
  if (!eng) throw Error("No engine for the conformer search.");
  ic = std::make_unique<intcrd>(m, mol, in);
  if (ic->GetVariableCount() == 0) {
    m.ShowError("ERROR: no rotatable bonds!!!");
    done = true;
  }
  CopyCRD(m, *eng, in);
  CopyCRDToModel(*eng, m, out);
  eng->Compute(0, false);
  min_energy = eng->energy;
}

void conformer_search::StartTrial() {
  ic->UpdateCartesian();
  mdl->CenterCRDSet(in_set, true);
  CopyCRD(*mdl, *eng, in_set);
  opt = std::make_unique<geomopt>(*eng, 50, 0.005, 10.0);
  opt_step = 0;
}

int conformer_search::TakeStep() {
  if (opt_step < 0) {
    if (done || !NextTrial()) {
      done = true;
      return -1;
    }
    StartTrial();
  }
  for (int n = 0; n < kStepsPerCall && (whole_calls || opt_step < optsteps); ++n, ++opt_step)
    opt->TakeCGStep(CG_GRADIENT_SECANT);
  CopyCRDToModel(*eng, *mdl, in_set);
  const int taken = opt_step;
  if (opt_step >= optsteps) {
    eng->Compute(0, false);
    last_energy = eng->energy;
    EndTrial(last_energy);
    if (last_energy < min_energy) {
      CopyCRDToModel(*eng, *mdl, out_set);
      min_energy = last_energy;
    }
    opt_step = -1;
  }
  return taken;
}

random_search::random_search(model& m, int mol, int in, int out, int n, int steps, std::mt19937& random)
    : conformer_search(m, mol, in, out, steps, random), cycles(n) {
  whole_calls = true;
}

bool random_search::NextTrial() {
  if (cycle >= cycles) return false;
  ++cycle;
  const int n = ic->GetVariableCount();
  const double chance = 1.0 / std::sqrt(static_cast<double>(n));
  for (int i = 0; i < n; ++i)
    if (Uniform() <= chance) ic->SetVariable(i, static_cast<float>(Uniform() * kTwoPi));
  return true;
}

systematic_search::systematic_search(model& m, int mol, int in, int out, int n, int steps, std::mt19937& random)
    : conformer_search(m, mol, in, out, steps, random), divisions(n) {
  if (divisions < 1) throw Error("A systematic search needs at least one division.");
  counters.emplace(ic->GetVariableCount(), 0);
}

// An odometer over the grid; the starting torsions (all counters 0) come last.
bool systematic_search::NextTrial() {
  if (!counters || counters->empty()) return false;
  std::vector<int>& c = *counters;
  for (std::size_t i = 0; i < c.size(); ++i) {
    c[i] = (c[i] + 1) % divisions;
    ic->SetVariable(static_cast<int>(i), static_cast<float>(c[i] * kTwoPi / divisions));
    if (c[i] != 0) return true;
  }
  counters.reset();  // the last counter wrapped: this is the final grid point
  return true;
}

monte_carlo_search::monte_carlo_search(model& m, int mol, int in, int out, int init, int n, int steps,
                                       std::mt19937& random)
    : conformer_search(m, mol, in, out, steps, random), init_cycles(init), cycles(n), cycle(-init) {
  accepted.assign(ic->GetVariableCount(), 0.0);
  trial = accepted;
  current_energy = min_energy;
}

bool monte_carlo_search::NextTrial() {
  if (cycle >= cycles) return false;
  ++cycle;
  const int n = ic->GetVariableCount();
  const double chance = 1.0 / std::sqrt(static_cast<double>(n));
  for (int i = 0; i < n; ++i) {
    trial[i] = static_cast<float>(accepted[i]);
    if (Uniform() <= chance) trial[i] = Uniform() * kTwoPi;
    ic->SetVariable(i, static_cast<float>(trial[i]));
  }
  return true;
}

// Metropolis at 300 K; only accepted trials count.
void monte_carlo_search::EndTrial(double energy) {
  const double f = -(energy - current_energy) * 1000 / kRT;
  mdl->PrintToLog(Sprintf("%d   %g   %g   TESTVALUE = %g", cycle, energy, current_energy, std::exp(f)));
  if (current_energy > energy || std::exp(f) > Uniform()) {
    accepted = trial;
    current_energy = energy;
  } else {
    --cycle;
  }
}

namespace {

// The search works on a coordinate set of its own, removed again at the end.
template <class Make>
void RunSearch(model& m, const Make& make, const Progress& progress, double total) {
  setup& s = m.GetCurrentSetup();
  if (!s.GetCurrentEngine()) s.CreateEngine();
  if (!s.GetCurrentEngine()) return;
  m.PushCRDSets(1);
  const int scratch = m.GetCRDSetCount() - 1;
  m.SetCRDSetVisible(scratch, false);
  try {
    m.EnterCritical();
    auto search = make(scratch);
    m.LeaveCritical();
    int trials = 0;
    for (;;) {
      const int steps = search->TakeStep();
      if (steps < 0) break;
      m.EnterCritical();
      if (search->opt_step < 0) ++trials;
      const bool cancel = progress && total > 0 && search->opt_step < 0 && progress(trials / total);
      m.UpdateViews(true);
      m.LeaveCritical();
      if (cancel) break;
    }
    m.EnterCritical();
    m.CopyCRDSet(scratch, 0);
  } catch (...) {
    m.PopCRDSets(1);
    m.DiscardCurrentEngine();
    throw;
  }
  m.PopCRDSets(1);
  m.DiscardCurrentEngine();
  m.UpdateViews(true);
  m.LeaveCritical();
}

}  // namespace

void DoRandomSearch(model& m, int cycles, int optsteps, std::mt19937& random, const Progress& progress) {
  RunSearch(
      m, [&](int out) { return std::make_unique<random_search>(m, 0, 0, out, cycles, optsteps, random); }, progress,
      cycles);
}

void DoSystematicSearch(model& m, int divisions, int optsteps, std::mt19937& random) {
  RunSearch(
      m, [&](int out) { return std::make_unique<systematic_search>(m, 0, 0, out, divisions, optsteps, random); }, {},
      0);
}

void DoMonteCarloSearch(model& m, int init_cycles, int cycles, int optsteps, std::mt19937& random) {
  RunSearch(
      m,
      [&](int out) {
        return std::make_unique<monte_carlo_search>(m, 0, 0, out, init_cycles, cycles, optsteps, random);
      },
      {}, 0);
}

stationary_state_search::stationary_state_search(engine& e, int restart, double step, double longest)
    : conjugate_gradient(restart, step, longest), eng(&e), grad(e.crd.size(), 0.0) {
  fd_delta = 1e-4;
  for (std::size_t i = 0; i < e.crd.size(); ++i) AddVariable(&e.crd[i], &grad[i]);
}

double stationary_state_search::GetValue() {
  eng->Compute(1, false);
  double sum = 0;
  for (double g : eng->gradient) sum += (0.01 * g) * (0.01 * g);
  return sum;
}

}  // namespace osprey::mm
