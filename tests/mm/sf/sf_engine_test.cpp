#include <algorithm>
#include <numeric>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "mm/engine/setup1_mm.h"
#include "mm/protein/pdb_reader.h"
#include "mm/protein/secondary_structure.h"
#include "mm/run/dynamics.h"
#include "mm/run/runs.h"
#include "mm/run/settings.h"
#include "sf_test_support.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

using sftest::BuildChain;
using sftest::InstallEngine;
using sftest::TestTables;

TEST(SfParameters, ShippedRowsTablesAndDielectric) {
  const SfPairTables& shipped = ShippedSfPairTables();
  EXPECT_DOUBLE_EQ(shipped.Torsion('A', 'A')[0], 0.686131);
  EXPECT_DOUBLE_EQ(shipped.Torsion('P', 'P')[3], 3.122697);
  EXPECT_DOUBLE_EQ(shipped.Dipole('G', 'P')[7], -1.698932);
  EXPECT_DOUBLE_EQ(shipped.SitePair(SfSiteCode('E', 1), SfSiteCode('R', 2)), 1.36687);
  EXPECT_DOUBLE_EQ(shipped.SitePair(SfSiteCode('Y', 1), SfSiteCode('P', 0)), 3.55798);
  EXPECT_THAT([&] { shipped.Torsion('A', 'R'); }, FailsWith("ERROR : end of file was reached at loopdip.txt AR"));
  EXPECT_THAT([&] { shipped.Dipole('V', 'A'); }, FailsWith("loopdip.txt VA"));
  EXPECT_THAT([&] { shipped.SitePair(SfSiteCode('A', 0), SfSiteCode('G', 0)); },
              FailsWith("nonbonded lookup failed!!! A0 G0"));
  EXPECT_EQ(SfSiteCode('V', 0), 36);
  EXPECT_EQ(SfSiteCode('K', 2), 23);
  EXPECT_EQ(SfSiteCode('A', 1), -1);
  EXPECT_TRUE(SfSitePolar(SfSiteCode('A', 0)));
  EXPECT_FALSE(SfSitePolar(SfSiteCode('V', 0)));
  EXPECT_FALSE(SfSitePolar(SfSiteCode('W', 2)));
  EXPECT_THAT([] { SfPairTables::Parse(std::vector<std::string_view>{"AX 1 2 3 4 5 6"}, {}, {}); },
              FailsWith("AX"));
  for (const char* value : {"nan", "inf", "-inf", "1e999"}) {
    EXPECT_THAT([&] { SfPairTables::Parse({}, {}, std::vector<std::string_view>{std::string{"A0 A0 "} + value}); },
                FailsWith("Bad number"))
        << value;
  }
  const sf_prm prm;
  EXPECT_EQ(prm.pH, 7.0);
  EXPECT_EQ(prm.sas_q2, -12.0);
  // The dielectric: 40 at its mid distance, 2 near and 78 far, and its derivative, exponent included.
  EXPECT_NEAR(SfScreening(1.3, 1.3, 2.0, 1.0).eps, 40.0, 1e-12);
  EXPECT_NEAR(SfScreening(0.005, 2.0, 2.0, 1.0).eps, 2.0, 1e-3);
  EXPECT_NEAR(SfScreening(200.0, 2.0, 2.0, 1.0).eps, 78.0, 1e-12);
  for (double r : {0.3, 0.9, 1.6, 2.5}) {
    const double h = 1e-6;
    const double numeric = (SfScreening(r + h, 1.75, 2, 1, 0.0015).eps - SfScreening(r - h, 1.75, 2, 1, 0.0015).eps) / (2 * h);
    EXPECT_NEAR(SfScreening(r, 1.75, 2, 1, 0.0015).deps, numeric, 1e-6 * std::max(1.0, std::abs(numeric))) << r;
  }
}

TEST(SfSetup, SitesMassesStatesAndTerms) {
  model m;
  BuildChain(m, "GARKWG", -57, -47);
  m.SortGroups(false);
  // Positions before reduction: arginine's first side-chain site is the mean of CD and CG and sits on CD.
  std::array<double, 3> cg{}, cd{};
  for (const auto& a : m.atom_list)
    if (a->id[2] == 2 && (a->builder_id & 0xFF) == 0x21) cg = {a->GetCRD(0)[0], a->GetCRD(0)[1], a->GetCRD(0)[2]};
    else if (a->id[2] == 2 && (a->builder_id & 0xFF) == 0x22) cd = {a->GetCRD(0)[0], a->GetCRD(0)[1], a->GetCRD(0)[2]};
  eng1_sf& e = InstallEngine(m, TestTables());
  auto& s = dynamic_cast<setup1_sf&>(m.GetCurrentSetup());
  ASSERT_EQ(s.chn_vector.size(), 1u);
  const std::vector<sf_res>& chain = s.chn_vector[0];
  ASSERT_EQ(chain.size(), 6u);
  EXPECT_EQ(std::string({chain[0].code, chain[1].code, chain[2].code, chain[3].code, chain[4].code}), "GARKW");
  EXPECT_EQ(chain[2].nsite, 3);
  EXPECT_FLOAT_EQ(chain[2].site_atom[1]->GetCRD(0)[0], float((cg[0] + cd[0]) / 2));
  EXPECT_EQ(chain[2].site_atom[1]->builder_id & 0xFF, 0x22);
  EXPECT_FLOAT_EQ(static_cast<float>(chain[0].site_atom[0]->mass), 57.1f);
  EXPECT_FLOAT_EQ(static_cast<float>(chain[0].site_atom[0]->vdwr), 0.173764f);
  const std::string& marks = *m.ref_civ->front().state;
  for (std::size_t r = 0; r < chain.size(); ++r) EXPECT_EQ(chain[r].state, marks[r] == '4' ? 0 : marks[r] == 'S' ? 1 : 2);
  EXPECT_EQ(chain[0].state, 0);
  // Sites numbered in model order: G 1, A 1, R 3, K 3, W 3, G 1.
  EXPECT_EQ(e.natm, 12);
  EXPECT_EQ(chain[5].loc_varind[0], 11);
  EXPECT_EQ(e.bt1_vector.size(), 5u + 6u);     // main chain, then 0-1 and 1-2 of R, K, W
  EXPECT_EQ(e.bt2_vector.size(), 4u + 3u);     // main chain, then one side angle each of R, K, W
  EXPECT_EQ(e.bt3_vector.size(), 3u);
  EXPECT_EQ(e.bt4_vector.size(), 3u);
  // Every pair of sites is bonded or nonbonded, never both.
  std::vector<int> count(e.natm * e.natm, 0);
  for (const auto& b : e.bt1_vector) ++count[std::min(b.atmi[0], b.atmi[1]) * e.natm + std::max(b.atmi[0], b.atmi[1])];
  for (const auto& p : e.nbt1_vector) ++count[p.atmi[0] * e.natm + p.atmi[1]];
  for (int i = 0; i < e.natm; ++i)
    for (int j = i + 1; j < e.natm; ++j) EXPECT_EQ(count[i * e.natm + j], 1) << i << " " << j;
  EXPECT_EQ(s.GetEngineIDNumber(1), -1);
  EXPECT_EQ(s.CreateEngineByIndex(1), nullptr);
  // Only sites are in the setup's tables; hydrogens and other atoms are left out.
  EXPECT_EQ(s.sf_atom_count, 12);
  EXPECT_EQ(s.atom_count, 12);
}

// A residue that lacks a side-chain atom holds the atoms of a smaller residue (an arginine without CZ those of
// proline, one without CD those of alanine); it is refused rather than given that residue's sites and masses.
TEST(SfSetup, ResiduesLackingAnAtomAreRefusedNotRetyped) {
  for (const auto& [sequence, lacking] :
       std::vector<std::pair<std::string, int>>{{"GRG", 0x24}, {"GRG", 0x22}, {"GKG", 0x23}, {"GWG", 0x28}}) {
    SCOPED_TRACE(sequence + Sprintf(" without %#x", lacking));
    model m;
    BuildChain(m, sequence, 180, 180);
    m.SortGroups(false);
    const auto gone = std::ranges::find_if(m.atom_list, [&](const auto& a) {
      return a->id[2] == 1 && a->el.GetAtomicNumber() > 1 && (a->builder_id & 0xFF) == lacking;
    });
    ASSERT_NE(gone, m.atom_list.end());
    m.RemoveAtom(gone - m.atom_list.begin());
    EXPECT_THAT([&] { setup1_sf setup(m, true); }, FailsWith("Residue 2 of chain 1 reads as"));
  }
}

// Without moving the sites the setup leaves every position as it was yet gives the sites their masses and radii;
// replacing the setup gives every atom back its element's mass and radius and shows the atoms it had left out.
TEST(SfSetup, UnmovedSitesAndTheAtomsGivenBack) {
  model m;
  BuildChain(m, "GAHKG", -57, -47);
  m.SortGroups(false);
  std::map<const atom*, std::array<float, 3>> before;
  for (const auto& a : m.atom_list) before[a.get()] = {a->GetCRD(0)[0], a->GetCRD(0)[1], a->GetCRD(0)[2]};
  InstallEngine(m, TestTables(), false);
  for (const auto& a : m.atom_list)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a->GetCRD(0)[k], before.at(a.get())[k]);
  const auto& chain = dynamic_cast<setup1_sf&>(m.GetCurrentSetup()).chn_vector.at(0);
  EXPECT_FLOAT_EQ(static_cast<float>(chain[0].site_atom[0]->mass), 57.1f);  // glycine
  EXPECT_FLOAT_EQ(static_cast<float>(chain[0].site_atom[0]->vdwr), 0.173764f);
  EXPECT_TRUE(std::ranges::any_of(m.atom_list, [](const auto& a) { return (a->flags & kHidden) != 0; }));
  m.ReplaceCurrentSetup(std::make_unique<setup1_mm>(m));
  for (const auto& a : m.atom_list) {
    EXPECT_EQ(a->flags & kHidden, 0);
    EXPECT_EQ(a->mass, a->el.GetAtomicMass());
    EXPECT_EQ(a->vdwr, a->el.GetVDWRadius());
  }
}

// Central differences of one energy component against its analytic gradient, relative to the largest component.
void ExpectGradient(eng1_sf& e, const std::function<double(int)>& run, const char* what) {
  std::fill(e.gradient.begin(), e.gradient.end(), 0.0);
  run(1);
  const std::vector<double> analytic = e.gradient;
  double largest = 0;
  for (double g : analytic) largest = std::max(largest, std::abs(g));
  ASSERT_GT(largest, 1e-3) << what;
  const double h = 2e-6;
  for (std::size_t c = 0; c < e.crd.size(); ++c) {
    const double saved = e.crd[c];
    e.crd[c] = saved + h;
    const double up = run(0);
    e.crd[c] = saved - h;
    const double down = run(0);
    e.crd[c] = saved;
    EXPECT_NEAR(analytic[c], (up - down) / (2 * h), 1e-6 * largest) << what << " coordinate " << c;
  }
}

TEST(SfEngine, EveryComponentMatchesCentralDifferences) {
  model m;
  BuildChain(m, "KDARWEGHKF", -57, -47);
  m.use_boundary_potential = true;
  m.boundary_potential_radius1 = 0.6;
  eng1_sf& e = InstallEngine(m, TestTables());
  std::mt19937 random(5);
  std::uniform_real_distribution<double> shift(-0.03, 0.03);
  for (double& x : e.crd) x += shift(random);
  e.Compute(1, false);
  auto bonded = [&](int g) {
    e.ClearLists();
    e.EvalBt1(g), e.EvalBt2(g), e.EvalBt3(g), e.EvalBt4(g);
    return e.e_bond + e.e_angle + e.e_tor_harm + e.e_tor_fs + e.e_side_polar + e.e_side_azim;
  };
  ExpectGradient(e, bonded, "bonded");
  ExpectGradient(e, [&](int g) {
    bonded(0);
    e.ComputeSurface(g);
    return e.e_surf1 + e.e_surf2;
  }, "surface");
  ExpectGradient(e, [&](int g) {
    bonded(0);
    if (g) e.EvalBt3(1), std::fill(e.gradient.begin(), e.gradient.end(), 0.0);
    e.EvalDipoles(g);
    return e.e_charge_dip + e.e_dip_dip;
  }, "dipoles");
  EXPECT_NE(e.e_charge_dip, 0.0);
  // The pair pass with the exposures of the last surface pass held: Lennard-Jones alone (charges off, no wall),
  // then with the charges and with the wall, each minus the Lennard-Jones part.
  const std::vector<double> charges = e.charge2;
  auto pairs = [&](bool charged, bool wall, int g) {
    e.charge2 = charged ? charges : std::vector<double>(charges.size(), 0.0);
    e.use_bp = wall;
    e.e_bond = 0;
    e.EvalNbt1(g);
    return e.e_lj + e.e_coulomb + e.e_bond;
  };
  ExpectGradient(e, [&](int g) { return pairs(false, false, g); }, "Lennard-Jones");
  std::fill(e.gradient.begin(), e.gradient.end(), 0.0);
  pairs(false, false, 1);
  const std::vector<double> lj = e.gradient;
  auto minus_lj = [&](bool charged, bool wall) {
    return [&, charged, wall](int g) {
      const double energy = pairs(charged, wall, g) - pairs(false, false, 0);
      if (g)
        for (std::size_t c = 0; c < lj.size(); ++c) e.gradient[c] -= lj[c];
      return energy;
    };
  };
  ExpectGradient(e, minus_lj(true, false), "Coulomb");
  ExpectGradient(e, minus_lj(false, true), "boundary");
  e.charge2 = charges;
  e.use_bp = true;
}

// A charge on a peptide dipole's centre, two dipoles on one centre and two sites on one point (a file with a
// chain twice over gives all three): the dipole terms take their limit there, the energy and its gradient stay
// finite, and the dipole energies are those of the same geometry moved apart by 0.01 pm.
TEST(SfEngine, CoincidentCentresKeepTheEnergyFinite) {
  model m;
  BuildChain(m, "KDARWEGHKF", -57, -47);
  eng1_sf& e = InstallEngine(m, TestTables());
  ASSERT_GE(e.bt3_vector.size(), 7u);
  const sf_bt3 &a = e.bt3_vector[0], &b = e.bt3_vector[3], &c = e.bt3_vector[5];
  ASSERT_FALSE(a.nodip || b.nodip || c.nodip);
  const auto& chain = dynamic_cast<setup1_sf&>(m.GetCurrentSetup()).chn_vector[0];
  const int charged = chain[8].loc_varind[2];  // the last lysine's amino group
  ASSERT_NE(e.charge2[charged], 0.0);
  const int lone[2] = {chain[3].loc_varind[0], chain[8].loc_varind[0]};  // uncharged, and in no dipole used here
  ASSERT_EQ(e.charge2[lone[0]], 0.0);
  ASSERT_EQ(e.charge2[lone[1]], 0.0);
  auto at = [&](int site) { return &e.crd[3 * std::size_t(e.l2g[site])]; };
  auto centre = [&](const sf_bt3& t) {
    const double *j = at(t.atmi[1]), *k = at(t.atmi[2]);
    return Vector3{(j[0] + k[0]) / 2, (j[1] + k[1]) / 2, (j[2] + k[2]) / 2};
  };
  const std::vector<double> start = e.crd;
  auto place = [&](double apart) {
    e.crd = start;
    const Vector3 shift = centre(a) - centre(b) + Vector3{apart, 0, 0};
    for (int q : {1, 2})
      for (int k = 0; k < 3; ++k) at(b.atmi[q])[k] += shift[k];
    const Vector3 middle = centre(c) + Vector3{0, apart, 0};
    for (int k = 0; k < 3; ++k) at(charged)[k] = middle[k], at(lone[1])[k] = at(lone[0])[k] + (k == 2 ? apart : 0);
    std::fill(e.gradient.begin(), e.gradient.end(), 0.0);
    e.Compute(1, false);
    EXPECT_TRUE(std::isfinite(e.energy)) << apart;
    EXPECT_TRUE(std::all_of(e.gradient.begin(), e.gradient.end(), [](double g) { return std::isfinite(g); })) << apart;
    return std::pair{e.e_dip_dip, e.e_charge_dip};
  };
  const auto [dip_dip, charge_dip] = place(0.0);
  const auto [dip_dip_apart, charge_dip_apart] = place(1e-8);
  EXPECT_NEAR(dip_dip, dip_dip_apart, 1e-7 * std::abs(dip_dip_apart));
  EXPECT_NEAR(charge_dip, charge_dip_apart, 1e-7 * std::abs(charge_dip_apart));
  EXPECT_NE(charge_dip, 0.0);
}

// The spherical wall by hand: k (rho - R)^2 for every site beyond R, nothing for one exactly on the sphere; an
// evaluation without gradient leaves the gradient array as it was.
TEST(SfEngine, WallIsTheHandSumOverTheSitesOutside) {
  model m;
  BuildChain(m, "GDGKIG", 180, 180);
  eng1_sf& e = InstallEngine(m, TestTables());
  ASSERT_EQ(e.nsolv, 0);
  const auto rho_of = [&](int i) {
    const double* x = &e.crd[3 * std::size_t(e.l2g[i])];
    return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  };
  std::vector<int> order(e.natm);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return rho_of(a) < rho_of(b); });
  const int on = order[e.natm / 2];  // the site on the sphere
  const double R = rho_of(on);
  e.use_bp = true;
  e.bp_rad_solute = R;
  double expected = 0;
  int outside = 0;
  for (int i = 0; i < e.natm; ++i) {
    const double rho = rho_of(i);
    if (rho > R) expected += e.bp_fc_solute * (rho - R) * (rho - R), ++outside;
  }
  ASSERT_GT(outside, 0);
  ASSERT_LT(outside, e.natm - 1);
  std::fill(e.gradient.begin(), e.gradient.end(), 7.0);
  e.e_bond = 0;
  e.EvalNbt1(0);
  EXPECT_NEAR(e.e_bond, expected, 1e-9 * expected);
  e.Compute(0, false);
  EXPECT_TRUE(std::all_of(e.gradient.begin(), e.gradient.end(), [](double g) { return g == 7.0; }));
  e.e_bond = 0;
  e.EvalNbt1(1);  // the site on the sphere feels no push: its gradient is that of the pairs alone
  std::vector<double> before = e.gradient;
  e.use_bp = false;
  std::fill(e.gradient.begin(), e.gradient.end(), 7.0);
  e.EvalNbt1(1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(before[3 * std::size_t(e.l2g[on]) + k], e.gradient[3 * std::size_t(e.l2g[on]) + k]);
  EXPECT_EQ(e.e_spare1, 0.0);
}

// The optimum distance and well depth of the pair list's Lennard-Jones records: main-chain sites two to four
// residues apart take the helical values while every residue between them is helical, the others the radius sum and
// the table's row; a lone residue with a side chain has no main-chain bond for its terminal angle and is refused.
TEST(SfEngine, HelicalMainChainPairsAndLoneResidues) {
  model m;
  BuildChain(m, "AAAAAAAAA", -57, -47);
  m.SortGroups(false);
  auto s = std::make_unique<setup1_sf>(m, true);
  s->tables = &TestTables();
  for (sf_res& r : s->chn_vector.at(0)) r.state = 0;
  s->chn_vector[0][4].state = 2;
  m.ReplaceCurrentSetup(std::move(s));
  m.GetCurrentSetup().CreateEngine();
  const auto& e = dynamic_cast<const eng1_sf&>(*m.GetCurrentSetup().GetCurrentEngine());
  ASSERT_EQ(e.natm, 9);
  auto pair = [&](int i, int j) -> std::pair<double, double> {  // optimum, well depth
    for (const sf_nbt1& p : e.nbt1_vector)
      if (p.atmi[0] == i && p.atmi[1] == j)
        return {std::pow(2 * std::pow(p.kr, 12) / std::pow(p.kd, 6), 1.0 / 6), std::pow(p.kd, 12) / (4 * std::pow(p.kr, 12))};
    return {0, 0};
  };
  const double lj_fc = e.prm->lj_fc, row = TestTables().SitePair(SfSiteCode('A', 0), SfSiteCode('A', 0));
  const struct { int i, j; bool helical; } cases[] = {
      {0, 2, true}, {0, 4, true}, {5, 8, true}, {3, 5, false}, {2, 6, false}, {0, 5, false}, {1, 8, false}};
  for (const auto& c : cases) {
    const auto [opt, fc] = pair(c.i, c.j);
    EXPECT_NEAR(opt, c.helical ? 0.65 : e.vdwr[c.i] + e.vdwr[c.j], 1e-12) << c.i << " " << c.j;
    EXPECT_NEAR(fc, c.helical ? 0.95 * lj_fc : lj_fc * row, 1e-12) << c.i << " " << c.j;
  }
  EXPECT_EQ(pair(3, 4).first, 0.0);  // neighbours along the main chain are a bond, not a pair

  for (const char* residue : {"K", "G"}) {
    model lone;
    BuildChain(lone, residue, -57, -47);
    lone.SortGroups(false);
    if (residue[0] == 'K') {
      EXPECT_THAT([&] { InstallEngine(lone, TestTables()); }, FailsWith("NT error #2"));
    } else {
      EXPECT_TRUE(InstallEngine(lone, TestTables()).nbt1_vector.empty());
    }
  }
}

// Each main-chain torsion takes its potential and dipole kind from the residue before it (and the one before that)
// being helical and from its two middle residues being strands; only a loop torsion reads the pair tables.
TEST(SfEngine, TorsionKindsFollowTheSecondaryStructure) {
  enum : int { kHelix = 0, kStrand = 1, kCoil = 2 };
  struct Kind { int torkind, diptype; };
  const struct { std::array<int, 5> states; Kind first, second; } cases[] = {
      {{kCoil, kCoil, kCoil, kCoil, kCoil}, {0, 0}, {0, 0}},
      {{kHelix, kCoil, kCoil, kCoil, kCoil}, {1, 1}, {1, 1}},          // a helix two residues back still counts
      {{kCoil, kStrand, kStrand, kCoil, kCoil}, {2, 2}, {0, 2}},
      {{kHelix, kStrand, kStrand, kCoil, kCoil}, {2, 2}, {1, 2}},
      {{kCoil, kCoil, kStrand, kCoil, kCoil}, {0, 2}, {0, 2}},
      {{kHelix, kCoil, kStrand, kStrand, kCoil}, {1, 2}, {2, 2}},
      {{kCoil, kHelix, kHelix, kHelix, kHelix}, {0, 0}, {1, 1}},      // the middle residues' own helix is not looked at
  };
  const std::string sequence = "AGPAA";
  for (const auto& c : cases) {
    model m;
    BuildChain(m, sequence, -57, -47);
    m.SortGroups(false);
    auto s = std::make_unique<setup1_sf>(m, true);
    s->tables = &TestTables();
    for (int r = 0; r < 5; ++r) s->chn_vector.at(0).at(r).state = c.states[r];
    m.ReplaceCurrentSetup(std::move(s));
    m.GetCurrentSetup().CreateEngine();
    const auto& e = dynamic_cast<const eng1_sf&>(*m.GetCurrentSetup().GetCurrentEngine());
    ASSERT_EQ(e.bt3_vector.size(), 2u);
    const Kind kinds[2] = {c.first, c.second};
    for (int t = 0; t < 2; ++t) {
      const sf_bt3& term = e.bt3_vector[t];
      const std::string where = "states " + std::to_string(c.states[0]) + std::to_string(c.states[1]) +
                                std::to_string(c.states[2]) + std::to_string(c.states[3]) + " term " + std::to_string(t);
      const char r1 = sequence[t + 1], r2 = sequence[t + 2];
      EXPECT_EQ(term.torkind, kinds[t].torkind) << where;
      EXPECT_EQ(term.diptype, kinds[t].diptype) << where;
      EXPECT_EQ(term.nodip, r2 == 'P') << where;
      if (term.torkind == 0) {
        for (int q = 0; q < 6; ++q) EXPECT_DOUBLE_EQ(term.fs[q], 0.75 * TestTables().Torsion(r1, r2)[q]) << where;
      } else {
        EXPECT_EQ(term.fs[3], term.torkind == 1 ? 0.807732 : -2.80308) << where;
        EXPECT_EQ(term.fs[4], term.torkind == 1 ? 31.28 : 7.209) << where;
      }
      if (term.diptype == 0) {
        EXPECT_EQ(term.dipfs, TestTables().Dipole(r1, r2)) << where;
      }
    }
  }
}

// Main-chain bonds take the proline length when their second residue is a proline; an angle is a strand angle when
// its vertex is in a strand, else helical when one of the three residues before the vertex is, whatever the vertex.
TEST(SfEngine, MainChainBondLengthsAndAngleClasses) {
  model m;
  BuildChain(m, "APGAAAAG", -57, -47);
  m.SortGroups(false);
  auto s = std::make_unique<setup1_sf>(m, true);
  s->tables = &TestTables();
  const int states[] = {2, 2, 0, 1, 2, 0, 2, 2};
  std::vector<sf_res>& chain = s->chn_vector.at(0);
  ASSERT_EQ(chain.size(), 8u);
  for (std::size_t r = 0; r < chain.size(); ++r) chain[r].state = states[r];
  m.ReplaceCurrentSetup(std::move(s));
  m.GetCurrentSetup().CreateEngine();
  const auto& e = dynamic_cast<const eng1_sf&>(*m.GetCurrentSetup().GetCurrentEngine());
  const auto& residues = dynamic_cast<const setup1_sf&>(m.GetCurrentSetup()).chn_vector[0];
  for (std::size_t k = 0; k + 1 < residues.size(); ++k) {
    const sf_bt1& bond = e.bt1_vector.at(k);
    EXPECT_EQ(bond.atmi[0], residues[k].loc_varind[0]);
    EXPECT_EQ(bond.atmi[1], residues[k + 1].loc_varind[0]);
    EXPECT_DOUBLE_EQ(bond.opt, k == 0 ? 0.352 : 0.38126) << k;  // A-P, then P-G: only the second residue counts
    EXPECT_DOUBLE_EQ(bond.fc, 51700.0);
  }
  struct Class {
    int type;
    double opt, fc;
  };
  const Class loop{0, -0.319972, 35.75}, helix{1, -0.0712161, 181.7}, strand{2, -0.543596, 40.12};
  const Class expected[] = {loop, loop, strand, helix, helix, helix};  // vertices: residues 1 to 6
  for (std::size_t t = 0; t < std::size(expected); ++t) {
    const sf_bt2& angle = e.bt2_vector.at(t);
    EXPECT_EQ(angle.atmi[1], residues[t + 1].loc_varind[0]);
    EXPECT_EQ(angle.type, expected[t].type) << "vertex " << t + 1;
    EXPECT_DOUBLE_EQ(angle.opt, expected[t].opt) << "vertex " << t + 1;
    EXPECT_DOUBLE_EQ(angle.fc, expected[t].fc * e.prm->angle_fc_scale) << "vertex " << t + 1;
    EXPECT_DOUBLE_EQ(angle.fc_rep, e.prm->angle_rep);
  }
  EXPECT_EQ(e.bt2_vector.size(), std::size(expected));  // alanine, proline and glycine have no side-chain angle
}

// The field of the point query is minus the gradient of its potential; a straight main-chain angle, which a line
// search can reach, is held and evaluated; isoleucine's side-chain site sits on CG1.
TEST(SfEngine, PointQueriesStraightAnglesAndIsoleucine) {
  model m;
  BuildChain(m, "GDGKIG", 180, 180);
  eng1_sf& e = InstallEngine(m, TestTables());
  const auto& chain = dynamic_cast<setup1_sf&>(m.GetCurrentSetup()).chn_vector[0];
  EXPECT_EQ(chain[4].site_atom[1]->builder_id & 0xFF, 0x21);
  const float p[3] = {0.31f, -0.42f, 0.77f};
  float field[3];
  const float phi = e.GetESP(p, field);
  EXPECT_NE(phi, 0.0f);
  for (int k = 0; k < 3; ++k) {
    float up[3] = {p[0], p[1], p[2]}, down[3] = {p[0], p[1], p[2]};
    up[k] += 1e-3f, down[k] -= 1e-3f;
    const double numeric = -(double(e.GetESP(up, nullptr)) - e.GetESP(down, nullptr)) / 2e-3;
    EXPECT_NEAR(field[k], numeric, 2e-3 * std::abs(phi) + 1e-3) << k;
  }
  const float on_site[3] = {float(e.crd[0]), float(e.crd[1]), float(e.crd[2])};
  EXPECT_EQ(e.GetVDWSurf(on_site, nullptr), 1.0e35f);
  for (int i = 0; i < 3; ++i)  // the first three main-chain sites on a line, nearly
    for (int k = 0; k < 3; ++k) e.crd[3 * e.l2g[chain[i].loc_varind[0]] + k] = k == 0 ? 0.38 * i : i == 1 ? 1e-4 : 0.0;
  e.Compute(1, false);
  EXPECT_TRUE(std::isfinite(e.energy));
}

// Two waters beside a chain, marked as solvation marks them: with explicit solvent each of their oxygens pairs with
// every other site; the potential leaves them out and the surface function does not. Waters before the chain in the
// atom list are refused by their order.
TEST(SfEngine, SolventSitesComeLastAndPairWithEverySite) {
  const auto water = [](model& m, double x) {
    atom& o = m.AddAtom(atom(element(8), Position{float(x), 0, 0}));
    o.flags |= kSolvent;
    for (const Position& h : {Position{float(x) + 0.096f, 0, 0}, Position{float(x) - 0.024f, 0.093f, 0}})
      m.AddBond(bond(&o, &m.AddAtom(atom(element(1), h)), bondtype(1)));
  };
  const auto install = [](model& m) -> setup1_sf& {
    auto s = std::make_unique<setup1_sf>(m, true);
    s->tables = &TestTables();
    setup1_sf& setup = *s;
    m.ReplaceCurrentSetup(std::move(s));
    m.UpdateIndex();
    setup.UpdateSetupInfo();
    return setup;
  };
  const auto engine = [&](model& m) { return std::make_unique<eng1_sf>(install(m), 1, true, false); };
  model after;
  BuildChain(after, "GAKG", -120, 130);
  water(after, 3.0), water(after, 3.5);
  after.SortGroups(false);
  const std::unique_ptr<eng1_sf> e = engine(after);
  ASSERT_EQ(e->nsolv, 2);
  const int solute = e->Solute();
  int solvent_pairs = 0;
  for (const sf_nbt1& pair : e->nbt1_vector) solvent_pairs += pair.atmi[1] >= solute;
  EXPECT_EQ(solvent_pairs, 2 * solute + 1);
  CopyCRD(after, *e, 0);
  const float oxygen[3] = {float(e->crd[3 * solute]), float(e->crd[3 * solute + 1]), float(e->crd[3 * solute + 2])};
  EXPECT_LT(e->GetESP(oxygen, nullptr), 1.0e35f);
  EXPECT_EQ(e->GetVDWSurf(oxygen, nullptr), 1.0e35f);

  model before;
  water(before, 3.0);
  BuildChain(before, "GAKG", -120, 130);
  before.SortGroups(false);
  EXPECT_THAT([&] { engine(before); }, FailsWith("ordering error : solvent atoms last!"));

  // An atom of the tables whose own index is out of range is named by that index, a protein site as a water.
  for (const bool solvent : {false, true}) {
    model m;
    BuildChain(m, "GAKG", -120, 130);
    water(m, 3.0);
    m.SortGroups(false);
    setup1_sf& setup = install(m);
    atom& a = *(solvent ? setup.sf_atmtab.back() : setup.sf_atmtab[2]);
    ASSERT_EQ((a.flags & kSolvent) != 0, solvent);
    a.setup_index = solvent ? -1 : 999;
    EXPECT_THAT(
        [&] { eng1_sf(setup, 1, solvent, !solvent); },
        FailsWith(solvent ? "ERROR : invalid varind -1 was found!!!" : "ERROR : invalid varind 999 was found!!!"));
  }
}

// A side-chain angle has no repulsion; laid exactly straight it adds only its bend term, fc (-1 - opt)^2.
TEST(SfEngine, StraightSideChainAngleKeepsTheEnergyFinite) {
  model m;
  BuildChain(m, "GKG", -57, -47);
  eng1_sf& e = InstallEngine(m, TestTables());
  const auto side = std::find_if(e.bt2_vector.begin(), e.bt2_vector.end(), [](const sf_bt2& a) { return a.type == 16; });
  ASSERT_NE(side, e.bt2_vector.end());
  ASSERT_EQ(side->fc_rep, 0.0);
  const double* v = &e.crd[3 * e.l2g[side->atmi[1]]];
  for (int end : {0, 2}) {  // both arms along x, 0.25 nm each way
    double* p = &e.crd[3 * e.l2g[side->atmi[end]]];
    p[0] = v[0] + (end == 0 ? -0.25 : 0.25), p[1] = v[1], p[2] = v[2];
  }
  e.Compute(1, false);
  EXPECT_TRUE(std::isfinite(e.energy));
  EXPECT_TRUE(std::all_of(e.gradient.begin(), e.gradient.end(), [](double g) { return std::isfinite(g); }));
  e.EvalBt2(0);
  double bends = 0;
  for (const sf_bt2& a : e.bt2_vector) {
    auto at = [&](int k) { const double* x = &e.crd[3 * e.l2g[a.atmi[k]]]; return Vector3{x[0], x[1], x[2]}; };
    const Vector3 w1 = (at(0) - at(1)).Normalized(), w2 = (at(2) - at(1)).Normalized();
    const double c = std::clamp(w1.Dot(w2), -1.0, 1.0);
    bends += a.fc * (c - a.opt) * (c - a.opt) + (a.fc_rep > 0 ? a.fc_rep / ((1 + c) * (1 + c)) : 0.0);
  }
  EXPECT_NEAR(e.e_angle, bends, 1e-9 * bends);
}

TEST(SfEngine, RigidMotionLeavesTheEnergy) {
  model m;
  BuildChain(m, "AAAAAAAAAAAA", -57, -47);
  eng1_sf& e = InstallEngine(m);
  e.Compute(0, false);
  const double before = e.energy;
  const double c = std::cos(0.7), s = std::sin(0.7);
  for (std::size_t i = 0; i < e.crd.size(); i += 3) {
    const double x = e.crd[i], y = e.crd[i + 1];
    e.crd[i] = c * x - s * y + 1.3;
    e.crd[i + 1] = s * x + c * y - 0.4;
    e.crd[i + 2] += 2.1;
  }
  e.Compute(0, false);
  EXPECT_NEAR(e.energy, before, 1e-9 * std::abs(before));
}

// Builds the engine of a chain whose sites lie far from one another, so that no charge acts on another site and
// every layer is fully exposed; the engine's progress lines go to lines.
const eng1_sf& IsolatedSitesEngine(model& m, const std::string& sequence, std::vector<std::string>& lines) {
  BuildChain(m, sequence, 180, 180);
  auto s = std::make_unique<setup1_sf>(m, true);
  s->tables = &TestTables();
  int n = 0;
  for (auto& chain : s->chn_vector)
    for (sf_res& r : chain)
      for (int site = 0; site < r.nsite; ++site, ++n)
        r.site_atom[site]->SetCRD(0, 1000.0f * std::cos(0.6f * n), 1000.0f * std::sin(0.6f * n), 37.0f * n);
  s->log = [&](const std::string& line) { lines.push_back(line); };
  m.ReplaceCurrentSetup(std::move(s));
  m.GetCurrentSetup().CreateEngine();
  return dynamic_cast<const eng1_sf&>(*m.GetCurrentSetup().GetCurrentEngine());
}

TEST(SfTitration, IsolatedGroupsTitrateAtTheirExposedValues) {
  model m;
  std::vector<std::string> lines;
  const eng1_sf& e = IsolatedSitesEngine(m, "GDGKG", lines);
  std::map<int, double> pka;
  for (std::size_t k = 0; k < e.pka_site.size(); ++k) {
    int group_class, type;
    e.ClassifySite(e.pka_site[k], group_class, type);
    pka[type] = e.pka_value[k];
  }
  EXPECT_NEAR(pka.at(3), 4.375, 1e-3);   // Asp
  EXPECT_NEAR(pka.at(7), 10.445, 1e-3);  // Lys
  EXPECT_EQ(pka.count(0) + pka.count(1), 2u);  // the two ends
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("cycle = "); }), 250);
  // Lys charged, Asp charged; the residue charge states record them.
  const std::string& states = *m.ref_civ->front().p_state;
  EXPECT_EQ(states[1], 0x09);
  EXPECT_EQ(states[3], 0x11);
}

// The N-terminus, an aspartate and the C-terminus leave a net charge near -1. The correction spreads it over the
// negative sites of charge2 only; charge1 and the atoms keep the titration charges.
TEST(SfTitration, NetChargeIsNeutralisedInTheElectrostaticChargesOnly) {
  model m;
  std::vector<std::string> lines;
  const eng1_sf& e = IsolatedSitesEngine(m, "GDG", lines);
  const double q = std::accumulate(e.charge1.begin(), e.charge1.end(), 0.0);
  ASSERT_LT(q, -0.5);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("NET NEGATIVE: "); }), 1);
  const long negative = std::count_if(e.charge1.begin(), e.charge1.end(), [](double c) { return c < -0.05; });
  ASSERT_EQ(negative, 2);  // the aspartate and the C-terminus
  for (int i = 0; i < e.natm; ++i) {
    EXPECT_NEAR(e.charge2[i], e.charge1[i] + (e.charge1[i] < -0.05 ? -q / negative : 0.0), 1e-12) << i;
    EXPECT_EQ(e.stp->sf_atmtab[i]->charge, e.charge1[i]) << i;
  }
  EXPECT_NEAR(std::accumulate(e.charge2.begin(), e.charge2.end(), 0.0), 0.0, 1e-12);
}

TEST(SfEngine, HelicalPolyAlanineMinimisesAndKeepsItsTemperature) {
  model m;
  BuildChain(m, std::string(16, 'A'), -57, -47);
  eng1_sf& e = InstallEngine(m);
  DefineSecondaryStructure(m);
  const std::string helix = *m.ref_civ->front().state;
  ASSERT_NE(helix.find("4444444444"), std::string::npos);
  GeomOptSettings settings{.ask_settings = false, .limit_steps = true, .max_steps = 400};
  DoGeomOpt(m, settings, [](const Frame&) { return false; });
  CopyCRD(m, e, 0);
  double mean = 0;
  for (const sf_bt1& b : e.bt1_vector) mean += Vector3{e.crd[3 * b.atmi[0]], e.crd[3 * b.atmi[0] + 1], e.crd[3 * b.atmi[0] + 2]}.DistanceTo({e.crd[3 * b.atmi[1]], e.crd[3 * b.atmi[1] + 1], e.crd[3 * b.atmi[1] + 2]});
  mean /= static_cast<double>(e.bt1_vector.size());
  EXPECT_NEAR(mean, 0.381, 0.003);
  DefineSecondaryStructure(m);
  EXPECT_EQ(m.ref_civ->front().state->substr(0, 10), helix.substr(0, 10));

  // The run's own couplings (random force 0.0005, thermostat dt / 50 fs). The random force settles within about
  // 15,000 steps; it holds the mean of T0 / T at 1, so the mean temperature lies above 300 K by the fluctuations.
  std::vector<std::string> log;
  m.log = [&](const std::string& line) { log.push_back(line); };
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::mt19937 random(9);
  moldyn_langevin md(e, 2.0, [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(random); });
  md.langevin_random_fc = 4850.0;
  md.langevin_coupling = 0.0005;
  md.temperature_rtime = 50.0;
  double sum = 0;
  int samples = 0;
  for (int step = 0; step < 40000; ++step) {
    md.TakeMDStep(true, false);
    if (step >= 20000) sum += md.KineticEnergyToTemperature(md.ekin), ++samples;
  }
  DefineSecondaryStructure(m);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NEAR(sum / samples, 300.0, 15.0);
  // One line every 100 steps, and the assignment's report, go to the model's log.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("langevin_random_fc = "); }), 400);
  EXPECT_EQ(log.back(), "DefineSecondaryStructure() is ready.");
}

TEST(SfEngine, LangevinRefusesOtherEngines) {
  model m;
  BuildChain(m, "AAAA", -57, -47);
  m.SortGroups(false);
  m.GetCurrentSetup().CreateEngine();
  ASSERT_NE(m.GetCurrentSetup().GetCurrentEngine(), nullptr);
  EXPECT_THAT([&] { moldyn_langevin(*m.GetCurrentSetup().GetCurrentEngine(), 1.0, [] { return 0.5; }); },
              FailsWith("engsf cast failed!"));
  auto s = std::make_unique<setup1_sf>(m, true);
  s->UpdateSetupInfo();
  eng1_sf e(*s, 1, false, false);
  EXPECT_THAT([&] { moldyn_langevin(e, 1.0, [] { return 0.5; }); }, FailsWith("engsf must use implicit solvation!"));
}

// A poly-Ala PDB file written from a built chain, read back and reduced; a chain with other residues is refused by
// its first missing pair; an edit hands the model back to the all-atom force field.
TEST(SfSetup, PdbFilesRealProteinsAndEdits) {
  const TemporaryFolder folder;
  const std::string file = (folder / "ala.pdb").string();
  {
    model built;
    BuildChain(built, std::string(8, 'A'), -57, -47);
    built.SortGroups(false);
    std::ofstream out(file);
    int serial = 0;
    const char* names[] = {"N", "CA", "C"};
    for (const auto& a : built.atom_list) {
      const int id = a->builder_id & 0xFF;
      const char* name = id < 3 ? names[id] : id == 0x10 ? "O" : id == 0x11 ? "OXT" : id == 0x20 ? "CB" : nullptr;
      if (!name || a->el.GetAtomicNumber() == 1) continue;
      const float* p = a->GetCRD(0);
      out << Sprintf("ATOM  %5d  %-3s ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00           %s\n", ++serial, name,
                     a->id[2] + 1, 10 * p[0], 10 * p[1], 10 * p[2], std::string(1, name[0]));
    }
    out << "END\n";
  }
  model m;
  std::vector<pdb_chain_data> chains;
  RandomGenerator random(3);
  ReadPDBAtoms(m, file, chains, -1, random);
  m.identify_chains = IdentifyChains;
  eng1_sf& e = InstallEngine(m);
  EXPECT_EQ(e.natm, 8);
  e.Compute(1, false);
  EXPECT_TRUE(std::isfinite(e.energy));

  // A file in which no protein chain is found (its first residue lacks CA) is refused, not given an energy of 0.
  std::ofstream(file) << "ATOM      1  N   ALA A   1       0.000   0.000   0.000  1.00  0.00           N\n"
                         "ATOM      2  C   ALA A   1       1.500   0.000   0.000  1.00  0.00           C\n"
                         "ATOM      3  N   ALA A   2       2.000   1.000   0.000  1.00  0.00           N\n"
                         "ATOM      4  CA  ALA A   2       3.400   1.000   0.000  1.00  0.00           C\n"
                         "ATOM      5  C   ALA A   2       4.000   2.300   0.000  1.00  0.00           C\nEND\n";
  model broken;
  chains.clear();
  ReadPDBAtoms(broken, file, chains, -1, random);
  broken.identify_chains = IdentifyChains;
  EXPECT_THAT([&] { InstallEngine(broken); }, FailsWith("finds no protein chain"));

  model protein;
  BuildChain(protein, "ARNDCQ", 180, 180);
  auto s = std::make_unique<setup1_sf>(protein, true);
  protein.ReplaceCurrentSetup(std::move(s));
  EXPECT_THAT([&] { protein.GetCurrentSetup().CreateEngine(); }, FailsWith("loopdip.txt RN"));

  m.DoEnergy();
  m.RemoveAtom(m.atom_list.size() - 1);
  EXPECT_EQ(m.GetCurrentSetup().GetClassName(), "allmm");
  for (const auto& a : m.atom_list) EXPECT_FLOAT_EQ(float(a->mass), a->el.GetAtomicMass());
  m.DoEnergy();
  ASSERT_NE(m.GetCurrentSetup().GetCurrentEngine(), nullptr);
  EXPECT_EQ(dynamic_cast<eng1_sf*>(m.GetCurrentSetup().GetCurrentEngine()), nullptr);
  EXPECT_TRUE(std::isfinite(m.GetCurrentSetup().GetCurrentEngine()->energy));
}

}  // namespace
}  // namespace osprey::mm

