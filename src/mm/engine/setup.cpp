#include "mm/engine/setup.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "base/text.h"

namespace osprey::mm {

setup::~setup() { current_engine.reset(); }

void setup::DropTables() {
  atmtab.clear();
  qm_atmtab.clear();
  mm_atmtab.clear();
  sf_atmtab.clear();
  qm_bndtab.clear();
  mm_bndtab.clear();
  bndtab_boundary.clear();
  tables_ready = false;
}

void setup::DiscardEngine() { current_engine.reset(); }

void setup::CreateEngine() {
  current_engine.reset();
  current_engine = CreateEngineByIndex(current_engine_index);
}

std::unique_ptr<engine> setup::CreateEngineByIDNumber(int id) {
  for (int i = 0; i < static_cast<int>(GetEngineCount()); ++i)
    if (GetEngineIDNumber(i) == id) return CreateEngineByIndex(i);
  mdl->PrintToLog("setup::CreateEngineByIDNumber() failed!");
  return nullptr;
}

namespace {
bool Used(const atom& a) { return (a.flags & (kQmAtom | kMmAtom | kSfAtom)) && !(a.flags & kHidden); }
bool BondCandidate(const atom& a) { return (a.flags & (kQmAtom | kMmAtom)) && !(a.flags & kHidden); }
}  // namespace

void setup::UpdateSetupInfo() {
  DropTables();
  for (auto& a : mdl->atom_list) a->flags &= ~(kHidden | kQmAtom | kMmAtom | kSfAtom);
  MarkAtoms();
  for (auto& a : mdl->atom_list) {
    if (!Used(*a)) {
      a->setup_index = -1;
      continue;
    }
    a->setup_index = static_cast<int>(atmtab.size());
    atmtab.push_back(a.get());
    if (a->flags & kQmAtom) qm_atmtab.push_back(a.get());
    if (a->flags & kMmAtom) mm_atmtab.push_back(a.get());
    if (a->flags & kSfAtom) sf_atmtab.push_back(a.get());
  }
  int considered = 0;
  for (auto& b : mdl->bond_list) {
    const atom& a0 = *b->atmr[0];
    const atom& a1 = *b->atmr[1];
    if (!BondCandidate(a0) || !BondCandidate(a1)) continue;
    ++considered;
    const bool q0 = a0.flags & kQmAtom, q1 = a1.flags & kQmAtom;
    const bool m0 = a0.flags & kMmAtom, m1 = a1.flags & kMmAtom;
    if (q0 && q1) qm_bndtab.push_back(b.get());
    if (m0 && m1) mm_bndtab.push_back(b.get());
    if ((q0 && m1) || (m0 && q1)) bndtab_boundary.push_back(b.get());
  }
  atom_count = static_cast<int>(atmtab.size());
  qm_atom_count = static_cast<int>(qm_atmtab.size());
  mm_atom_count = static_cast<int>(mm_atmtab.size());
  sf_atom_count = static_cast<int>(sf_atmtab.size());
  qm_bond_count = static_cast<int>(qm_bndtab.size());
  mm_bond_count = static_cast<int>(mm_bndtab.size());
  boundary_bond_count = static_cast<int>(bndtab_boundary.size());
  if (considered > 0 && considered != qm_bond_count + mm_bond_count + boundary_bond_count)
    throw Error(Sprintf("ERROR : bond counting mismatch : %d + %d + %d != %d", qm_bond_count, mm_bond_count,
                        boundary_bond_count, considered));
  tables_ready = true;
}

engine::engine(setup& s, int gradient_level) : stp(&s), atom_count(s.atom_count) {
  if (!s.tables_ready) throw Error("fatal error : no setup tables at engine::engine().");
  crd.assign(3 * static_cast<std::size_t>(std::max(atom_count, 0)), 0.0);
  if (gradient_level >= 1) gradient.assign(crd.size(), 0.0);
  if (gradient_level >= 2) hessian.assign(crd.size() * crd.size(), 0.0);
  model& m = *s.GetModel();
  if (m.use_ecomp) {
    const int g = static_cast<int>(m.ecomp_grp_names.size());
    ecomp_entry_count = g * (g + 1) / 2;
    ecomp_data.assign(5 * static_cast<std::size_t>(ecomp_entry_count), 0.0);
  }
}

double engine::GetGradientVectorLength() const {
  double sum = 0;
  for (double g : gradient) sum += g * g;
  return atom_count < 1 ? 0.0 : std::sqrt(sum);
}

void engine::ScaleCRD(double fx, double fy, double fz) {
  for (std::size_t i = 0; i < stp->atmtab.size(); ++i) {
    if (stp->atmtab[i]->flags & kLocked) continue;
    crd[3 * i] *= fx;
    crd[3 * i + 1] *= fy;
    crd[3 * i + 2] *= fz;
  }
}

double engine::GetCRDValue(int i) const {
  return i >= 0 && i < static_cast<int>(crd.size()) ? crd[i] : 0.0;
}

// A development aid: analytic against forward-difference gradient, one line a coordinate.
void engine::CheckGradient(std::ostream& out, std::istream* pause) {
  Compute(1, false);
  const double e0 = energy;
  const std::vector<double> analytic = gradient;
  for (int i = 0; i < atom_count; ++i)
    for (int j = 0; j < 3; ++j) {
      const double saved = crd[3 * i + j];
      crd[3 * i + j] = saved + 1e-6;
      Compute(0, false);
      crd[3 * i + j] = saved;
      out << i << "xyz"[j] << " a = " << analytic[3 * i + j] << " n = " << (energy - e0) / 1e-6 << "\n";
      if (pause && i % 5 == 4) {
        out.flush();
        double ignored;
        *pause >> ignored;
      }
    }
}

std::size_t engine::EcompIndex(int g1, int g2) const {
  const int lo = std::min(g1, g2), hi = std::max(g1, g2);
  const int index = lo + hi * (hi + 1) / 2;
  if (index >= ecomp_entry_count) throw Error("callEXIT : index overflow at engine::ecomp_AddStore().");
  return static_cast<std::size_t>(index);
}

void engine::ecomp_AddStore(int g1, int g2, int component, double value) {
  ecomp_data[5 * EcompIndex(g1, g2) + component] += value;
}

void engine::ecomp_AddStoreGroups(const std::vector<int>& groups, int component, double value) {
  if (groups.empty()) return;
  if (groups.size() <= 2) {
    ecomp_AddStore(groups.front(), groups.back(), component, value);
    return;
  }
  std::vector<int> distinct;
  for (int g : groups)
    if (std::find(distinct.begin(), distinct.end(), g) == distinct.end()) distinct.push_back(g);
  if (distinct.size() == 1) {
    ecomp_AddStore(distinct[0], distinct[0], component, value);
    return;
  }
  const int n = static_cast<int>(distinct.size());
  const int pairs = n * (n - 1) / 2;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) ecomp_AddStore(distinct[i], distinct[j], component, value / pairs);
}

double engine::ecomp_ReadStore(int g1, int g2, int component) const {
  return ecomp_data[5 * EcompIndex(g1, g2) + component] / static_cast<double>(ecomp_cycles);
}

void engine::ecomp_Reset() {
  std::fill(ecomp_data.begin(), ecomp_data.end(), 0.0);
  ecomp_cycles = 0;
}

void CopyCRD(model& m, engine& e, int cs) {
  if (cs < 0 || cs >= m.GetCRDSetCount()) throw Error("BUG: cs overflow at CopyCRD() mdl->eng.");
  const auto& table = e.GetSetup()->atmtab;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const float* p = table[i]->GetCRD(cs);
    for (int k = 0; k < 3; ++k) e.crd[3 * i + k] = p[k];
  }
  e.AfterCopyCRD(m, cs);
}

void CopyCRDToModel(engine& e, model& m, int cs) {
  if (cs < 0 || cs >= m.GetCRDSetCount()) throw Error("BUG: cs overflow at CopyCRD() eng->mdl.");
  const auto& table = e.GetSetup()->atmtab;
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i]->SetCRD(cs, static_cast<float>(e.crd[3 * i]), static_cast<float>(e.crd[3 * i + 1]),
                     static_cast<float>(e.crd[3 * i + 2]));
  e.AfterCopyCRDToModel(m, cs);
}

}  // namespace osprey::mm
