#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "mm/engine/setup1_qm.h"
#include "mm/run/tss.h"

namespace osprey::mm {
namespace {

struct Recording : model {
  std::string log, errors, warnings;
  void PrintToLog(const std::string& text) override { log += text + "\n"; }
  void ShowError(const std::string& text) override { errors += text + "\n"; }
  void ShowWarning(const std::string& text) override { warnings += text + "\n"; }
};

atom& Add(model& m, int z, double x, double y = 0, double w = 0) {
  return m.AddAtom(atom(element(z), Position{float(x), float(y), float(w)}));
}

// A stand-in QM engine for three atoms A, B, C: B in a double well between A and C, E = D ((r_AB - r_BC)^2 / w^2 - 1)^2
// (D 100 kJ/mol, w 0.152 nm) with A-C held near 0.3 nm by 1000 (r_AC - 0.3)^2, and the search's harmonic restraint,
// the sum of squared distances to the target coordinates (nm^2).
class DoubleWellQm : public eng1_qm {
 public:
  explicit DoubleWellQm(setup& s) : engine(s, 1) {}
  float GetESP(const float*, float*) override { return 0; }
  void Compute(int level, bool) override {
    energy = 0;
    if (level) std::fill(gradient.begin(), gradient.end(), 0.0);
    if (atom_count == 3) {
      auto r = [&](int i, int j, double* unit) {
        double d2 = 0;
        for (int k = 0; k < 3; ++k) unit[k] = crd[3 * i + k] - crd[3 * j + k], d2 += unit[k] * unit[k];
        const double d = std::sqrt(d2);
        for (int k = 0; k < 3; ++k) unit[k] /= d;
        return d;
      };
      double ab[3], bc[3], ac[3];
      const double rab = r(0, 1, ab), rbc = r(1, 2, bc), rac = r(0, 2, ac);
      const double u = rab - rbc, w2 = 0.152 * 0.152, well = u * u / w2 - 1;
      energy = 100 * well * well + 1000 * (rac - 0.3) * (rac - 0.3);
      if (level) {
        const double du = 100 * 2 * well * 2 * u / w2, dac = 2000 * (rac - 0.3);
        for (int k = 0; k < 3; ++k) {
          gradient[k] += du * ab[k] + dac * ac[k];
          gradient[3 + k] += -du * ab[k] - du * bc[k];
          gradient[6 + k] += du * bc[k] - dac * ac[k];
        }
      }
    }
    restraint_value = 0;
    if (!restraint_target) return;
    for (std::size_t i = 0; i < crd.size(); ++i) {
      const double d = crd[i] - restraint_target[i];
      restraint_value += d * d;
      if (level) gradient[i] += 2 * restraint_force_constant * d;
    }
    energy += restraint_force_constant * restraint_value;
  }
};

// An all-QM setup that offers the stand-in engine.
class WellSetup : public setup1_qm {
 public:
  explicit WellSetup(model& m) : setup(m), setup1_qm(m) {}
  unsigned int GetEngineCount() const override { return 1; }
  std::unique_ptr<engine> CreateEngineByIndex(int index) override {
    if (!PrepareEngine(index, "WellSetup")) return nullptr;
    return std::make_unique<DoubleWellQm>(*this);
  }
};

TEST(QmSetups, ElectronCountOfTheQmAtoms) {
  struct Case {
    const char* name;
    std::vector<int> z;
    int charge;
    bool passes;
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"water", {8, 1, 1}, 0, true, "10 = 10 - 0", ""},
      {"hydroxide", {8, 1}, -1, true, "10 = 9 - -1", ""},
      {"hydroxyl radical", {8, 1}, 0, false, "9 = 9 - 0", "Odd number of electrons in the system!\nOnly singlet"},
      {"proton", {1}, 1, false, "0 = 1 - 1", "Less than one electron in the system!\nPlease check the \"total charge\""},
  };
  for (const Case& c : cases) {
    Recording m;
    for (std::size_t i = 0; i < c.z.size(); ++i) Add(m, c.z[i], 0.1 * i);
    m.qm_total_charge = c.charge;
    m.ReplaceCurrentSetup(std::make_unique<setup1_qm>(m));
    auto& s = dynamic_cast<setup1_qm&>(m.GetCurrentSetup());
    m.UpdateIndex();
    s.UpdateSetupInfo();
    EXPECT_EQ(s.qm_atom_count, static_cast<int>(c.z.size()));
    EXPECT_EQ(s.mm_atom_count, 0);
    EXPECT_EQ(s.CheckElectrons(), c.passes) << c.name;
    EXPECT_NE(m.log.find(c.line), std::string::npos) << c.name << ": " << m.log;
    if (c.passes) {
      EXPECT_EQ(m.errors, "") << c.name;
    } else {
      EXPECT_EQ(m.errors.find(c.error), 0u) << c.name << ": " << m.errors;
    }
  }
}

TEST(QmSetups, OfferNoEngine) {
  Recording m;
  Add(m, 8, 0), Add(m, 1, 0.096), Add(m, 1, -0.024, 0.093);
  m.ReplaceCurrentSetup(std::make_unique<setup1_qm>(m));
  setup& qm = m.GetCurrentSetup();
  EXPECT_EQ(qm.GetClassName(), "allqm");
  EXPECT_EQ(qm.GetEngineCount(), 0u);
  EXPECT_EQ(qm.GetEngineIDNumber(0), -1);
  EXPECT_EQ(qm.GetEngineDescription(0), "");
  EXPECT_EQ(qm.CreateEngineByIndex(0), nullptr);
  EXPECT_EQ(m.log, "setup1_qm::CreateEngineByIndex() failed!\n");
  EXPECT_FALSE(qm.tables_ready);  // nothing was rebuilt

  m.ReplaceCurrentSetup(std::make_unique<setup2_qm_mm>(m));
  auto& joined = dynamic_cast<setup2_qm_mm&>(m.GetCurrentSetup());
  EXPECT_EQ(joined.GetClassName(), "qm_mm");
  EXPECT_EQ(joined.GetEngineCount(), 0u);
  EXPECT_FALSE(joined.use_residue_parameters);
  EXPECT_EQ(joined.CreateEngineByIndex(0), nullptr);
  EXPECT_NE(m.log.find("setup2_qm_mm::CreateEngineByIndex() failed!"), std::string::npos);
  try {
    joined.UpdateSetupInfo();
    ADD_FAILURE() << "marking the atoms of the joined setup went through";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "not yet ready!");
  }
}

TEST(QmSetups, EngineBaseMapsTheQmAtoms) {
  Recording m;
  Add(m, 8, 0), Add(m, 1, 0.096), Add(m, 1, -0.024, 0.093);
  m.ReplaceCurrentSetup(std::make_unique<WellSetup>(m));
  m.GetCurrentSetup().CreateEngine();
  auto* e = dynamic_cast<eng1_qm*>(m.GetCurrentSetup().GetCurrentEngine());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->l2g, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(e->restraint_target, nullptr);
  EXPECT_EQ(e->restraint_force_constant, 0.0);
  CopyCRD(m, *e, 0);
  EXPECT_TRUE(e->SetTorsionConstraint(nullptr, nullptr, nullptr, nullptr, 0, 0, false));
  EXPECT_NE(m.log.find("callEXIT : SetTorsionConstraint() is not yet implemented at eng1_qm!\n"), std::string::npos);
  // The surface function: the sum of (r / R)^-12 over the atoms.
  const float p[3] = {0.2f, 0.15f, -0.1f};
  double expected = 0;
  for (const auto& a : m.atom_list) {
    const float* x = a->GetCRD(0);
    const double r = std::sqrt(std::pow(p[0] - x[0], 2) + std::pow(p[1] - x[1], 2) + std::pow(p[2] - x[2], 2));
    expected += std::pow(r / a->vdwr, -12);
  }
  float direction[3];
  EXPECT_NEAR(e->GetVDWSurf(p, direction), expected, 1e-5 * expected);
}

// H3+ as reactant H-H + H and product H + H-H, the product turned and moved away: 3 + 3 atoms, charge 1.
void Exchange(model& m) {
  const double reactant[3][3] = {{0, 0, 0}, {0.074, 0, 0}, {0.30, 0.02, 0}};
  const double product[3][3] = {{0, 0, 0}, {0.226, 0, 0}, {0.30, 0, 0.01}};
  std::vector<atom*> r, p;
  for (auto& x : reactant) r.push_back(&Add(m, 1, x[0], x[1], x[2]));
  for (auto& x : product) p.push_back(&Add(m, 1, 1.0 - x[1], 1.0 + x[0], 1.0 + x[2]));  // a quarter turn about z
  m.AddBond(bond(r[0], r[1], bondtype(kSingle)));
  m.AddBond(bond(p[1], p[2], bondtype(kSingle)));
  m.qm_total_charge = 1;
}

TEST(TransitionStateSearch, RefusesBeforeChangingTheModel) {
  struct Case {
    const char* name;
    std::function<void(Recording&)> make;
    const char* error;
  };
  const Case cases[] = {
      {"all-MM setup", [](Recording& m) { Exchange(m); }, "Must use an all-QM/MOPAC setup!\nPlease see the User's Manual."},
      {"odd atom count",
       [](Recording& m) {
         Exchange(m);
         Add(m, 1, 2.0);
         m.ReplaceCurrentSetup(std::make_unique<WellSetup>(m));
       },
       "Atom count must be even!"},
      {"unlike elements",
       [](Recording& m) {
         Exchange(m);
         Add(m, 1, 2.0), Add(m, 8, 2.5);
         m.ReplaceCurrentSetup(std::make_unique<WellSetup>(m));
       },
       "No proper pair of reactants/products found!"},
      {"odd electrons on one side",
       [](Recording& m) {
         Exchange(m);
         m.qm_total_charge = 0;
         m.ReplaceCurrentSetup(std::make_unique<WellSetup>(m));
       },
       "Odd number of electrons"},
      {"a setup without a QM engine",
       [](Recording& m) {
         Exchange(m);
         m.ReplaceCurrentSetup(std::make_unique<setup1_qm>(m));
       },
       "tss : could not create engQM object!"},
  };
  for (const Case& c : cases) {
    Recording m;
    c.make(m);
    const std::size_t atoms = m.atom_list.size(), bonds = m.bond_list.size();
    const float x = m.atom_list[0]->GetCRD(0)[0];
    tss search(m, 10.0, 100.0);
    EXPECT_TRUE(search.init_failed) << c.name;
    EXPECT_NE(m.errors.find(c.error), std::string::npos) << c.name << ": " << m.errors;
    EXPECT_EQ(m.atom_list.size(), atoms) << c.name;
    EXPECT_EQ(m.bond_list.size(), bonds) << c.name;
    EXPECT_EQ(m.GetCRDSetCount(), 1) << c.name;
    EXPECT_EQ(m.atom_list[0]->GetCRD(0)[0], x) << c.name;
    EXPECT_THROW(search.Run({0, 0}), Error) << c.name;
    EXPECT_THROW(search.UpdateTargets({true, true}), Error) << c.name;
  }
}

double SetDistanceSq(const model& m) {
  double sum = 0;
  for (const auto& a : m.atom_list)
    for (int k = 0; k < 3; ++k) sum += std::pow(a->GetCRD(0)[k] - a->GetCRD(1)[k], 2);
  return sum;
}

TEST(TransitionStateSearch, MergesTheEndsAndPushesThemTogether) {
  Recording m;
  Exchange(m);
  m.ReplaceCurrentSetup(std::make_unique<WellSetup>(m));
  tss search(m, 20.0, 50.0);
  ASSERT_FALSE(search.init_failed) << m.errors;
  ASSERT_EQ(m.atom_list.size(), 3u);
  ASSERT_EQ(m.GetCRDSetCount(), 2);
  ASSERT_EQ(search.broken_bonds.size(), 1u);
  ASSERT_EQ(search.formed_bonds.size(), 1u);
  auto& a = m.atom_list;
  EXPECT_EQ(*search.broken_bonds[0], bond(a[0].get(), a[1].get(), bondtype(kSingle)));
  EXPECT_EQ(*search.formed_bonds[0], bond(a[1].get(), a[2].get(), bondtype(kSingle)));
  EXPECT_EQ(m.bond_list.size(), 2u);
  std::vector<int> reacting = search.reaction_atoms;
  std::sort(reacting.begin(), reacting.end());
  EXPECT_EQ(reacting, (std::vector<int>{0, 1, 2}));
  // The product was superimposed onto the reactant: its centre is no longer 1.7 nm away.
  double centre[2][3] = {};
  for (int s = 0; s < 2; ++s)
    for (const auto& x : a)
      for (int k = 0; k < 3; ++k) centre[s][k] += x->GetCRD(s)[k] / 3;
  EXPECT_LT(std::hypot(centre[0][0] - centre[1][0], centre[0][1] - centre[1][1], centre[0][2] - centre[1][2]), 0.1);
  for (int side = 0; side < 2; ++side) {
    EXPECT_DOUBLE_EQ(search.target_energy[side], search.energy[side] + 20.0);
    EXPECT_GE(search.energy[side], search.plain_energy[side]);
    EXPECT_FALSE(search.done[side]);
  }
  for (std::size_t i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(search.coords[0][3 * i + k], a[i]->GetCRD(1)[k]);
      EXPECT_EQ(search.coords[1][3 * i + k], a[i]->GetCRD(0)[k]);
    }

  const double apart = SetDistanceSq(m);
  search.Run({0, 0});
  EXPECT_LT(SetDistanceSq(m), apart);
  for (int side = 0; side < 2; ++side) {
    EXPECT_TRUE(std::isfinite(search.energy[side]));
    // Each side climbed to its target energy, within a tenth of the step, or met the other end.
    if (!search.done[side]) {
      EXPECT_NEAR(search.energy[side], search.target_energy[side], 2.0) << side;
    }
  }
  // A new target for side 0: side 1 is restrained towards side 0's coordinates with the same restraint energy.
  const double held = search.force_constant[1] * search.restraint[1];
  search.UpdateTargets({true, false});
  EXPECT_DOUBLE_EQ(search.target_energy[0], search.energy[0] + 20.0);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(search.coords[1][3 * i], a[i]->GetCRD(0)[0]);
  if (search.restraint[1] > 0) {
    EXPECT_NEAR(search.force_constant[1] * search.restraint[1], held, 1e-9 * held);
  }
}

}  // namespace
}  // namespace osprey::mm
