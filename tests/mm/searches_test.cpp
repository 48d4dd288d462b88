#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "mm/forcefield/bonded.h"
#include "mm/protein/sequence_builder.h"
#include "mm/run/charge_fit.h"
#include "mm/run/intcrd.h"
#include "mm/run/searches.h"
#include "mm/run/superimpose.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

constexpr double kPi = std::numbers::pi;

atom& Add(model& m, int z, double x, double y = 0, double w = 0) {
  return m.AddAtom(atom(element(z), Position{float(x), float(y), float(w)}));
}
void Bond(model& m, atom& a, atom& b, int order = 1) { m.AddBond(bond(&a, &b, bondtype(order))); }

using V3 = std::array<double, 3>;
V3 At(const atom& a, int set = 0) { return {a.GetCRD(set)[0], a.GetCRD(set)[1], a.GetCRD(set)[2]}; }
double Torsion(const atom& a, const atom& b, const atom& c, const atom& d) {
  auto sub = [](const V3& x, const V3& y) { return V3{x[0] - y[0], x[1] - y[1], x[2] - y[2]}; };
  return TorsionAngle(sub(At(a), At(b)), sub(At(c), At(b)), sub(At(d), At(c)));
}

// Butane C1..C4 then its hydrogens (the first on C1), gauche about C2-C3, from tetrahedral geometry.
void GaucheButane(model& m) {
  const double t = 1.9106;  // tetrahedral angle
  std::vector<atom*> c;
  c.push_back(&Add(m, 6, 0, 0, 0));
  c.push_back(&Add(m, 6, 0.153, 0, 0));
  c.push_back(&Add(m, 6, 0.153 - 0.153 * std::cos(t), 0.153 * std::sin(t), 0));
  const double g = kPi / 3;  // C1-C2-C3-C4 of 60 degrees
  const V3 p3 = At(*c[2]);
  c.push_back(&Add(m, 6, p3[0] + 0.153, p3[1] + 0.153 * std::cos(g) * 0.3, p3[2] + 0.153 * std::sin(g) * 0.9));
  for (int i = 0; i < 3; ++i) Bond(m, *c[i], *c[i + 1]);
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    const V3 p = At(*c[i]);
    for (int k = 0; k < (i == 0 || i == 3 ? 3 : 2); ++k, ++n)
      Bond(m, *c[i], Add(m, 1, p[0] + 0.06 * std::cos(n * 2.1), p[1] - 0.05 + 0.07 * std::sin(n * 2.1), p[2] + (k % 2 ? 0.08 : -0.08)));
  }
  std::rotate(m.atom_list.begin() + 4, m.atom_list.begin() + 4, m.atom_list.end());
}

// A branched peptide with rings: the entries come in the order of the description's walk, which starts again at
// the first atom of the list after every atom it places, and each atom is placed from its first placed partner.
TEST(InternalCoordinates, EntriesFollowTheWalkOverTheList) {
  RandomGenerator random(7);
  model m;
  sb_chain_descriptor d(true);
  for (char c : std::string("KFWPY")) d.AddRes1(c);
  AminoAcidBuilder().Build(m, d, true, random);
  m.UpdateGroups();
  m.SortGroupsPlain();
  intcrd ic(m, 0, 0);
  const auto& a = m.atom_list;
  std::size_t start = 0;
  for (std::size_t i = 1; i < a.size(); ++i)
    if (a[i]->cr_list.size() < a[start]->cr_list.size()) start = i;
  std::vector<const atom*> placed{a[start].get()};
  for (bool added = true; added;) {
    added = false;
    for (std::size_t i = 0; i < a.size() && !added; ++i) {
      if (std::find(placed.begin(), placed.end(), a[i].get()) != placed.end()) continue;
      for (const connection& c : a[i]->cr_list)
        if (std::find(placed.begin(), placed.end(), c.partner) != placed.end()) {
          EXPECT_EQ(ic.FindEntry(a[i].get(), c.partner), static_cast<int>(placed.size())) << i;
          placed.push_back(a[i].get());
          added = true;
          break;
        }
    }
  }
  EXPECT_EQ(ic.GetEntryCount(), static_cast<int>(a.size()));
  EXPECT_EQ(placed.size(), a.size());
}

TEST(InternalCoordinates, ButaneVariablesAndRoundTrip) {
  model m;
  GaucheButane(m);
  m.UpdateGroups();
  m.SortGroupsPlain();
  intcrd ic(m, 0, 0);
  EXPECT_EQ(ic.GetEntryCount(), 14);
  EXPECT_EQ(ic.GetVariableCount(), 3);
  auto& a = m.atom_list;
  EXPECT_GE(ic.FindVariable(a[1].get(), a[2].get()), 0);
  EXPECT_EQ(ic.FindVariable(a[0].get(), a[4].get()), -1);  // a bond to a hydrogen
  std::vector<V3> before;
  for (auto& x : a) before.push_back(At(*x));
  ic.UpdateCartesian();
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(At(*a[i])[k], before[i][k], 2e-6) << i;
  // Half a turn about C2-C3 moves C4 and its hydrogens only, and turns the C1-C2-C3-C4 torsion by pi.
  const double phi = Torsion(*a[0], *a[1], *a[2], *a[3]);
  ic.SetVariable(ic.FindVariable(a[2].get(), a[1].get()), float(kPi));
  ic.UpdateCartesian();
  EXPECT_NEAR(std::fabs(Torsion(*a[0], *a[1], *a[2], *a[3]) - phi), kPi, 1e-5);
  for (int i : {0, 1, 2}) EXPECT_NEAR(At(*a[i])[1], before[i][1], 2e-6);

  // An alkyne: its references lie on one line, and the atoms are still placed at their lengths.
  model yne;
  atom& h1 = Add(yne, 1, -0.106);
  atom& c1 = Add(yne, 6, 0);
  atom& c2 = Add(yne, 6, 0.120);
  atom& h2 = Add(yne, 1, 0.226);
  Bond(yne, h1, c1), Bond(yne, c1, c2, 3), Bond(yne, c2, h2);
  yne.UpdateGroups();
  yne.SortGroupsPlain();
  intcrd line(yne, 0, 0);
  line.UpdateCartesian();
  for (auto& x : yne.atom_list)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(At(*x)[k]));
  EXPECT_NEAR(std::sqrt(std::pow(At(h2)[0] - At(c2)[0], 2) + std::pow(At(h2)[1] - At(c2)[1], 2) +
                        std::pow(At(h2)[2] - At(c2)[2], 2)), 0.106, 1e-6);
  EXPECT_THROW(intcrd(yne, 3, 0), Error);
}

// An atom on top of its reference has no angle and no torsion: each degenerate measurement is named and taken as 0.
TEST(InternalCoordinates, CoincidentAtomsNameTheirDegenerateMeasurements) {
  std::vector<std::string> said;
  MessageHandler listen([&](const std::string& text) { said.push_back(text); });
  model m;
  atom& a = Add(m, 6, 0);
  atom& b = Add(m, 6, 0.15);
  atom& c = Add(m, 6, 0.15);
  atom& d = Add(m, 6, 0.2, 0.1);
  Bond(m, a, b), Bond(m, b, c), Bond(m, c, d);
  m.UpdateGroups();
  m.SortGroupsPlain();
  intcrd ic(m, 0, 0);
  EXPECT_EQ(ic.GetEntryCount(), 4);
  const std::string ang = "problems: zero division in v3d<TYPE1>::ang !!!";
  const std::string tor = "problems: zero division in v3d<TYPE1>::tor !!!";
  // The third atom: its bond has no length (angle) and its arm none off the axis (torsion); the fourth: no axis.
  EXPECT_EQ(said, (std::vector<std::string>{ang, ang, ang, tor}));
}

TEST(ConformerSearch, SystematicSearchFindsAntiButane) {
  model m;
  GaucheButane(m);
  m.GetCurrentSetup().current_engine_index = 1;  // the default engine: alkanes have all their rows
  m.UpdateGroups();
  m.SortGroupsPlain();
  const double start = Torsion(*m.atom_list[0], *m.atom_list[1], *m.atom_list[2], *m.atom_list[3]);
  EXPECT_LT(std::fabs(start), 2.5);
  std::mt19937 random(7);
  const int sets = m.GetCRDSetCount();
  DoSystematicSearch(m, 6, 300, random);
  EXPECT_EQ(m.GetCRDSetCount(), sets);  // its own scratch set, removed again
  const double anti = Torsion(*m.atom_list[0], *m.atom_list[1], *m.atom_list[2], *m.atom_list[3]);
  EXPECT_GT(std::fabs(anti), kPi - 0.1) << anti;

  model mc;
  GaucheButane(mc);
  mc.GetCurrentSetup().current_engine_index = 1;
  mc.UpdateGroups();
  mc.SortGroupsPlain();
  mc.PushCRDSets(1);
  monte_carlo_search search(mc, 0, 0, 1, 2, 5, 30, random);
  int calls = 0;
  while (search.TakeStep() >= 0) ++calls;
  EXPECT_EQ(search.cycle, 5);  // only accepted trials count
  EXPECT_LE(search.min_energy, search.current_energy);
  EXPECT_GE(calls, 2 * 7);  // 30 steps a trial take two calls, the last trial finished too

  // The random search takes whole calls of 25 steps: 60 asked give 75, and its last trial is finished as well.
  model rs;
  GaucheButane(rs);
  rs.GetCurrentSetup().current_engine_index = 1;
  rs.UpdateGroups();
  rs.SortGroupsPlain();
  rs.PushCRDSets(1);
  random_search walk(rs, 0, 0, 1, 2, 60, random);
  std::vector<int> taken;
  for (int steps; (steps = walk.TakeStep()) >= 0;) taken.push_back(steps);
  EXPECT_EQ(taken, (std::vector<int>{25, 50, 75, 25, 50, 75}));
  EXPECT_EQ(walk.cycle, 2);
}

// Kabsch through numpy's SVD, as an outside judge of the fitted deviation.
double NumpyKabschRms(const std::vector<V3>& ref, const std::vector<V3>& mov) {
  std::ostringstream out;
  out.precision(17);
  out << "import numpy as np\nP=np.array([";
  for (const V3& p : ref) out << "[" << p[0] << "," << p[1] << "," << p[2] << "],";
  out << "])\nQ=np.array([";
  for (const V3& p : mov) out << "[" << p[0] << "," << p[1] << "," << p[2] << "],";
  out << "])\nP0=P-P.mean(0);Q0=Q-Q.mean(0)\nU,S,Vt=np.linalg.svd(Q0.T@P0)\nd=np.sign(np.linalg.det(U@Vt))\n"
         "D=np.diag([1,1,d]);R=U@D@Vt\nprint('%.10f'%np.sqrt(((Q0@R-P0)**2).sum()/len(P)))\n";
  return std::stod(RunPython(out.str()));
}

TEST(Superposition, MatchesAKabschFit) {
  model m;
  const double pts[6][3] = {{0, 0, 0}, {0.15, 0, 0}, {0.2, 0.14, 0}, {0.35, 0.15, 0.05}, {0.1, -0.1, 0.12}, {0.3, 0.3, -0.1}};
  for (auto& p : pts) Add(m, 6, p[0], p[1], p[2]);
  m.PushCRDSets(1);
  const double ax = 0.3, ay = -0.2, az = 0.4;
  std::vector<V3> ref, mov;
  for (std::size_t i = 0; i < m.atom_list.size(); ++i) {
    V3 p = At(*m.atom_list[i]);
    V3 q = {p[0], p[1] * std::cos(ax) - p[2] * std::sin(ax), p[1] * std::sin(ax) + p[2] * std::cos(ax)};
    q = {q[0] * std::cos(ay) + q[2] * std::sin(ay), q[1], q[2] * std::cos(ay) - q[0] * std::sin(ay)};
    q = {q[0] * std::cos(az) - q[1] * std::sin(az), q[0] * std::sin(az) + q[1] * std::cos(az), q[2]};
    const double noise = 0.004 * std::sin(7.0 * i);
    m.atom_list[i]->SetCRD(1, float(q[0] + 0.1 + noise), float(q[1] - 0.05), float(q[2] + 0.2 - noise));
    ref.push_back(p);
    mov.push_back(At(*m.atom_list[i], 1));
  }
  superimpose fit(m, 0, 1);
  fit.GetValue();
  const double start = fit.GetRMS();
  for (int i = 0; i < 300; ++i) fit.TakeCGStep(CG_GRADIENT_SECANT);
  fit.Transform();
  EXPECT_LT(fit.GetRMS(), start / 10);
  EXPECT_NEAR(fit.GetRMS(), NumpyKabschRms(ref, mov), 1e-5);
  // The gradient is the derivative of the value.
  superimpose probe(m, 0, 1);
  probe.rot = {0.1, -0.2, 0.3}, probe.trans = {0.2, 0.1, -0.3};
  probe.GetGradient();
  const auto analytic = probe.rot_grad;
  for (int k = 0; k < 3; ++k) {
    const double saved = probe.rot[k];
    probe.rot[k] = saved + 1e-6;
    const double up = probe.GetValue();
    probe.rot[k] = saved - 1e-6;
    const double down = probe.GetValue();
    probe.rot[k] = saved;
    EXPECT_NEAR(analytic[k], (up - down) / 2e-6, 1e-6);
  }
}

// A set shifted by 0.1 nm in x is fitted by a quarter-scaled translation of -0.4; a hidden and a solvent atom, far
// off in the moving set, do not pull the fit but are moved with the rest.
TEST(Superposition, FlaggedAtomsAreMovedButNotFitted) {
  model m;
  const double pts[5][3] = {{0, 0, 0}, {0.15, 0, 0}, {0.2, 0.14, 0}, {0.1, -0.1, 0.12}, {0.3, 0.2, 0.1}};
  for (auto& p : pts) Add(m, 6, p[0], p[1], p[2]);
  m.PushCRDSets(1);
  for (std::size_t i = 0; i < 5; ++i) {
    const double off = i >= 3 ? 1.0 : 0.0;  // the flagged atoms are 1 nm further away
    m.atom_list[i]->SetCRD(1, float(pts[i][0] + 0.1 + off), float(pts[i][1]), float(pts[i][2]));
  }
  m.atom_list[3]->flags |= kHidden;
  m.atom_list[4]->flags |= kSolvent;
  superimpose fit(m, 0, 1);
  EXPECT_NEAR(fit.GetValue(), 3 * 0.01, 1e-6);
  EXPECT_EQ(fit.counter, 3);
  for (int i = 0; i < 100; ++i) fit.TakeCGStep(CG_GRADIENT_SECANT);
  EXPECT_NEAR(fit.trans[0], -0.4, 1e-4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(fit.rot[k], 0.0, 1e-4) << k;
  fit.Transform();
  EXPECT_EQ(fit.counter, 5);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(m.atom_list[i]->GetCRD(1)[0], pts[i][0] + (i >= 3 ? 1.0 : 0.0), 1e-4) << i;
}

// The per-point evaluation: the transformed point in closed form (a quarter of the translation, then a quarter turn
// about x), the squared deviation added and counted, and a gradient that is the point's own finite difference.
TEST(Superposition, PerPointEvaluation) {
  model m;
  superimpose fit(m, 0, 1);
  fit.rot = {std::numbers::pi / 2, 0, 0}, fit.trans = {0.4, 0, 0};
  std::array<double, 3> t{};
  fit.EvaluatePoint({0.1, -0.2, 0.3}, {0, 0.1, 0.2}, false, &t);
  EXPECT_NEAR(t[0], 0.1, 1e-12);
  EXPECT_NEAR(t[1], -0.2, 1e-12);
  EXPECT_NEAR(t[2], 0.1, 1e-12);
  EXPECT_NEAR(fit.value, 0.04, 1e-12);
  EXPECT_EQ(fit.counter, 1);
  EXPECT_EQ(fit.rot_grad, (std::array<double, 3>{}));  // no gradient asked for

  const std::array<double, 3> r = {0.3, 0.1, -0.2}, p = {0.05, 0.2, 0.1};
  fit.rot = {0.1, -0.2, 0.3}, fit.trans = {0.2, 0.1, -0.3};
  auto point_value = [&] {
    fit.value = 0;
    fit.EvaluatePoint(r, p, false);
    return fit.value;
  };
  fit.value = 0;
  fit.EvaluatePoint(r, p, true);
  const auto rot_grad = fit.rot_grad, trans_grad = fit.trans_grad;
  for (int k = 0; k < 3; ++k) {
    for (auto [var, grad] : {std::pair{&fit.rot[k], rot_grad[k]}, std::pair{&fit.trans[k], trans_grad[k]}}) {
      const double saved = *var;
      *var = saved + 1e-6;
      const double up = point_value();
      *var = saved - 1e-6;
      const double down = point_value();
      *var = saved;
      EXPECT_NEAR(grad, (up - down) / 2e-6, 1e-7) << k;
    }
  }
  superimpose empty(m, 0, 1);
  empty.GetValue();
  EXPECT_TRUE(std::isnan(empty.GetRMS()));
}

// An engine whose potential is that of fixed point charges at the atoms.
class PointCharges : public engine {
 public:
  PointCharges(setup& s, std::vector<double> q) : engine(s, 0), charges(std::move(q)) {}
  void Compute(int, bool) override {}
  bool SetTorsionConstraint(atom*, atom*, atom*, atom*, double, double, bool) override { return false; }
  float GetVDWSurf(const float*, float*) override { return 0; }
  float GetESP(const float* p, float*) override {
    double v = 0;
    for (std::size_t i = 0; i < charges.size(); ++i) {
      const double* x = &crd[3 * i];
      v += 139.031737488 * charges[i] / std::sqrt((p[0] - x[0]) * (p[0] - x[0]) + (p[1] - x[1]) * (p[1] - x[1]) +
                                                   (p[2] - x[2]) * (p[2] - x[2]));
    }
    return static_cast<float>(v);
  }
  std::vector<double> charges;
};

// A double well along x, E = 100 (x^2 - 1)^2 + 100 (y^2 + z^2): a maximum in x at 0, minima at x = +-1.
class DoubleWell : public engine {
 public:
  explicit DoubleWell(setup& s) : engine(s, 0) {}
  void Compute(int level, bool) override {
    const double x = crd[0], y = crd[1], z = crd[2];
    energy = 100 * ((x * x - 1) * (x * x - 1) + y * y + z * z);
    if (level > 0) gradient = {400 * x * (x * x - 1), 200 * y, 200 * z};
  }
  bool SetTorsionConstraint(atom*, atom*, atom*, atom*, double, double, bool) override { return false; }
  float GetVDWSurf(const float*, float*) override { return 0; }
  float GetESP(const float*, float*) override { return 0; }
};

// Minimising the squared gradient finds the stationary point nearest the start, here the barrier top that an energy
// minimiser would leave.
TEST(StationaryStateSearch, FindsTheBarrierTop) {
  model m;
  Add(m, 6, 0.2, 0.1, -0.05);
  setup& s = m.GetCurrentSetup();
  m.UpdateIndex();
  s.UpdateSetupInfo();
  DoubleWell well(s);
  CopyCRD(m, well, 0);
  stationary_state_search search(well, 10, 1e-3, 1.0);
  ASSERT_EQ(search.variables.size(), 3u);
  for (int i = 0; i < 200; ++i) search.TakeCGStep(CG_GRADIENT_SECANT);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(well.crd[k], 0.0, 1e-3) << k;
  EXPECT_LT(search.GetValue(), 1e-6);
}

TEST(ChargeFit, RecoversThePointCharges) {
  model m;
  Add(m, 8, 0, 0, 0);
  Add(m, 1, 0.0957, 0, 0);
  Add(m, 1, -0.024, 0.0927, 0);
  Add(m, 6, 0.05, -0.2, 0.1);
  const std::vector<double> q = {-0.82, 0.41, 0.43, 0.11};
  setup& s = m.GetCurrentSetup();
  m.UpdateIndex();
  s.UpdateSetupInfo();
  s.current_engine = std::make_unique<PointCharges>(s, q);
  pop_ana_electrostatic fit(s);
  std::ostringstream log;
  fit.DoPopAna(log);
  EXPECT_NE(log.str().find("data points for atom 3."), std::string::npos);
  for (std::size_t i = 0; i < q.size(); ++i) EXPECT_NEAR(m.atom_list[i]->charge, q[i], 1e-3) << i;
}

// The fit's gradient at charges away from the answer: each analytic value equals a central difference (exact for
// the quadratic sum, up to rounding), and the check's own forward differences come near it.
TEST(ChargeFit, GradientCheckAgreesWithDifferences) {
  model m;
  Add(m, 8, 0, 0, 0);
  Add(m, 1, 0.0957, 0, 0);
  Add(m, 1, -0.024, 0.0927, 0);
  setup& s = m.GetCurrentSetup();
  m.UpdateIndex();
  s.UpdateSetupInfo();
  s.current_engine = std::make_unique<PointCharges>(s, std::vector<double>{-0.8, 0.4, 0.4});
  pop_ana_electrostatic fit(s);
  std::ostringstream ignored;
  fit.DoPopAna(ignored);  // leaves the sampled points
  fit.charges = {-0.5, 0.1, 0.3};
  std::ostringstream log;
  const auto checks = fit.CheckGradient(log);
  ASSERT_EQ(checks.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const double kept = fit.charges[i], h = 1e-3;
    fit.charges[i] = kept + h;
    const double up = fit.GetValue();
    fit.charges[i] = kept - h;
    const double down = fit.GetValue();
    fit.charges[i] = kept;
    const double central = (up - down) / (2 * h);
    EXPECT_NEAR(checks[i].analytic, central, 1e-3 * std::fabs(central)) << i;
    EXPECT_NEAR(checks[i].numeric, central, 0.02 * std::fabs(central)) << i;
    EXPECT_GT(std::fabs(central), 1.0) << "a charge away from the answer has a gradient";
  }
  EXPECT_EQ(log.str().rfind("var 0 : a = ", 0), 0u);
  EXPECT_NE(log.str().find("\nvar 2 : a = "), std::string::npos);
}

TEST(ChargeFit, IsolatedCarbonSamplesFourShellsOf120) {
  model m;
  Add(m, 6, 0, 0, 0);
  setup& s = m.GetCurrentSetup();
  m.UpdateIndex();
  s.UpdateSetupInfo();
  s.current_engine = std::make_unique<PointCharges>(s, std::vector<double>{0.3});
  pop_ana_electrostatic fit(s);
  std::ostringstream log;
  fit.DoPopAna(log);
  EXPECT_EQ(fit.data.size(), 480u);
}

}  // namespace
}  // namespace osprey::mm
