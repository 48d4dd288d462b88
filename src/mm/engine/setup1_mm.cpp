#include "mm/engine/setup1_mm.h"

#include <cmath>

namespace osprey::mm {

void setup1_mm::MarkAtoms() {
  for (auto& a : mdl->atom_list) a->flags |= kMmAtom;
}

unsigned int setup1_mm::GetEngineCount() const { return static_cast<unsigned int>(AllMmEngines().size()); }

int setup1_mm::GetEngineIDNumber(int index) const { return AllMmEngines().at(index).id; }

std::string setup1_mm::GetEngineDescription(int index) const { return AllMmEngines().at(index).description; }

std::unique_ptr<engine> setup1_mm::CreateEngineByIndex(int index) {
  if (index < 0 || index >= static_cast<int>(GetEngineCount())) {
    mdl->PrintToLog("setup1_mm::CreateEngineByIndex() failed!");
    return nullptr;
  }
  mdl->UpdateIndex();
  UpdateSetupInfo();
  const EngineRow& row = AllMmEngines()[index];
  if (row.id == kDefaultMim) {
    mdl->use_periodic_boundary_conditions = true;
    if (!mdl->IsGroupsClean()) mdl->UpdateGroups();
    if (!mdl->IsGroupsSorted()) mdl->SortGroupsPlain();
  } else {
    mdl->use_periodic_boundary_conditions = false;
    if ((row.id == kTripos52Bp || row.id == kDefaultBp) && mdl->use_boundary_potential)
      mdl->PrintToLog("use_boundary_potential = TRUE");
  }
  if (!row.make) {
    mdl->PrintToLog("fatal error at setup1_mm::CreateEngineByIndex()");
    return nullptr;
  }
  return row.make(*this);
}

eng1_mm::eng1_mm() {
  const setup& s = *stp;
  for (atom* a : s.mm_atmtab) {
    if (a->setup_index < 0 || a->setup_index >= static_cast<int>(s.atmtab.size()) || s.atmtab[a->setup_index] != a)
      throw Error("BUG: eng1_mm ctor failed to create the l2g lookup table.");
    l2g.push_back(a->setup_index);
  }
  for (atom* a : s.mm_atmtab) {
    start_12_13.push_back(static_cast<int>(list_12_13.size()));
    start_14.push_back(static_cast<int>(list_14.size()));
    for (const connection& ab : a->cr_list) {
      list_12_13.push_back(ab.partner);
      for (const connection& bc : ab.partner->cr_list) {
        if (bc.link == ab.link) continue;
        list_12_13.push_back(bc.partner);
        for (const connection& cd : bc.partner->cr_list)
          if (cd.link != bc.link && cd.link != ab.link) list_14.push_back(cd.partner);
      }
    }
  }
  start_12_13.push_back(static_cast<int>(list_12_13.size()));
  start_14.push_back(static_cast<int>(list_14.size()));
  for (const DistanceConstraint& c : s.GetModel()->constr_D_list) {
    dst_term t{.atmi = {c.atmr[0]->index, c.atmr[1]->index}};
    if (c.type == 1 || c.type == 3) t.mindist = c.mindist, t.minFC = c.minFC;
    if (c.type == 2 || c.type == 3) t.maxdist = c.maxdist, t.maxFC = c.maxFC;
    t.skipNB = c.skipNB != 0;
    dst_terms.push_back(t);
  }
}

void eng1_mm::Compute(int gradient_level, bool virial_wanted) {
  virial = {0, 0, 0};
  want_virial = virial_wanted;
  if (gradient_level != 0)
    for (int g : l2g) gradient[3 * g] = gradient[3 * g + 1] = gradient[3 * g + 2] = 0.0;
  if (HasEcomp()) ecomp_CountCycle();
  ComputeBT1(gradient_level);
  ComputeBT2(gradient_level);
  ComputeBT3(gradient_level);
  ComputeBT4(gradient_level);
  ComputeNBT1(gradient_level);
  energy = (energy_bt1 + energy_bt2 + energy_bt3 + energy_bt4) +
           (energy_nbt1a + energy_nbt1b + energy_nbt1c + energy_nbt1d);
  want_virial = false;
}

namespace {
// The surface function and the potential share one loop over a table of atoms, in single precision.
template <class Term>
float PointSum(const engine& e, const std::vector<int>& l2g, const std::vector<atom*>& atoms, const float* p, float* g,
               Term term) {
  if (g) g[0] = g[1] = g[2] = 0;
  float sum = 0;
  for (std::size_t i = 0; i < l2g.size(); ++i) {
    const double* x = &e.crd[3 * static_cast<std::size_t>(l2g[i])];
    const float d[3] = {static_cast<float>(p[0] - x[0]), static_cast<float>(p[1] - x[1]),
                        static_cast<float>(p[2] - x[2])};
    const float r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (r2 == 0.0f) return 1.0e35f;
    const float r = std::sqrt(r2);
    const auto [t, factor] = term(*atoms[i], r);
    sum += t;
    if (g)
      for (int k = 0; k < 3; ++k) g[k] += d[k] / r * t / factor;
  }
  return sum;
}
}  // namespace

// The vector is a direction: each contribution lacks the factor 12 / R of the derivative.
float VDWSurfaceSum(const engine& e, const std::vector<int>& l2g, const std::vector<atom*>& atoms, const float* point,
                    float* vector) {
  return PointSum(e, l2g, atoms, point, vector, [](const atom& a, float r) {
    const float q = r / static_cast<float>(a.vdwr);
    const float q4 = q * q * q * q;
    return std::pair{1.0f / (q4 * q4 * q4), q};
  });
}

float eng1_mm::GetVDWSurf(const float* point, float* vector) {
  return VDWSurfaceSum(*this, l2g, stp->mm_atmtab, point, vector);
}

// The potential of the partial charges (kJ/mol per elementary charge) and the field.
float eng1_mm::GetESP(const float* point, float* vector) {
  return PointSum(*this, l2g, stp->mm_atmtab, point, vector, [](const atom& a, float r) {
    return std::pair{static_cast<float>(a.charge * 139.031737488 / r), r};
  });
}

}  // namespace osprey::mm
