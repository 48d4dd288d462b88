#include "mm/run/tss.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "mm/run/minimiser.h"
#include "mm/run/superimpose.h"

namespace osprey::mm {
namespace {

std::size_t PositionOf(const model& m, const bond& b) {
  for (std::size_t i = 0; i < m.bond_list.size(); ++i)
    if (*m.bond_list[i] == b) return i;
  return m.bond_list.size();
}

bond* FindBond(const model& m, const atom* a, const atom* b) {
  for (const auto& x : m.bond_list)
    if ((x->atmr[0] == a && x->atmr[1] == b) || (x->atmr[0] == b && x->atmr[1] == a)) return x.get();
  return nullptr;
}

void AddOnce(std::vector<int>& list, int value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

bool tss::Check() {
  qm_setup = dynamic_cast<setup1_qm*>(&mdl->GetCurrentSetup());
  if (!qm_setup || qm_setup->current_engine_index >= 4) {
    mdl->ShowError("Must use an all-QM/MOPAC setup!\nPlease see the User's Manual.");
    return false;
  }
  const std::size_t n = mdl->atom_list.size();
  if (n % 2) {
    mdl->ShowError("Atom count must be even!\nPlease see the User's Manual.");
    return false;
  }
  for (std::size_t i = 0; i < n / 2; ++i)
    if (mdl->atom_list[i]->el.GetAtomicNumber() != mdl->atom_list[n / 2 + i]->el.GetAtomicNumber()) {
      mdl->ShowError("No proper pair of reactants/products found!\nPlease see the User's Manual.");
      return false;
    }
  return true;
}

// The engine is tried on the model as it stands, reactant and product together (so with twice the charge), after
// the electrons of one side were counted; a failure changes nothing.
bool tss::ProbeEngine() {
  int sum = 0;
  for (std::size_t i = 0; i < mdl->atom_list.size() / 2; ++i) sum += mdl->atom_list[i]->el.GetAtomicNumber();
  if (!CheckElectronCount(*mdl, sum)) return false;
  const int charge = mdl->qm_total_charge;
  mdl->qm_total_charge = 2 * charge;
  std::unique_ptr<engine> probe;
  try {
    probe = qm_setup->CreateEngineByIndex(qm_setup->current_engine_index);
  } catch (...) {
    mdl->qm_total_charge = charge;
    throw;
  }
  mdl->qm_total_charge = charge;
  const bool ok = dynamic_cast<eng1_qm*>(probe.get()) != nullptr;
  probe.reset();
  qm_setup->DropTables();
  if (!ok) mdl->ShowError("tss : could not create engQM object!\nThe setup offers no QM engine.");
  return ok;
}

void tss::MatchBonds() {
  model& m = *mdl;
  m.UpdateIndex();
  const int half = static_cast<int>(m.atom_list.size() / 2);
  std::vector<bond*> breaking, forming;
  for (std::size_t k = 0; k < m.bond_list.size(); ++k) {
    bond& b = *m.bond_list[k];
    const int i1 = b.atmr[0]->index, i2 = b.atmr[1]->index;
    if (i1 < 0 || i2 < 0 || i1 >= 2 * half || i2 >= 2 * half) throw Error("tss ind1 search failed.");
    const bool reactant = i1 < half && i2 < half, product = i1 >= half && i2 >= half;
    if (!reactant && !product) continue;  // between the halves
    const int shift = reactant ? half : -half;
    bond* partner = FindBond(m, m.atom_list[i1 + shift].get(), m.atom_list[i2 + shift].get());
    if (partner) {
      if (!(partner->bt == b.bt)) b.bt = bondtype(kConjugated);
    } else {
      (reactant ? breaking : forming).push_back(&b);
    }
  }
  for (bond* b : breaking) {
    for (const atom* a : b->atmr) {
      if (a->index >= half) throw Error("search r1 failed!");
      AddOnce(reaction_atoms, a->index);
    }
    broken_bonds.push_back(b);
  }
  for (bond* b : forming) {
    std::array<atom*, 2> partners{};
    for (int e = 0; e < 2; ++e) {
      if (b->atmr[e]->index < half) throw Error("search p1 failed!");
      const int reactant_index = b->atmr[e]->index - half;
      AddOnce(reaction_atoms, reactant_index);
      partners[e] = m.atom_list[reactant_index].get();
    }
    const std::size_t position = PositionOf(m, *b);
    if (position == m.bond_list.size()) throw Error("search p2 failed!");
    const bondtype type = b->bt;
    formed_bonds.push_back(&m.AddBond(bond(partners[0], partners[1], type)));
    m.RemoveBond(position);
  }
}

tss::tss(model& m, double step, double initial_force_constant) : mdl(&m), energy_step(step) {
  force_constant = {initial_force_constant, initial_force_constant};
  if (!Check() || !ProbeEngine()) return;
  init_failed = false;
  const std::size_t n = m.atom_list.size(), half = n / 2;
  if (m.GetCRDSetCount() < 2) m.PushCRDSets(2 - m.GetCRDSetCount());
  for (int s = 0; s < m.GetCRDSetCount(); ++s) m.SetCRDSetVisible(s, true);
  for (std::size_t i = 0; i < half; ++i) {
    const float* p = m.atom_list[half + i]->GetCRD(0);
    m.atom_list[i]->SetCRD(1, p[0], p[1], p[2]);
  }
  MatchBonds();
  {
    ChangeBatch batch(m);
    for (std::size_t i = n; i-- > half;) m.RemoveAtom(i);
  }
  m.UpdateIndex();
  superimpose fit(m, 0, 1);
  for (int s = 0; s < 100; ++s) {
    fit.TakeCGStep(CG_GRADIENT_SECANT);
    m.PrintToLog(Sprintf("step = %d value = %g", s, fit.best_value));
  }
  fit.Transform();
  StoreCRD(0, 1);
  StoreCRD(1, 0);
  if (reaction_atoms.empty()) {
    int farthest = 0;
    double longest = -1;
    for (std::size_t i = 0; i < half; ++i) {
      double d2 = 0;
      for (int k = 0; k < 3; ++k) d2 += std::pow(coords[0][3 * i + k] - coords[1][3 * i + k], 2);
      if (d2 > longest) longest = d2, farthest = static_cast<int>(i);
    }
    reaction_atoms.push_back(farthest);
  }
  qm_setup->CreateEngine();
  qm_engine = dynamic_cast<eng1_qm*>(qm_setup->GetCurrentEngine());
  if (!qm_engine) throw Error("tss : could not create engQM object!");
  for (std::size_t i = 0; i < qm_engine->l2g.size(); ++i)
    if (qm_engine->l2g[i] != static_cast<int>(i) || qm_setup->atmtab[i] != m.atom_list[i].get())
      throw Error("tss : l2g_qm is bad!");
  for (int side = 0; side < 2; ++side) Relax(side);
  StoreCRD(0, 1);
  StoreCRD(1, 0);
  for (int side = 0; side < 2; ++side) {
    done[side] = false;
    restraint[side] = 0;
    target_energy[side] = energy[side] + energy_step;
  }
}

void tss::Restrain(int side) {
  CopyCRD(*mdl, *qm_engine, side);
  qm_engine->restraint_target = coords[side].data();
  qm_engine->restraint_force_constant = force_constant[side];
}

// Up to 100 steps, ending early once 20 successive steps lowered the value by no more than 0.001.
void tss::Relax(int side) {
  Restrain(side);
  geomopt opt(*qm_engine, 20, 0.0125, 10.0);
  double previous = 0;
  int flat = 0;  // successive steps that lowered the value by no more than 0.001
  for (int n = 0; n < 100; ++n) {
    opt.TakeCGStep(CG_GRADIENT_SECANT);
    mdl->PrintToLog(Sprintf("%d %g %g", n, opt.best_value, opt.best_step));
    flat = n > 0 && previous - opt.best_value <= 0.001 ? flat + 1 : 0;
    previous = opt.best_value;
    if (flat >= 20) break;
  }
  qm_engine->Compute(0, false);
  energy[side] = qm_engine->energy;
  plain_energy[side] = energy[side] - force_constant[side] * qm_engine->restraint_value;
  CopyCRDToModel(*qm_engine, *mdl, side);
}

void tss::RequireReady() const {
  if (init_failed) throw Error("tss init failed!");
}

void tss::StoreCRD(int row, int set) {
  RequireReady();
  std::vector<double>& out = coords[row];
  out.resize(3 * mdl->atom_list.size());
  for (std::size_t i = 0; i < mdl->atom_list.size(); ++i) {
    const float* p = mdl->atom_list[i]->GetCRD(set);
    for (int k = 0; k < 3; ++k) out[3 * i + k] = p[k];
  }
}

void tss::Run(const std::array<int, 2>& flags) {
  RequireReady();
  for (int side = 0; side < 2; ++side) {
    if (flags[side] == 1) continue;
    Restrain(side);
    geomopt opt(*qm_engine, 10, 0.0125, 10.0);
    bool stopped = false;
    for (int n = 0; n < kMaxRunSteps && !stopped; ++n) {
      opt.TakeCGStep(CG_GRADIENT_SECANT);
      mdl->PrintToLog(Sprintf("%d %g %g", n, opt.best_value, opt.best_step));
      if (n == 0 || n % 20 != 0) continue;
      const double r = qm_engine->restraint_value;
      if (r < 1e-15) {
        CopyCRD(*mdl, *qm_engine, side);
        done[side] = true;
        stopped = true;
      } else if (std::fabs(opt.best_value - target_energy[side]) < 0.1 * energy_step) {
        stopped = true;
      } else {
        force_constant[side] += 0.5 * (target_energy[side] - opt.best_value) / r;
        qm_engine->restraint_force_constant = force_constant[side];
      }
    }
    if (!stopped)
      mdl->ShowWarning(Sprintf("tss : side %d did not reach its target energy in %d steps.", side, kMaxRunSteps));
    qm_engine->Compute(0, false);
    energy[side] = qm_engine->energy;
    force_constant[side] = qm_engine->restraint_force_constant;
    restraint[side] = qm_engine->restraint_value;
    plain_energy[side] = energy[side] - force_constant[side] * restraint[side];
    CopyCRDToModel(*qm_engine, *mdl, side);
  }
}

void tss::UpdateTargets(const std::array<bool, 2>& flags) {
  RequireReady();
  if (!flags[0] && !flags[1]) return;
  std::array<bool, 2> marked{};
  for (int side = 0; side < 2; ++side) {
    if (!flags[side]) continue;
    target_energy[side] = energy[side] + energy_step;
    StoreCRD(1 - side, side);
    marked[1 - side] = true;
  }
  for (int side = 0; side < 2; ++side) {
    if (!marked[side] || restraint[side] < 1e-15) continue;
    Restrain(side);
    qm_engine->Compute(0, false);
    const double moved = qm_engine->restraint_value;
    if (moved <= 0) continue;  // the side already sits on its new target
    force_constant[side] *= restraint[side] / moved;
    restraint[side] = moved;
  }
}

}  // namespace osprey::mm
