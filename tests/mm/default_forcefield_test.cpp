#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <sstream>

#include "mm/forcefield/default_engine.h"
#include "mm/forcefield/residue_typing.h"
#include "mm/forcefield/tripos52_engine.h"
#include "mm/run/minimiser.h"
#include "mm/run/dynamics.h"

namespace osprey::mm {
namespace {

constexpr double kPi = std::numbers::pi;

atom& Add(model& m, int z, double x, double y = 0, double w = 0) {
  return m.AddAtom(atom(element(z), Position{float(x), float(y), float(w)}));
}
void Bond(model& m, atom& a, atom& b, int order = 1) { m.AddBond(bond(&a, &b, bondtype(order))); }

struct Recording : model {
  std::vector<std::string> warnings;
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
};

// Engines by their place in the all-MM setup's list: 1 sphere, 2 periodic, 3 parameter fitting.
engine& Engine(model& m, int index) {
  m.GetCurrentSetup().current_engine_index = index;
  m.GetCurrentSetup().CreateEngine();
  engine* e = m.GetCurrentSetup().GetCurrentEngine();
  if (!e) throw Error("no engine");
  CopyCRD(m, *e, 0);
  return *e;
}

// Methane, its hydrogens tetrahedral about the carbon, distorted by `twist`.
void Methane(model& m, double x, double y, double z, double twist = 0) {
  atom& c = Add(m, 6, x, y, z);
  const double s = 0.109 / std::sqrt(3.0);
  const double v[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  for (int i = 0; i < 4; ++i)
    Bond(m, c, Add(m, 1, x + s * v[i][0] + twist * i, y + s * v[i][1], z + s * v[i][2] - twist));
}

// Butane in a staggered chain, H on every carbon, bent and twisted from its ideal shape.
void Butane(model& m, double phi) {
  std::vector<atom*> c;
  const double pos[4][3] = {{0, 0, 0}, {0.153, 0, 0}, {0.204, 0.144, 0}, {0.357, 0.144, 0}};
  for (auto& p : pos) c.push_back(&Add(m, 6, p[0], p[1], p[2]));
  // Turn the last carbon about the C2-C3 axis by phi from anti.
  const double axis[3] = {0.051 / 0.1528, 0.144 / 0.1528, 0};
  double r[3] = {0.153, 0, 0};
  const double d = r[0] * axis[0] + r[1] * axis[1];
  double perp[3] = {r[0] - d * axis[0], r[1] - d * axis[1], 0};
  const double cr[3] = {axis[1] * perp[2] - axis[2] * perp[1], axis[2] * perp[0] - axis[0] * perp[2],
                        axis[0] * perp[1] - axis[1] * perp[0]};
  const double turn = kPi + phi;  // from the eclipsed position
  c[3]->SetCRD(0, float(0.204 + d * axis[0] + perp[0] * std::cos(turn) + cr[0] * std::sin(turn)),
               float(0.144 + d * axis[1] + perp[1] * std::cos(turn) + cr[1] * std::sin(turn)),
               float(perp[2] * std::cos(turn) + cr[2] * std::sin(turn)));
  for (int i = 0; i < 3; ++i) Bond(m, *c[i], *c[i + 1]);
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    const int hs = (i == 0 || i == 3) ? 3 : 2;
    const float* p = c[i]->GetCRD(0);
    for (int k = 0; k < hs; ++k, ++n)
      Bond(m, *c[i], Add(m, 1, p[0] + 0.06 * std::cos(n * 2.3), p[1] + 0.06 * std::sin(n * 2.3), p[2] + (k % 2 ? 0.08 : -0.08)));
  }
}

// Benzene with conjugated ring bonds, puckered so that its out-of-plane terms are strained.
void Benzene(model& m, double pucker, double lift = 0.03) {
  std::vector<atom*> c;
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3;
    c.push_back(&Add(m, 6, 0.14 * std::cos(a), 0.14 * std::sin(a), i % 2 ? pucker : -pucker));
  }
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3 + 0.05;
    Bond(m, *c[i], *c[(i + 1) % 6], kConjugated);
    Bond(m, *c[i], Add(m, 1, 0.245 * std::cos(a), 0.245 * std::sin(a), lift * i));
  }
}

void ExpectGradient(engine& e, const std::string& label, double tolerance = 1e-6) {
  e.Compute(1, false);
  const std::vector<double> analytic = e.gradient;
  for (std::size_t i = 0; i < e.crd.size(); ++i) {
    const double saved = e.crd[i], h = 3e-6;  // between round-off and truncation for energies of 1e3
    e.crd[i] = saved + h;
    e.Compute(0, false);
    const double up = e.energy;
    e.crd[i] = saved - h;
    e.Compute(0, false);
    e.crd[i] = saved;
    const double numeric = (up - e.energy) / (2 * h);
    EXPECT_NEAR(analytic[i], numeric, tolerance * std::max(1.0, std::fabs(numeric))) << label << " coordinate " << i;
  }
}

TEST(DefaultEngines, CentralDifferencesAgree) {
  struct Case {
    const char* label;
    int engine;
    std::function<void(model&)> make;
  };
  const std::vector<Case> cases = {
      {"sphere, benzene with its out-of-plane terms and a wall", 1,
       [](model& m) {
         Benzene(m, 0.02);
         m.use_boundary_potential = true;
         m.boundary_potential_radius1 = 0.2;
       }},
      {"sphere, twisted butane", 1, [](model& m) { Butane(m, 1.0); }},
      {"periodic, methanes across the faces of a small box", 2,
       [](model& m) {
         m.periodic_box_HALFdim = {0.9, 0.9, 0.9};
         Methane(m, 0.85, 0.1, 0.0, 0.004);
         Methane(m, -0.75, 0.2, 0.1, 0.002);
         Methane(m, 0.1, 0.8, -0.8, 0.003);
         Methane(m, 0.2, -0.2, 0.3);
       }},
      {"parameter fitting, butane", 3, [](model& m) { Butane(m, 0.7); }},
  };
  for (const Case& c : cases) {
    model m;
    c.make(m);
    engine& e = Engine(m, c.engine);
    ExpectGradient(e, c.label);
  }
}

TEST(DefaultEngines, TorsionConstraintAndMissingRows) {
  Recording m;
  Benzene(m, 0.0, 0.0);
  auto& e = dynamic_cast<eng1_mm_default_bp&>(Engine(m, 1));
  // Six centres with three bonds each, three terms a centre; the aromatic torsion rows are not in the tables.
  EXPECT_EQ(e.oop.size(), 18u);
  ASSERT_EQ(m.warnings.size(), 1u);
  EXPECT_NE(m.warnings[0].find("No torsion row for 0x0100-0x0601-0x0601-0x0100"), std::string::npos) << m.warnings[0];
  e.Compute(0, false);
  EXPECT_NEAR(e.energy_bt4, 0.0, 1e-9);  // flat
  // Puckered: a flat ring's torsions sit where acos has no derivative and differences measure its rounding.
  for (std::size_t i = 0; i < 12; ++i) e.crd[3 * i + 2] += 0.01 * ((i * 7) % 5) - 0.02;
  auto& a = m.atom_list;
  // H0-C0-C1-H1 with the whole bond: every torsion about C0-C1 keeps its offset.
  ASSERT_TRUE(e.SetTorsionConstraint(a[6].get(), a[0].get(), a[1].get(), a[7].get(), 0.5, 40.0, true));
  ExpectGradient(e, "constrained benzene");
  EXPECT_FALSE(e.SetTorsionConstraint(a[6].get(), a[0].get(), a[3].get(), a[9].get(), 0.5, 40.0, false));
}

// With residue parameters the planar centres keep their out-of-plane terms, at zero, and no row is asked for.
TEST(DefaultEngines, ResidueParametersLeaveOutOfPlaneTermsAtZero) {
  Recording m;
  Benzene(m, 0.02);
  dynamic_cast<setup1_mm&>(m.GetCurrentSetup()).use_residue_parameters = true;
  auto& e = dynamic_cast<eng1_mm_default_bp&>(Engine(m, 1));
  ASSERT_EQ(e.oop.size(), 18u);
  for (const OutOfPlaneTerm& t : e.oop) EXPECT_EQ(t.k, 0.0);
  e.Compute(0, false);
  EXPECT_EQ(e.energy_bt4, 0.0);
  EXPECT_TRUE(e.missing.out_of_plane.empty());
}

// Ethane, twisted from staggered so that no torsion sits where acos loses its digits, with every bonded term counted and summed by hand on the fitting engine,
// whose empty tables give fixed constants: bonds 0.14 nm and 60000, angles 2.1 rad and 250, torsions 0.
void Ethane(model& m) {
  atom& c0 = Add(m, 6, 0);
  atom& c1 = Add(m, 6, 0.153);
  for (int i = 0; i < 3; ++i) {
    const double a = 2 * kPi * i / 3, b = a + kPi / 3 + 0.1 + 0.1 * i;  // no torsion at exactly 180 degrees
    Bond(m, c0, Add(m, 1, -0.036, 0.103 * std::cos(a), 0.103 * std::sin(a)));
    Bond(m, c1, Add(m, 1, 0.189, 0.103 * std::cos(b), 0.103 * std::sin(b)));
  }
  Bond(m, c0, c1);
}

double Wrapped(double angle) { return std::remainder(angle, 2 * kPi); }

TEST(BondedTerms, HandSumsAndTorsionConstraints) {
  Recording m;
  Ethane(m);
  auto& e = dynamic_cast<eng1_mm_prmfit&>(Engine(m, 3));
  ASSERT_EQ(e.bonded.bonds.size(), 7u);
  EXPECT_EQ(e.bonded.angles.size(), 12u);  // 4 (4 - 1) / 2 at each carbon, none at a hydrogen
  ASSERT_EQ(e.bonded.torsions.size(), 9u);
  EXPECT_TRUE(e.oop.empty());
  auto x = [&](int local) { return &e.crd[3 * static_cast<std::size_t>(e.l2g[local])]; };
  auto sub = [](const double* a, const double* b) { return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto torsion = [&](const TorsionTerm& t) {
    return TorsionAngle(sub(x(t.atoms[0]), x(t.atoms[1])), sub(x(t.atoms[2]), x(t.atoms[1])), sub(x(t.atoms[3]), x(t.atoms[2])));
  };
  auto angle = [&](const AngleTerm& t) {
    const auto u = sub(x(t.atoms[0]), x(t.atoms[1])), v = sub(x(t.atoms[2]), x(t.atoms[1]));
    return std::acos((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) /
                     std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
  };
  double bonds = 0, angles = 0;
  for (const BondTerm& t : e.bonded.bonds) {
    const auto d = sub(x(t.atoms[0]), x(t.atoms[1]));
    bonds += 60000.0 * std::pow(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - 0.14, 2);
  }
  for (const AngleTerm& t : e.bonded.angles) angles += 250.0 * std::pow(angle(t) - 2.1, 2);
  e.Compute(0, false);
  EXPECT_NEAR(e.energy_bt1, bonds, 1e-9 * bonds);
  EXPECT_NEAR(e.energy_bt2, angles, 1e-9 * angles);
  EXPECT_EQ(e.energy_bt3, 0.0);
  ExpectGradient(e, "free ethane");

  // The whole bond: all nine torsions about C-C move by the same step, the named one to exactly its target.
  auto& a = m.atom_list;
  const double target = 3.0, k = 40.0;
  const int named = FindTorsionTerm(e, e.bonded, a[2].get(), a[0].get(), a[1].get(), a[3].get());
  ASSERT_GE(named, 0);
  EXPECT_EQ(FindTorsionTerm(e, e.bonded, a[3].get(), a[1].get(), a[0].get(), a[2].get()), named);  // reversed
  const double step = Wrapped(target - torsion(e.bonded.torsions[named]));
  ASSERT_TRUE(e.SetTorsionConstraint(a[2].get(), a[0].get(), a[1].get(), a[3].get(), target + 4 * kPi, k, true));
  double expected = 0;
  for (std::size_t n = 0; n < 9; ++n) {
    const TorsionTerm& t = e.bonded.torsions[n];
    ASSERT_TRUE(t.constrained) << n;
    EXPECT_EQ(t.k_c, k);
    EXPECT_NEAR(Wrapped(t.target - torsion(t)), step, 1e-9) << n;
    expected += k * std::pow(step, 4);
  }
  EXPECT_EQ(e.bonded.torsions[named].target, target);
  e.Compute(0, false);
  EXPECT_NEAR(e.energy_bt3, expected, 1e-9 * expected);
  ExpectGradient(e, "constrained ethane");
  EXPECT_FALSE(e.SetTorsionConstraint(a[2].get(), a[0].get(), a[3].get(), a[1].get(), 0.0, k, false));

  // One term at its target contributes nothing; 350 degrees off counts as 10 the other way.
  for (TorsionTerm& t : e.bonded.torsions) t.k_c = 0;
  TorsionTerm& one = e.bonded.torsions[named];
  one.k_c = k;
  one.target = torsion(one);
  e.Compute(0, false);
  EXPECT_NEAR(e.energy_bt3, 0.0, 1e-12);
  one.target = torsion(one) - 350 * kPi / 180;
  e.Compute(0, false);
  EXPECT_NEAR(e.energy_bt3, k * std::pow(10 * kPi / 180, 4), 1e-9);

  // A three-membered ring: about each ring bond the torsion X-A-B-X through the third atom.
  Recording ring;
  atom& r0 = Add(ring, 6, 0);
  atom& r1 = Add(ring, 6, 0.15);
  atom& r2 = Add(ring, 6, 0.075, 0.13);
  Bond(ring, r0, r1), Bond(ring, r1, r2), Bond(ring, r2, r0);
  auto& three = dynamic_cast<eng1_mm_prmfit&>(Engine(ring, 3));
  ASSERT_EQ(three.bonded.torsions.size(), 3u);
  for (const TorsionTerm& t : three.bonded.torsions) EXPECT_EQ(t.atoms[0], t.atoms[3]);

  // 1-butyne HC#C-CH2-CH3: no torsion turns about a bond of a linear (sp) carbon, but one may end on it. Only the
  // nine about CH2-CH3 are built, three of them from the sp carbon.
  Recording butyne;
  atom& h = Add(butyne, 1, -0.106);
  atom& c1 = Add(butyne, 6, 0);
  atom& c2 = Add(butyne, 6, 0.12);
  atom& c3 = Add(butyne, 6, 0.266);
  atom& c4 = Add(butyne, 6, 0.32, 0.14);
  Bond(butyne, h, c1), Bond(butyne, c1, c2, 3), Bond(butyne, c2, c3), Bond(butyne, c3, c4);
  for (double y : {-0.09, 0.09}) Bond(butyne, c3, Add(butyne, 1, 0.3, -0.05, y));
  for (int i = 0; i < 3; ++i) Bond(butyne, c4, Add(butyne, 1, 0.43, 0.14, 0.03 * i));
  auto& sp = dynamic_cast<eng1_mm_default_bp&>(Engine(butyne, 1));
  EXPECT_EQ(c1.atmtp, 0x0608);
  EXPECT_EQ(c2.atmtp, 0x0608);
  ASSERT_EQ(sp.bonded.torsions.size(), 9u);
  int from_sp = 0;
  for (const TorsionTerm& t : sp.bonded.torsions) {
    const std::set<int> centre = {t.atoms[1], t.atoms[2]};
    EXPECT_EQ(centre, (std::set<int>{c3.setup_index, c4.setup_index}));
    from_sp += t.atoms[0] == c2.setup_index || t.atoms[3] == c2.setup_index;
  }
  EXPECT_EQ(from_sp, 3);
}

// A bare four-carbon chain A-B-C-D with A at (1, 0, 0), B at the origin, C at (0, 0, 1) (x 0.15 nm): the torsion's
// sign and its cos 3 phi term, and the linear form of an angle above 165 degrees.
TEST(BondedTerms, TorsionSignsSeriesAndTheLinearAngle) {
  struct Case {
    double dx, dy;  // D at (dx, dy, 1) x 0.15 nm
    double phi;     // degrees
  };
  const Case cases[] = {{0, 1, 90}, {0, -1, -90}, {1, 0, 0}, {std::cos(kPi / 3), std::sin(kPi / 3), 60}};
  for (const Case& c : cases) {
    Recording m;
    atom& a = Add(m, 6, 0.15);
    atom& b = Add(m, 6, 0);
    atom& cc = Add(m, 6, 0, 0, 0.15);
    atom& d = Add(m, 6, 0.15 * c.dx, 0.15 * c.dy, 0.15);
    Bond(m, a, b), Bond(m, b, cc), Bond(m, cc, d);
    auto& e = dynamic_cast<eng1_mm_prmfit&>(Engine(m, 3));
    ASSERT_EQ(e.bonded.torsions.size(), 1u);
    TorsionTerm& t = e.bonded.torsions[0];
    const auto at = [&](const atom& p) { return p.GetCRD(0); };
    const auto v = [&](const atom& p, const atom& q) {
      return std::array<double, 3>{at(p)[0] - at(q)[0], at(p)[1] - at(q)[1], at(p)[2] - at(q)[2]};
    };
    EXPECT_NEAR(TorsionAngle(v(a, b), v(cc, b), v(d, cc)) * 180 / kPi, c.phi, 1e-4);
    t.cos_n = {0, 0, 1, 0};
    e.Compute(0, false);
    EXPECT_NEAR(e.energy_bt3, std::cos(3 * c.phi * kPi / 180), 1e-5) << c.phi;
    // A constraint towards +90 degrees: k (phi - 90)^4, the -90 torsion half a turn away.
    ASSERT_TRUE(e.SetTorsionConstraint(&a, &b, &cc, &d, kPi / 2, 1.0, false));
    e.Compute(0, false);
    EXPECT_NEAR(e.energy_bt3, std::pow((c.phi - 90) * kPi / 180, 4), 1e-5) << c.phi;
    // The right angle at B in the linear form k (1 + cos theta).
    for (AngleTerm& angle : e.bonded.angles) angle.theta0 = 3.0, angle.k = 7.0;
    e.Compute(0, false);
    EXPECT_NEAR(e.energy_bt2, 2 * 7.0, 1e-4) << c.phi;  // two right angles, k (1 + 0) each
  }
}

// A chain A-B-C-D bent at B and C to the same angle, D turned by 60 degrees about B-C: its torsion keeps the value of
// the series however close to straight the angles come, and only an exactly straight one counts at phi = 0.
TEST(BondedTerms, NearlyStraightAnglesKeepTheirTorsion) {
  const auto chain = [](model& m, double bend_degrees, double phi_degrees) {
    const double off = (180 - bend_degrees) * kPi / 180, phi = phi_degrees * kPi / 180, r = 0.15;
    std::array<atom*, 4> c = {&Add(m, 6, r * std::sin(off), 0, -r * std::cos(off)), &Add(m, 6, 0),
                              &Add(m, 6, 0, 0, r),
                              &Add(m, 6, r * std::sin(off) * std::cos(phi), r * std::sin(off) * std::sin(phi),
                                   r + r * std::cos(off))};
    for (int i = 0; i < 3; ++i) Bond(m, *c[i], *c[i + 1]);
  };
  // The dihedral by the atan2 of the two plane normals, from the engine's coordinates.
  const auto dihedral = [](const engine& e, const std::array<int, 4>& g) {
    std::array<std::array<double, 3>, 4> p;
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) p[i][k] = e.crd[3 * g[i] + k];
    const auto sub = [](auto a, auto b) { return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    const auto cross = [](auto a, auto b) {
      return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const auto dot = [](auto a, auto b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const auto b1 = sub(p[1], p[0]), b2 = sub(p[2], p[1]), b3 = sub(p[3], p[2]);
    const auto n1 = cross(b1, b2), n2 = cross(b2, b3);
    const double length = std::sqrt(dot(b2, b2));
    return std::atan2(dot(cross(n1, n2), b2) / length, dot(n1, n2));
  };
  // 174.0 and 174.5 lie on either side of the point where the two sin^2 multiply to 1e-4.
  for (const double bend : {150.0, 174.0, 174.5, 179.5, 179.9}) {
    Recording m;
    chain(m, bend, 60);
    auto& e = dynamic_cast<eng1_mm_prmfit&>(Engine(m, 3));
    ASSERT_EQ(e.bonded.torsions.size(), 1u);
    TorsionTerm& t = e.bonded.torsions[0];
    t.cos_n = {0.5, 0, 1, 0};
    const std::array<int, 4> g = {e.l2g[t.atoms[0]], e.l2g[t.atoms[1]], e.l2g[t.atoms[2]], e.l2g[t.atoms[3]]};
    const double phi = dihedral(e, g);
    EXPECT_NEAR(std::fabs(phi) * 180 / kPi, 60, 0.1) << bend;
    e.Compute(0, false);
    EXPECT_NEAR(e.energy_bt3, 0.5 * std::cos(phi) + std::cos(3 * phi), 1e-4) << bend;
    if (bend < 179) {
      for (AngleTerm& angle : e.bonded.angles) angle.k = 0;  // the torsion's gradient alone
      for (BondTerm& b : e.bonded.bonds) b.k = 0;
      ExpectGradient(e, "bent chain", 1e-5);  // the curvature grows as 1 / sin^2 towards straight
    }
  }
  // Exactly straight at B: no direction to turn from, so phi = 0 and no force, never a number that is not finite.
  Recording m;
  chain(m, 180, 60);
  auto& e = dynamic_cast<eng1_mm_prmfit&>(Engine(m, 3));
  ASSERT_EQ(e.bonded.torsions.size(), 1u);
  e.bonded.torsions[0].cos_n = {0.5, 0, 1, 0};
  e.Compute(1, false);
  EXPECT_DOUBLE_EQ(e.energy_bt3, 1.5);
  for (double g : e.gradient) EXPECT_TRUE(std::isfinite(g));

  // The torsion of three vectors names its two degenerate cases, no axis and an arm along the axis, and gives 0.
  std::vector<std::string> said;
  MessageHandler listen([&](const std::string& text) { said.push_back(text); });
  EXPECT_EQ(TorsionAngle({1, 0, 0}, {0, 0, 0}, {0, 1, 0}), 0.0);
  EXPECT_EQ(TorsionAngle({0, 0, 2}, {0, 0, 1}, {0, 1, 0}), 0.0);
  EXPECT_EQ(said, (std::vector<std::string>{"problems: zero division in v3d<TYPE1>::tor !!!",
                                            "problems: zero division in v3d<TYPE1>::ang !!!"}));
}

// A molecule moved by one box edge, in pieces across the faces, has the same energy and the same forces.
TEST(DefaultEngines, PeriodicImagesAndSwitch) {
  model m;
  m.periodic_box_HALFdim = {1.5, 1.5, 1.5};
  Methane(m, 1.0, 0.0, 0.0, 0.003);
  Methane(m, -0.9, 0.3, 0.1);
  Methane(m, 0.2, 1.2, -1.0, 0.002);
  auto& e = dynamic_cast<eng1_mm_default_mim&>(Engine(m, 2));
  EXPECT_DOUBLE_EQ(std::sqrt(e.box.switch_off_sq), 1.3);
  e.Compute(1, false);
  const double before = e.energy;
  const std::vector<double> forces = e.gradient;
  for (int i = 0; i < 5; ++i) e.crd[3 * i] -= 3.0;            // the first methane, one edge to the left
  for (int i = 5; i < 10; ++i) e.crd[3 * i + 2] += 6.0;      // the second two edges up
  e.update_flag = true;
  e.Compute(1, false);
  EXPECT_NEAR(e.energy, before, 1e-9 * std::fabs(before));
  for (std::size_t i = 0; i < forces.size(); ++i) EXPECT_NEAR(e.gradient[i], forces[i], 1e-7);

  // An ion pair across the switching start and the cut-off: energy and force are continuous.
  model ions;
  ions.periodic_box_HALFdim = {1.5, 1.5, 1.5};
  Add(ions, 11, 0);
  Add(ions, 17, 0.5);
  auto& pair = dynamic_cast<eng1_mm_default_mim&>(Engine(ions, 2));
  auto at = [&](double r) {
    pair.crd[3] = r;
    pair.update_flag = true;
    pair.Compute(1, false);
    return std::pair{pair.energy, pair.gradient[3]};
  };
  EXPECT_DOUBLE_EQ(ions.atom_list[0]->charge, 1.0);
  for (double limit : {1.1, 1.3}) {
    const auto [e1, g1] = at(limit - 1e-7);
    const auto [e2, g2] = at(limit + 1e-7);
    EXPECT_NEAR(e2 - e1, 1e-7 * (g1 + g2), 1e-9) << limit;  // no step beyond the slope
    EXPECT_NEAR(g1, g2, 1e-3) << limit;
  }
  EXPECT_EQ(at(1.3 + 1e-7).first, 0.0);
  EXPECT_NEAR(at(1.3 - 1e-4).first, 0.0, 1e-5);
  // Coulomb alone at 1 nm: -138.935 (1 - 1/1.3^3)^2 plus the switched Lennard-Jones tail.
  EXPECT_LT(at(1.0).first, -138.9354518 * std::pow(1 - 1 / (1.3 * 1.3 * 1.3), 2) * 0.999);
}

// A barostat scales the box during a run: the engine then folds and cuts off as one made for the new box, for the
// default and the Tripos periodic engines alike.
TEST(DefaultEngines, FoldingFollowsAScaledBox) {
  auto methanes = [](model& m) {
    m.periodic_box_HALFdim = {1.5, 1.5, 1.5};
    Methane(m, 1.0, 0.0, 0.0, 0.003);
    Methane(m, -0.9, 0.3, 0.1);
    Methane(m, 0.2, 1.2, -1.0, 0.002);
    Methane(m, 0.6, -0.7, 0.9);
  };
  auto fresh_engine = [](model& m, bool tripos) -> std::unique_ptr<engine> {
    m.SortGroups(false);
    m.GetCurrentSetup().UpdateSetupInfo();
    std::unique_ptr<engine> e;
    if (tripos) e = std::make_unique<eng1_mm_tripos52_mim>(m.GetCurrentSetup(), 1);
    else e = std::make_unique<eng1_mm_default_mim>(m.GetCurrentSetup(), 1);
    CopyCRD(m, *e, 0);
    return e;
  };
  for (bool tripos : {false, true}) {
    model m;
    methanes(m);
    const std::unique_ptr<engine> engine_ = fresh_engine(m, tripos);
    engine& moved = *engine_;
    moved.Compute(1, false);  // the pair list of the first box
    auto* box = dynamic_cast<engine_pbc*>(&moved);
    ASSERT_NE(box, nullptr);
    const double mu = 0.7;
    moved.ScaleCRD(mu, mu, mu);
    for (double& h : box->box_HALFdim) h *= mu;
    moved.Compute(1, false);
    const double energy = moved.energy;
    const std::vector<double> gradient = moved.gradient, crd = moved.crd;

    model scaled;
    methanes(scaled);
    scaled.periodic_box_HALFdim = box->box_HALFdim;
    const std::unique_ptr<engine> reference_ = fresh_engine(scaled, tripos);
    engine& reference = *reference_;
    reference.crd = crd;
    reference.Compute(1, false);
    EXPECT_NEAR(energy, reference.energy, 1e-9 * std::fabs(reference.energy)) << tripos;
    for (std::size_t i = 0; i < gradient.size(); ++i) EXPECT_NEAR(gradient[i], reference.gradient[i], 1e-7) << i;
  }
}

// A methane that has drifted two box edges away between two checks of the locations keeps its partners: the pair
// list and the evaluation both take the nearest image, for the default and the Tripos periodic engines alike.
TEST(DefaultEngines, PairListsTakeTheNearestImageFarOutside) {
  for (bool tripos : {false, true}) {
    model m;
    m.periodic_box_HALFdim = {1.5, 1.5, 1.5};
    Methane(m, 1.0, 0.0, 0.0, 0.003);
    Methane(m, -0.9, 0.3, 0.1);
    Methane(m, 0.2, 1.2, -1.0, 0.002);
    m.SortGroups(false);
    m.GetCurrentSetup().UpdateSetupInfo();
    std::unique_ptr<engine> e;
    if (tripos)
      e = std::make_unique<eng1_mm_tripos52_mim>(m.GetCurrentSetup(), 1);
    else
      e = std::make_unique<eng1_mm_default_mim>(m.GetCurrentSetup(), 1);
    CopyCRD(m, *e, 0);
    e->Compute(1, false);
    const double before = e->energy;
    const std::vector<double> forces = e->gradient;
    for (int i = 5; i < 10; ++i) e->crd[3 * i + 2] += 6.0;  // the second methane, two edges up
    e->update_flag = true;
    e->Compute(1, false);
    EXPECT_NEAR(e->energy, before, 1e-9 * std::fabs(before)) << tripos;
    for (std::size_t i = 0; i < forces.size(); ++i) EXPECT_NEAR(e->gradient[i], forces[i], 1e-7) << tripos << " " << i;
  }
}

// A smallest half edge of 0.75 nm puts the cut-off (0.55 nm) below the switching start (0.6 nm): Lennard-Jones is
// whole up to 0.6 nm and nothing beyond it, Coulomb ends at 0.55 nm.
TEST(DefaultEngines, CutOffBelowTheSwitchingStart) {
  model ions;
  ions.periodic_box_HALFdim = {0.75, 0.75, 0.75};
  Add(ions, 11, 0);
  Add(ions, 17, 0.57);
  auto& e = dynamic_cast<eng1_mm_default_mim&>(Engine(ions, 2));
  auto at = [&](double r) {
    e.crd[3] = r;
    e.update_flag = true;
    e.Compute(1, false);
    return std::pair{e.energy_nbt1a, e.energy_nbt1b};
  };
  const auto [vdw, coulomb] = at(0.57);
  ASSERT_EQ(e.pairs.size(), 1u);
  const double A = e.pairs[0].A, B = e.pairs[0].B;
  EXPECT_NEAR(vdw, std::pow(A / 0.57, 12) - std::pow(B / 0.57, 6), 1e-12);
  EXPECT_LT(vdw, 0.0);
  EXPECT_EQ(coulomb, 0.0);
  EXPECT_NEAR(at(0.59).first, std::pow(A / 0.59, 12) - std::pow(B / 0.59, 6), 1e-12);
  EXPECT_EQ(at(0.61).first, 0.0);
  EXPECT_LT(at(0.54).second, 0.0);
}

// Uniform scaling of every distance by s, box included and cut-offs held: the virial's trace is -dE/d(ln s).
TEST(DefaultEngines, VirialIsTheScalingDerivative) {
  model m;
  m.periodic_box_HALFdim = {0.9, 0.9, 0.9};
  Methane(m, 0.8, 0.0, 0.0, 0.005);
  Methane(m, -0.6, 0.3, 0.1, 0.002);
  Methane(m, 0.1, 0.7, -0.8, 0.003);
  Methane(m, 0.0, -0.4, 0.4);
  auto& e = dynamic_cast<eng1_mm_default_mim&>(Engine(m, 2));
  e.Compute(1, true);
  const double trace = e.virial[0] + e.virial[1] + e.virial[2];
  const std::vector<double> crd = e.crd;
  const std::array<double, 3> half = e.box.half;
  auto energy_at = [&](double s) {
    for (std::size_t i = 0; i < crd.size(); ++i) e.crd[i] = crd[i] * s;
    for (int k = 0; k < 3; ++k) e.box.half[k] = half[k] * s;
    e.Compute(0, false);
    return e.energy;
  };
  const double h = 1e-6;
  const double derivative = (energy_at(1 + h) - energy_at(1 - h)) / (2 * h);
  EXPECT_NEAR(trace, -derivative, 1e-5 * std::max(1.0, std::fabs(derivative)));
  EXPECT_GT(std::fabs(trace), 1.0);
}

// The cell-built list and the pair loop against the rule written out plainly: every pair i < j whose minimum
// image (by rounding) lies within the smallest half edge, in list order, and the energy, gradient and virial of the
// switched and shifted terms computed by their formulas with a division where they have one.
TEST(DefaultEngines, BoxPairListAndLoopMatchThePlainRule) {
  model m;
  m.periodic_box_HALFdim = {1.0, 1.3, 2.6};
  std::mt19937 random(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 160; ++i) {
    const double x = u(random), y = u(random) * 1.3, z = u(random) * 2.6;
    Add(m, i % 2 ? 17 : 11, x + (i % 7 == 0 ? 4.0 : 0.0), y - (i % 11 == 0 ? 7.8 : 0.0), z);  // some far outside
  }
  Methane(m, 0.1, 0.2, 0.3, 0.004);  // with 1-2 and 1-3 exclusions
  auto& e = dynamic_cast<eng1_mm_default_mim&>(Engine(m, 2));
  e.Compute(1, true);
  const MinimumImage& box = e.box;
  const int n = static_cast<int>(e.l2g.size());
  auto image = [&](int i, int j, int k) {
    const double d = e.crd[3 * e.l2g[i] + k] - e.crd[3 * e.l2g[j] + k], h2 = 2 * box.half[k];
    return d - h2 * std::round(d / h2);
  };
  std::vector<std::pair<int, int>> expected;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const bool excluded = i >= 160 && j >= 160;  // methane: all its pairs are 1-2 or 1-3
      double r2 = 0;
      for (int k = 0; k < 3; ++k) r2 += image(i, j, k) * image(i, j, k);
      if (!excluded && r2 <= box.pair_cutoff_sq) expected.push_back({i, j});
    }
  ASSERT_EQ(e.pairs.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    ASSERT_EQ(std::pair(e.pairs[k].i, e.pairs[k].j), expected[k]) << k;

  const double sw2 = box.switch_on_sq, rc2 = box.switch_off_sq, rc = box.coulomb_cutoff;
  double vdw = 0, coulomb = 0;
  std::vector<double> gradient(e.crd.size(), 0.0);
  std::array<double, 3> virial{};
  for (const PairTerm& p : e.pairs) {
    double d[3], r2 = 0;
    for (int k = 0; k < 3; ++k) d[k] = image(p.i, p.j, k), r2 += d[k] * d[k];
    if (r2 > rc2) continue;
    const double r = std::sqrt(r2);
    const double V = std::pow(p.A / r, 12) - std::pow(p.B / r, 6);
    const double dV = 6 / (r * std::pow(r / p.B, 6)) - 12 / (r * std::pow(r / p.A, 12));
    double S = 1, dS = 0;
    if (r2 >= sw2) {
      const double w3 = std::pow(rc2 - sw2, 3);
      S = (rc2 - r2) * (rc2 - r2) * (rc2 + 2 * r2 - 3 * sw2) / w3;
      dS = 4 * r * (rc2 - r2) * (rc2 - r2) / w3 - 4 * r * (rc2 - r2) * (rc2 + 2 * r2 - 3 * sw2) / w3;
    }
    const double g = 1 - r * r * r / (rc * rc * rc);
    const double C = r > rc ? 0 : p.qq / r * g * g;
    const double dC = r > rc ? 0 : -p.qq / (r * r) * g * g - p.qq / r * 6 * r * r * g / (rc * rc * rc);
    vdw += S * V;
    coulomb += C;
    const double f = (S * dV + V * dS + dC) / r;
    for (int k = 0; k < 3; ++k) {
      gradient[3 * e.l2g[p.i] + k] += f * d[k];
      gradient[3 * e.l2g[p.j] + k] -= f * d[k];
      virial[k] -= d[k] * d[k] * f;
    }
  }
  EXPECT_GT(std::fabs(coulomb), 1.0);
  EXPECT_NEAR(e.energy_nbt1a, vdw, 1e-12 * std::max(1.0, std::fabs(vdw)));
  EXPECT_NEAR(e.energy_nbt1b, coulomb, 1e-12 * std::fabs(coulomb));
  // The methane's own bonded terms add to its atoms' gradient and to the virial: compare the ions alone.
  for (int i = 0; i < 160; ++i)
    for (int k = 0; k < 3; ++k) {
      const double want = gradient[3 * e.l2g[i] + k];
      EXPECT_NEAR(e.gradient[3 * e.l2g[i] + k], want, 1e-12 * std::max(1.0, std::fabs(want))) << i;
    }
  e.Compute(1, false);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(e.virial[k], 0.0);
}

double Distance(const atom& a, const atom& b) {
  const float* p = a.GetCRD(0);
  const float* q = b.GetCRD(0);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

TEST(DefaultEngines, EthaneOptimisesToAlkaneBonds) {
  Recording m;
  atom& c1 = Add(m, 6, 0, 0, 0);
  atom& c2 = Add(m, 6, 0.16, 0.01, 0);
  for (int i = 0; i < 3; ++i) {
    const double a = i * 2 * kPi / 3;
    Bond(m, c1, Add(m, 1, -0.04, 0.1 * std::cos(a), 0.1 * std::sin(a)));
    Bond(m, c2, Add(m, 1, 0.2, 0.1 * std::cos(a + 1), 0.1 * std::sin(a + 1)));
  }
  Bond(m, c1, c2);
  engine& e = Engine(m, 1);
  EXPECT_TRUE(m.warnings.empty()) << m.warnings[0];
  geomopt opt(e, 100, 0.025, 10.0);
  for (int i = 0; i < 400; ++i) opt.TakeCGStep(CG_GRADIENT_SECANT);
  CopyCRDToModel(e, m, 0);
  e.Compute(1, false);
  EXPECT_LT(e.GetGradientVectorLength(), 0.1);
  EXPECT_GT(Distance(c1, c2), 0.153);
  EXPECT_LT(Distance(c1, c2), 0.155);
  for (const connection& c : c1.cr_list)
    if (c.partner != &c2) {
      EXPECT_GT(Distance(c1, *c.partner), 0.108);
      EXPECT_LT(Distance(c1, *c.partner), 0.109);
    }
}

TEST(DefaultTables, TypesLookupsAndCharges) {
  const default_tables& t = default_tables::GetInstance();
  EXPECT_EQ(t.atomtypes.size(), 54u);
  for (const default_atomtype& row : t.atomtypes)  // an unknown symbol would match any element or bond
    EXPECT_TRUE(row.rule.warnings.empty()) << DefaultTypeName(row.id) << ": " << row.rule.warnings.front();
  // Ethanoate: carboxylate carbon and oxygens, methyl; water.
  model m;
  atom& c = Add(m, 6, 0);
  atom& o1 = Add(m, 8, 0.1);
  atom& o2 = Add(m, 8, 0.2);
  atom& ch3 = Add(m, 6, 0.3);
  Bond(m, c, o1, kConjugated), Bond(m, c, o2, kConjugated), Bond(m, c, ch3);
  for (int i = 0; i < 3; ++i) Bond(m, ch3, Add(m, 1, 0.4 + i));
  atom& ow = Add(m, 8, 5);
  Bond(m, ow, Add(m, 1, 5.1)), Bond(m, ow, Add(m, 1, 5.2));
  m.UpdateIndex();
  m.GetCurrentSetup().UpdateSetupInfo();
  EXPECT_EQ(t.GetAtomType(m.GetCurrentSetup()), 0);
  EXPECT_EQ(c.atmtp, 0x060b);
  EXPECT_DOUBLE_EQ(c.charge, -1.0);
  EXPECT_EQ(o1.atmtp, 0x0803);
  EXPECT_EQ(ch3.atmtp, 0x0600);
  EXPECT_EQ(ow.atmtp, 0x0806);
  EXPECT_EQ(m.atom_list.back()->atmtp, 0x0105);
  // Three C-H bonds move 0.0627 each to the hydrogens; the other five bonds have no row.
  EXPECT_EQ(t.SetBondCharges(m.GetCurrentSetup()), 5);
  EXPECT_NEAR(ch3.charge, -3 * 0.06267098, 1e-12);
  EXPECT_NEAR(m.atom_list[4]->charge, 0.06267098, 1e-12);

  const BondRow ch = t.Query_bt1(0x0600, 0x0100, bondtype(kSingle));
  EXPECT_EQ(ch.index, 0);
  EXPECT_TRUE(ch.reversed);
  const BondRow triple = t.Query_bt1(0x0600, 0x0600, bondtype(kTriple));
  EXPECT_EQ(triple.index, -1);
  EXPECT_EQ(triple.r0, 0.14);
  EXPECT_EQ(triple.k, 60000.0);
  EXPECT_EQ(t.Query_bt2(0x0100, 0x0600, 0x0100, bondtype(1), bondtype(1)).index, 0);
  EXPECT_EQ(t.Query_bt2(0x0800, 0x0600, 0x0100, bondtype(1), bondtype(1)).index, 1);
  EXPECT_EQ(t.Query_bt2(0x0800, 0x0600, 0x0100, bondtype(1), bondtype(1), true).index, -1);
  const AngleRow none = t.Query_bt2(0x0100, 0x0800, 0x0100, bondtype(1), bondtype(1));
  EXPECT_EQ(none.index, -1);
  EXPECT_EQ(none.theta0, 2.1);
  EXPECT_EQ(t.Query_bt2(0x0100, 0x0601, 0x0601, bondtype(kConjugated), bondtype(kConjugated)).index, 2);
  const AngleRow sc = t.Query_bt2(0x0601, 0x0601, 0x0100, bondtype(kConjugated), bondtype(kSingle));
  EXPECT_EQ(sc.index, 3);
  EXPECT_TRUE(sc.reversed);
  const TorsionRow hcch = t.Query_bt3(0x0100, 0x0600, 0x0600, 0x0100, bondtype(1), bondtype(1), bondtype(1));
  EXPECT_EQ(hcch.index, 0);
  EXPECT_FALSE(hcch.reversed);
  EXPECT_EQ(t.Query_bt3(0x0600, 0x0600, 0x0600, 0x0100, bondtype(1), bondtype(1), bondtype(1)).index, 1);
  EXPECT_EQ(t.Query_bt4(0x0601, 0x0601, 0x0601, 0x0100, bondtype(0), bondtype(0), bondtype(1)).index, 1);
  EXPECT_EQ(t.Query_bt4(0x0601, 0x0601, 0x0100, 0x0601, bondtype(0), bondtype(1), bondtype(0)).index, 0);
  EXPECT_EQ(t.Query_bt4(0x0601, 0x0601, 0x0601, 0x0800, bondtype(0), bondtype(0), bondtype(1)).index, -1);

  default_tables strict = default_tables::Builtin();
  strict.use_strict_query = true;
  EXPECT_THROW(strict.Query_bt2(0x0100, 0x0800, 0x0100, bondtype(1), bondtype(1)), Error);
  strict.use_strict_query = false;
  strict.use_generic_query = true;
  EXPECT_THROW(strict.Query_bt3(0, 0, 0, 0, bondtype(1), bondtype(1), bondtype(1)), Error);

  std::ostringstream list;
  t.PrintAtomTypes(list);
  EXPECT_NE(list.str().find("1: 0x0100 (bS=1,vl=2) \"general hydrogen\"\n"), std::string::npos);
  EXPECT_NE(list.str().find("17: 0x060a (bD=2,vl=8) \"allenic sp carbon\"\n"), std::string::npos);
  EXPECT_NE(list.str().find("\n54 entries.\n"), std::string::npos);

  // Residue van der Waals names: CT-CT has epsilon 0.1094 kcal/mol at 3.816 A; lower case is refused.
  atom ct1(element(6)), ct2(element(6));
  ct1.type_name = {'C', 'T', 0, 0}, ct2.type_name = {'C', 'T', 0, 0};
  PairParameters p{};
  ASSERT_TRUE(ResiduePairParameters(ct1, ct2, false, p));
  const double eps = 0.1094 * 4.1868, r0 = 0.3816;
  EXPECT_NEAR(std::pow(p.A / r0, 12) - std::pow(p.B / r0, 6), -eps, 1e-5);
  ct2.type_name = {'c', 't', 0, 0};
  EXPECT_THROW(ResiduePairParameters(ct1, ct2, false, p), Error);
  ct2.type_name = {};
  EXPECT_FALSE(ResiduePairParameters(ct1, ct2, false, p));

  // Ow-Hw with charges, plain and 1-4: the 1-4 pair has half the well depth and 0.83 of the charge product.
  atom water_o(element(8)), water_h(element(1));
  water_o.type_name = {'O', 'w', 0, 0}, water_h.type_name = {'H', 'w', 0, 0};
  water_o.charge = -0.834, water_h.charge = 0.417;
  const double eps_w = std::sqrt(0.152 * 0.0157) * 4.1868, r0_w = (1.55 + 0.9) * 0.1;
  const float qq = static_cast<float>(138.9354518 * -0.834 * 0.417);
  for (const bool is14 : {false, true}) {
    ASSERT_TRUE(ResiduePairParameters(water_o, water_h, is14, p));
    EXPECT_NEAR(std::pow(p.A / r0_w, 12) - std::pow(p.B / r0_w, 6), -eps_w * (is14 ? 0.5 : 1.0), 1e-6) << is14;
    EXPECT_NEAR(p.A / p.B, std::pow(eps_w * (is14 ? 0.5 : 1.0), 1.0 / 12) / std::pow(2 * eps_w * (is14 ? 0.5 : 1.0), 1.0 / 6),
                1e-6) << is14;
    EXPECT_FLOAT_EQ(p.qq, is14 ? static_cast<float>(qq * 0.83) : qq) << is14;
  }
}

TEST(ParameterFitting, EmptyTablesGiveTheFallbacks) {
  Recording m;
  atom& a = Add(m, 6, 0);
  atom& b = Add(m, 6, 0.15);
  Bond(m, a, b);
  engine& e = Engine(m, 3);
  e.Compute(0, false);
  EXPECT_NEAR(e.energy, 6.0, 1e-4);  // 60000 (0.01)^2, in single-precision coordinates, no pair of a bonded pair
  EXPECT_EQ(a.atmtp, -1);
  EXPECT_TRUE(a.IsSelected());
  ASSERT_EQ(m.warnings.size(), 1u);
  EXPECT_NE(m.warnings[0].find("No atom type for C (2)"), std::string::npos);
}

// The fitting engine names itself when it refuses a model whose atom index is stale.
TEST(ParameterFitting, StaleIndexIsRefusedByName) {
  Recording m;
  Bond(m, Add(m, 6, 0), Add(m, 6, 0.15));
  m.UpdateIndex();
  m.GetCurrentSetup().UpdateSetupInfo();
  m.InvalidateGroups();
  const prmfit_tables tables{std::string()};
  EXPECT_THAT([&] { eng1_mm_prmfit(m.GetCurrentSetup(), 1, tables); },
              testing::ThrowsMessage<Error>(testing::StrEq("BUG: is_index_clean == false at eng1_mm_prmfit")));
}

// The pair list: with the fitting engine's empty tables every atom has r* 0.15 nm and 0.175 kJ/mol, so a chain of
// four atoms and a free fifth give the ends' 1-4 pair at half the depth of the well at R = 0.3 nm and four plain
// pairs of the free atom; in a four- or five-membered ring every pair is 1-2 or 1-3, though a path of three bonds
// joins some of them too. On the default engine's butane a 1-4 pair has 0.75 of the charge product.
TEST(ParameterFitting, PairsOfChainsRingsAndFreeAtoms) {
  const auto well = [](const PairTerm& p, double R) { return std::pow(p.A / R, 12) - std::pow(p.B / R, 6); };
  Recording chain;
  for (int i = 0; i < 4; ++i) Add(chain, 6, 0.15 * i, i % 2 ? 0.1 : 0);
  for (int i = 0; i < 3; ++i) Bond(chain, *chain.atom_list[i], *chain.atom_list[i + 1]);
  Add(chain, 6, 3.0);
  auto& e = dynamic_cast<eng1_mm_prmfit&>(Engine(chain, 3));
  std::map<std::pair<int, int>, double> depths;
  for (const PairTerm& p : e.pairs) depths[{p.i, p.j}] = well(p, 0.3);
  ASSERT_EQ(depths.size(), 5u);
  EXPECT_NEAR((depths[{0, 3}]), -0.0875, 1e-6);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR((depths[{i, 4}]), -0.175, 1e-6) << i;
  for (int size : {4, 5}) {
    Recording ring;
    for (int i = 0; i < size; ++i)
      Add(ring, 6, 0.15 * std::cos(2 * kPi * i / size), 0.15 * std::sin(2 * kPi * i / size));
    for (int i = 0; i < size; ++i) Bond(ring, *ring.atom_list[i], *ring.atom_list[(i + 1) % size]);
    EXPECT_TRUE(dynamic_cast<eng1_mm_prmfit&>(Engine(ring, 3)).pairs.empty()) << size;
  }
  // Two free atoms at R sit at the bottom of the well, without force.
  Recording two;
  Add(two, 6, 0), Add(two, 6, 0.3);
  engine& pair = Engine(two, 3);
  pair.Compute(1, false);
  EXPECT_NEAR(pair.energy, -0.175, 1e-6);
  for (double g : pair.gradient) EXPECT_NEAR(g, 0.0, 1e-5);

  model butane;
  Butane(butane, 0.3);
  auto& d = dynamic_cast<eng1_mm_default_bp&>(Engine(butane, 1));
  const default_tables& tables = default_tables::GetInstance();
  int scaled = 0;
  for (const PairTerm& p : d.pairs) {
    if (!(p.i == 0 && p.j == 3)) continue;  // the two end carbons
    const atom& a = *d.stp->mm_atmtab[p.i];
    const atom& b = *d.stp->mm_atmtab[p.j];
    const default_atomtype* ra = tables.FindAtomType(a.atmtp);
    const default_atomtype* rb = tables.FindAtomType(b.atmtp);
    ASSERT_TRUE(ra && rb);
    EXPECT_NEAR(well(p, ra->vdw_r + rb->vdw_r), -0.5 * std::sqrt(ra->vdw_e * rb->vdw_e), 1e-6);
    ASSERT_NE(a.charge * b.charge, 0.0);
    EXPECT_FLOAT_EQ(p.qq, static_cast<float>(138.9354518 * a.charge * b.charge) * 0.75f);
    ++scaled;
  }
  EXPECT_EQ(scaled, 1);
}

// One alanine as a one-residue chain: the codes name every atom; a missing hydrogen is refused by letter.
TEST(ResidueTyping, AlanineCodesAndAMalformedResidue) {
  for (bool complete : {true, false}) {
    model m;
    auto heavy = [&](int z, int id, double x) -> atom& {
      atom& a = Add(m, z, x, 0.01 * id);
      a.builder_id = id;
      return a;
    };
    auto hydrogens = [&](atom& on, int count) {
      for (int i = 0; i < count; ++i) {
        atom& h = Add(m, 1, on.GetCRD(0)[0] + 0.05, 0.1 * i);
        h.builder_id = (on.builder_id << 8) | 0xFF;
        Bond(m, on, h);
      }
    };
    atom& n = heavy(7, 0, 0);
    atom& ca = heavy(6, 1, 0.15);
    atom& c = heavy(6, 2, 0.3);
    atom& o = heavy(8, 16, 0.4);
    atom& oxt = heavy(8, 17, 0.45);
    atom& cb = heavy(6, 32, 0.2);
    Bond(m, n, ca), Bond(m, ca, c), Bond(m, c, o, 2), Bond(m, c, oxt), Bond(m, ca, cb);
    hydrogens(n, 3), hydrogens(ca, 1), hydrogens(cb, complete ? 3 : 2);
    m.UpdateGroups();
    m.SortGroupsPlain();
    for (auto& a : m.atom_list) a->id[1] = a->id[2] = 0;
    chain_info chain(1, 1);
    chain.sequence1 = "A";
    m.ref_civ.emplace().push_back(chain);
    if (!complete) {
      EXPECT_THROW(DoResidueTyping(m), Error);
      continue;
    }
    EXPECT_EQ(DoResidueTyping(m), 0);
    EXPECT_EQ(n.secondary_type, 0x220069);
    EXPECT_EQ(ResidueAtomName(cb.secondary_type & 0xFF), "CB");
    EXPECT_EQ(ResidueName(cb.secondary_type), "ALA");
    EXPECT_EQ(ResidueAtomName(oxt.secondary_type & 0xFF), "OXT");
    std::vector<std::string> hb;
    for (const connection& k : cb.cr_list)
      if (k.partner->el.GetAtomicNumber() == 1) hb.push_back(ResidueAtomName(k.partner->secondary_type & 0xFF));
    EXPECT_EQ(hb, (std::vector<std::string>{"HB1", "HB2", "HB3"}));
  }
}

// Nucleotide chains built atom by atom, each residue a deoxy- or ribose sugar with a thymine or uracil base, and the
// faults that end typing: the sugar's hydrogens against the chain's letter, a missing 2' hydroxyl hydrogen, an
// inner phosphate without O2P, and a malformed uracil.
TEST(ResidueTyping, NucleotideChainsAndTheirFaults) {
  struct Residue { char letter; bool ribose; int o2_hydrogens; bool o2p; bool h3; };
  struct Case { std::vector<Residue> chain; const char* message; };
  const Case cases[] = {
      {{{'T', false, 0, true, true}, {'u', true, 1, true, true}, {'T', false, 0, true, true}}, nullptr},
      {{{'u', false, 0, true, true}}, "callEXIT : eUT: incorrect C2' hydrogen count!\nthe atom C2' index is "},
      {{{'u', true, 0, true, true}}, "callEXIT : eUT: incorrect O2' hydrogen count!\nthe atom O2' index is "},
      {{{'T', false, 0, true, true}, {'T', false, 0, false, true}, {'T', false, 0, true, true}},
       "callEXIT : eUT: unknown P-linker!!!"},
      {{{'u', true, 1, true, false}}, "callEXIT : eUT: found malformed residue U."},
  };
  for (const Case& c : cases) {
    model m;
    std::vector<std::map<int, atom*>> residues;
    atom* previous_p = nullptr;
    for (std::size_t n = 0; n < c.chain.size(); ++n) {
      const Residue& r = c.chain[n];
      auto& ids = residues.emplace_back();
      auto heavy = [&](int z, int id) -> atom& {
        atom& a = Add(m, z, 0.7 * n + 0.02 * (id % 32), 0.01 * id, 0.1 * (id / 32));
        a.builder_id = id;
        ids[id] = &a;
        return a;
      };
      auto hydrogens = [&](int on, int count) {
        for (int i = 0; i < count; ++i) {
          atom& h = Add(m, 1, ids.at(on)->GetCRD(0)[0] + 0.05, 0.1 * i, 0.3);
          h.builder_id = (on << 8) | 0xFF;
          Bond(m, *ids.at(on), h);
        }
      };
      const int sugar_z[] = {8, 6, 6, 8, 6, 6, 6, 8};
      for (int id = 0; id < 8; ++id) heavy(sugar_z[id], id);
      for (int id = 0; id < 7; ++id) Bond(m, *ids[id], *ids[id + 1]);
      if (previous_p) Bond(m, *previous_p, *ids[0]);
      hydrogens(1, 2), hydrogens(2, 1), hydrogens(4, 1), hydrogens(5, r.ribose ? 1 : 2), hydrogens(6, 1);
      if (r.ribose) Bond(m, *ids[5], heavy(8, 48)), hydrogens(48, r.o2_hydrogens);
      if (n == 0) hydrogens(0, 1);
      if (n + 1 == c.chain.size()) {
        hydrogens(7, 1);
      } else {
        previous_p = &heavy(15, 8);
        Bond(m, *ids[7], *previous_p), Bond(m, *previous_p, heavy(8, 16), 2);
        if (r.o2p) Bond(m, *previous_p, heavy(8, 17));
      }
      // Thymine or uracil on C1': N1 C2 N3 C4 C5 C6, O2, O4, and thymine's C7.
      const int base_z[] = {7, 6, 7, 6, 6, 6};
      for (int k = 0; k < 6; ++k) heavy(base_z[k], 32 + k);
      for (int k = 0; k < 5; ++k) Bond(m, *ids[32 + k], *ids[33 + k]);
      Bond(m, *ids[4], *ids[32]), Bond(m, *ids[33], heavy(8, 64)), Bond(m, *ids[35], heavy(8, 65));
      hydrogens(34, r.h3 ? 1 : 0), hydrogens(37, 1);
      if (r.letter == 'T') Bond(m, *ids[36], heavy(6, 66)), hydrogens(66, 3);
      else hydrogens(36, 1);
    }
    m.UpdateGroups();
    for (std::size_t n = 0; n < residues.size(); ++n)
      for (auto& [id, a] : residues[n]) {
        a->id[1] = 0, a->id[2] = static_cast<int>(n);
        for (const connection& k : a->cr_list)
          if (k.partner->el.GetAtomicNumber() == 1) k.partner->id[1] = 0, k.partner->id[2] = static_cast<int>(n);
      }
    m.SortGroupsPlain();  // each residue one run of the atom list
    chain_info chain(2, static_cast<int>(c.chain.size()));
    chain.sequence1.clear();
    for (const Residue& r : c.chain) chain.sequence1 += r.letter;
    m.ref_civ.emplace().push_back(chain);
    if (c.message) {
      try {
        DoResidueTyping(m);
        ADD_FAILURE() << "typed despite: " << c.message;
      } catch (const Error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
      }
      continue;
    }
    ASSERT_EQ(DoResidueTyping(m), 0);
    const int categories[] = {0x31, 0x30, 0x32}, kinds[] = {3, 7, 3};
    for (std::size_t n = 0; n < residues.size(); ++n) {
      EXPECT_EQ(residues[n].at(0)->secondary_type >> 8, categories[n] << 8 | kinds[n]) << n;
      EXPECT_EQ(ResidueAtomName(residues[n].at(0)->secondary_type & 0xFF), "O5'");
      EXPECT_EQ(residues[n].count(8) ? ResidueAtomName(residues[n].at(17)->secondary_type & 0xFF) : "O2P", "O2P");
    }
    EXPECT_EQ(ResidueAtomName(residues[1].at(48)->secondary_type & 0xFF), "O2'");
    EXPECT_EQ(ResidueName(residues[1].at(36)->secondary_type), "RU");
    EXPECT_EQ(ResidueName(residues[2].at(66)->secondary_type), "DT3");
  }
}

// A one-residue amino-acid chain for the typing tests, built by builder ids: the backbone N (0), CA (1), C (2) and its
// two oxygens (16, 17); the side chain and the hydrogens come from the test, and `Finish` makes it the chain `letter`.
struct AminoAcidModel {
  model m;
  std::map<int, atom*> by_id;
  std::map<int, std::vector<atom*>> hs;  // the hydrogens of each heavy atom, in the order added

  AminoAcidModel() {
    Heavy(7, 0, 0), Heavy(6, 1, 0.15), Heavy(6, 2, 0.3), Heavy(8, 16, 0.4), Heavy(8, 17, 0.45);
    Bond(m, *by_id[0], *by_id[1]), Bond(m, *by_id[1], *by_id[2]), Bond(m, *by_id[2], *by_id[16], 2);
    Bond(m, *by_id[2], *by_id[17]);
  }
  atom& Heavy(int z, int id, double x) {
    atom& a = Add(m, z, x, 0.01 * id);
    a.builder_id = id;
    by_id[id] = &a;
    return a;
  }
  void Hydrogens(int on, int count) {
    for (int i = 0; i < count; ++i) {
      atom& h = Add(m, 1, by_id.at(on)->GetCRD(0)[0] + 0.05, 0.1 * i);
      h.builder_id = (on << 8) | 0xFF;
      Bond(m, *by_id.at(on), h);
      hs[on].push_back(&h);
    }
  }
  void Finish(char letter) {
    m.UpdateGroups();
    m.SortGroupsPlain();
    for (auto& a : m.atom_list) a->id[1] = a->id[2] = 0;
    chain_info chain(1, 1);
    chain.sequence1 = std::string(1, letter);
    m.ref_civ.emplace().push_back(chain);
  }
};

// A tryptophan whose ring is numbered from the other side (hydrogens on 41 and none on 37) is named by its
// positions swapped, with a warning; numbered the usual way it is named as it stands.
TEST(ResidueTyping, TryptophanRingNumberedEitherWay) {
  for (bool swapped : {false, true}) {
    AminoAcidModel r;
    std::vector<std::string> log;
    r.m.log = [&](const std::string& line) { log.push_back(line); };
    auto& by_id = r.by_id;
    const int ring[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
    for (int id : ring) r.Heavy(id == 35 ? 7 : 6, id, 0.1 + 0.02 * (id - 32));
    Bond(r.m, *by_id[1], *by_id[32]);
    for (int k = 0; k + 1 < 10; ++k) Bond(r.m, *by_id[ring[k]], *by_id[ring[k + 1]]);
    r.Hydrogens(0, 3), r.Hydrogens(1, 1), r.Hydrogens(32, 2), r.Hydrogens(34, 1), r.Hydrogens(35, 1);
    r.Hydrogens(39, 1);
    for (int id : swapped ? std::vector<int>{41, 40, 38} : std::vector<int>{37, 38, 40}) r.Hydrogens(id, 1);
    r.Finish('W');
    ASSERT_EQ(DoResidueTyping(r.m), 0);
    auto name = [&](int id) { return ResidueAtomName(by_id.at(id)->secondary_type & 0xFF); };
    const std::vector<std::string> names = {name(37), name(38), name(40), name(41)};
    EXPECT_EQ(names, swapped ? (std::vector<std::string>{"CE2", "CZ2", "CZ3", "CE3"})
                             : (std::vector<std::string>{"CE3", "CZ3", "CZ2", "CE2"}));
    EXPECT_EQ(ResidueName(by_id[41]->secondary_type), "TRP");
    const auto warning = std::count(log.begin(), log.end(),
                                    "WARNING : swapping atomtypes for atoms 25<->29 in a TRP residue!!!");
    EXPECT_EQ(warning, swapped ? 1 : 0);
  }
}

// The kind a side chain takes from its hydrogens, each as a one-residue chain: the carboxyl oxygen that carries the
// hydrogen is OD2, a thiol, thiolate or bridged sulphur, the three histidines (two hydrogens on ND1 stay unnamed),
// the two lysines with their hydrogens in list order; a glycine with one alpha hydrogen is refused by its letter.
TEST(ResidueTyping, SideChainKindsFollowTheirHydrogens) {
  struct Heavy { int z, id, on; };  // `on`: the builder id of the atom it is bonded to
  const std::vector<Heavy> asp = {{6, 32, 1}, {6, 33, 32}, {8, 34, 33}, {8, 35, 33}};
  const std::vector<Heavy> cys = {{6, 32, 1}, {16, 33, 32}};
  const std::vector<Heavy> his = {{6, 32, 1}, {6, 33, 32}, {7, 34, 33}, {6, 35, 34}, {7, 36, 35}, {6, 37, 36}};
  const std::vector<Heavy> lys = {{6, 32, 1}, {6, 33, 32}, {6, 34, 33}, {6, 35, 34}, {7, 36, 35}};
  const std::vector<std::pair<int, int>> hisH = {{32, 2}, {35, 1}, {37, 1}};
  const std::vector<std::pair<int, int>> lysH = {{32, 2}, {33, 2}, {34, 2}, {35, 2}};
  struct Case {
    char letter;
    std::vector<Heavy> side;
    std::vector<std::pair<int, int>> hydrogens;  // builder id, count
    bool bridge;                                 // the sulphur also bonded to one outside the template
    std::string kind;
    std::map<int, std::string> names;  // builder id: its name and then those of its hydrogens ("-" for none)
  };
  auto with = [](std::vector<std::pair<int, int>> base, std::vector<std::pair<int, int>> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  const std::vector<Case> cases = {
      {'D', asp, {{32, 2}}, false, "ASP", {{34, "OD1"}, {35, "OD2"}}},
      {'D', asp, {{32, 2}, {35, 1}}, false, "ASH", {{34, "OD1"}, {35, "OD2 HD2"}}},
      {'D', asp, {{32, 2}, {34, 1}}, false, "ASH", {{34, "OD2 HD2"}, {35, "OD1"}}},
      {'C', cys, {{32, 2}, {33, 1}}, false, "CYS", {{33, "SG HG"}}},
      {'C', cys, {{32, 2}}, false, "CYM", {{33, "SG"}}},
      {'C', cys, {{32, 2}}, true, "CYX", {{33, "SG"}}},
      {'H', his, with(hisH, {{34, 1}, {36, 1}}), false, "HIP", {{34, "ND1 HD1"}, {36, "NE2 HE2"}}},
      {'H', his, with(hisH, {{34, 2}}), false, "HIP", {{34, "ND1 - -"}, {36, "NE2"}}},
      {'H', his, with(hisH, {{34, 1}}), false, "HID", {{34, "ND1 HD1"}, {36, "NE2"}}},
      {'H', his, with(hisH, {{36, 1}}), false, "HIE", {{34, "ND1"}, {36, "NE2 HE2"}}},
      {'K', lys, with(lysH, {{36, 3}}), false, "LYS", {{36, "NZ HZ2 HZ3 HZ1"}}},
      {'K', lys, with(lysH, {{36, 2}}), false, "LYN", {{36, "NZ HZ2 HZ3"}}},
      {'G', {}, {}, false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " " + c.kind);
    AminoAcidModel r;
    model& m = r.m;
    auto& by_id = r.by_id;
    for (const Heavy& h : c.side) Bond(m, *by_id.at(h.on), r.Heavy(h.z, h.id, 0.1 + 0.02 * (h.id - 31)));
    if (c.bridge) Bond(m, *by_id.at(33), Add(m, 16, 0.5, 0.5));
    r.Hydrogens(0, 3), r.Hydrogens(1, 1);  // one alpha hydrogen, also for the glycine
    for (const auto& [on, count] : c.hydrogens) r.Hydrogens(on, count);
    r.Finish(c.letter);
    if (c.kind.empty()) {
      try {
        DoResidueTyping(m);
        ADD_FAILURE() << "typed";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "callEXIT : eUT: found malformed residue G.");
      }
      continue;
    }
    ASSERT_EQ(DoResidueTyping(m), 0);
    EXPECT_EQ(ResidueName(by_id[32]->secondary_type), c.kind);
    auto name = [](const atom* a) { return a->secondary_type < 0 ? "-" : ResidueAtomName(a->secondary_type & 0xFF); };
    for (const auto& [id, expected] : c.names) {
      std::string names = name(by_id.at(id));
      for (const atom* h : r.hs[id]) names += " " + name(h);
      EXPECT_EQ(names, expected) << id;
    }
  }
}

// Deoxythymidine as a one-residue nucleic-acid chain, so both ends (H5T, H3T): every atom named, the code of a
// 3' end; without the imino hydrogen the base is refused by name.
TEST(ResidueTyping, ThymidineCodesAndAMalformedBase) {
  for (bool complete : {true, false}) {
    model m;
    struct Heavy { int id, z; const char* name; int hydrogens; };
    const Heavy heavy[] = {{0, 8, "O5'", 1}, {1, 6, "C5'", 2}, {2, 6, "C4'", 1}, {3, 8, "O4'", 0}, {4, 6, "C1'", 1},
                           {5, 6, "C2'", 2}, {6, 6, "C3'", 1}, {7, 8, "O3'", 1}, {32, 7, "N1", 0}, {33, 6, "C2", 0},
                           {34, 7, "N3", complete ? 1 : 0}, {35, 6, "C4", 0}, {36, 6, "C5", 0}, {37, 6, "C6", 1},
                           {64, 8, "O2", 0}, {65, 8, "O4", 0}, {66, 6, "C7", 3}};
    std::vector<atom*> atoms;
    for (const Heavy& h : heavy) {
      atom& a = Add(m, h.z, 0.1 * atoms.size(), 0.01 * h.id);
      a.builder_id = h.id;
      if (!atoms.empty()) Bond(m, *atoms.back(), a);
      atoms.push_back(&a);
      for (int i = 0; i < h.hydrogens; ++i) {
        atom& hy = Add(m, 1, a.GetCRD(0)[0] + 0.05, 0.1 * i);
        hy.builder_id = (h.id << 8) | 0xFF;
        Bond(m, a, hy);
      }
    }
    m.UpdateGroups();
    m.SortGroupsPlain();
    for (auto& a : m.atom_list) a->id[1] = a->id[2] = 0;
    chain_info chain(2, 1);
    chain.sequence1 = "T";
    m.ref_civ.emplace().push_back(chain);
    if (!complete) {
      try {
        DoResidueTyping(m);
        ADD_FAILURE() << "a thymine without H3 was typed";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("malformed residue dT"), std::string::npos) << e.what();
      }
      continue;
    }
    EXPECT_EQ(DoResidueTyping(m), 0);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      EXPECT_EQ(ResidueAtomName(atoms[i]->secondary_type & 0xFF), heavy[i].name);
      EXPECT_EQ(atoms[i]->secondary_type >> 8, 0x3203) << heavy[i].name;  // a 3' end, thymine
    }
    EXPECT_EQ(ResidueName(atoms[0]->secondary_type), "DT3");
    auto hydrogen_names = [](const atom& on) {
      std::vector<std::string> names;
      for (const connection& k : on.cr_list)
        if (k.partner->el.GetAtomicNumber() == 1) names.push_back(ResidueAtomName(k.partner->secondary_type & 0xFF));
      return names;
    };
    EXPECT_EQ(hydrogen_names(*atoms[0]), (std::vector<std::string>{"H5T"}));
    EXPECT_EQ(hydrogen_names(*atoms[7]), (std::vector<std::string>{"H3T"}));
    EXPECT_EQ(hydrogen_names(*atoms[5]), (std::vector<std::string>{"H2'1", "H2'2"}));
    EXPECT_EQ(hydrogen_names(*atoms[16]), (std::vector<std::string>{"H71", "H72", "H73"}));
  }
}

// Weak pressure coupling on a box of 27 methanes: at the usual compressibility the box breathes by well under a
// percent; at a compressibility two hundred times larger it would swing ever wider and run away, and the run stops
// with the box as it was.
TEST(DefaultEngines, BarostatStopsARunawayBox) {
  for (bool tripos : {false, true})
    for (double compressibility : {4.57e-5, 0.01}) {
      model m;
      m.periodic_box_HALFdim = {1.2, 1.2, 1.2};
      for (int i = 0; i < 27; ++i)
        Methane(m, -0.8 + 0.8 * (i / 9), -0.8 + 0.8 * (i / 3 % 3), -0.8 + 0.8 * (i % 3), 0.003 * (i % 7));
      m.SortGroups(false);
      m.GetCurrentSetup().UpdateSetupInfo();
      std::unique_ptr<engine> e;
      if (tripos) e = std::make_unique<eng1_mm_tripos52_mim>(m.GetCurrentSetup(), 1);
      else e = std::make_unique<eng1_mm_default_mim>(m.GetCurrentSetup(), 1);
      CopyCRD(m, *e, 0);
      auto& box = dynamic_cast<engine_pbc&>(*e).box_HALFdim;
      moldyn md(*e, 1.0);
      md.isoth_compr = compressibility;
      const bool runaway = compressibility > 1e-3;
      bool stopped = false;
      for (int step = 0; step < 3000 && !stopped; ++step) {
        const double before = box[0];
        try {
          md.TakeMDStep(true, true);
        } catch (const Error& error) {
          EXPECT_NE(std::string(error.what()).find("The barostat would scale the box by"), std::string::npos);
          EXPECT_EQ(box[0], before);
          EXPECT_EQ(m.periodic_box_HALFdim[0], before);
          stopped = true;
        }
        ASSERT_TRUE(std::isfinite(box[0])) << tripos << " " << compressibility << " step " << step;
      }
      EXPECT_EQ(stopped, runaway) << tripos << " " << compressibility;
      if (!runaway) {
        EXPECT_NEAR(box[0], 1.2, 0.05) << tripos;
      }
    }
}

}  // namespace
}  // namespace osprey::mm
