// Slater overlaps against numerical integration in SciPy (tests/fixtures/eht/overlaps.txt, made by
// scripts/eht_judge.py overlaps), and the edge cases of the auxiliary integrals and the cut-offs.
#include <cmath>
#include <fstream>
#include <sstream>

#include "eht/engine.h"
#include "support/test_support.h"

namespace osprey {
namespace {

struct OverlapCase {
  EhtAtom row, column;
  int la = 0, lb = 0;
  Point3 d{};
  std::vector<double> block;
};

EhtAtom AtomWithShell(std::istringstream& in, int& l) {
  EhtAtom atom;
  Shell shell;
  in >> l >> shell.n >> shell.zeta1 >> shell.zeta2 >> shell.c1 >> shell.c2;
  atom.shells[l] = shell;
  atom.atNumber = 1;
  return atom;
}

std::vector<OverlapCase> ReadCases() {
  std::ifstream file(FixturePath("eht/overlaps.txt"));
  std::vector<OverlapCase> cases;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("#")) continue;
    std::istringstream in(line);
    if (line.starts_with("case")) {
      std::string word;
      in >> word;
      OverlapCase c;
      c.row = AtomWithShell(in, c.la);
      c.column = AtomWithShell(in, c.lb);
      in >> c.d[0] >> c.d[1] >> c.d[2];
      cases.push_back(c);
      continue;
    }
    for (double v; in >> v;) cases.back().block.push_back(v);
  }
  return cases;
}

std::vector<double> EngineBlock(const EhtAtom& row, const EhtAtom& column, int la, int lb, const Point3& d) {
  const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * 1.889644746;
  return ShellPairBlock(la, lb, CalcAtomPairOverlap(row, column, r, la, lb), MakeBondFrame(d));
}

TEST(SlaterOverlap, EveryShellPairMatchesNumericalIntegration) {
  const std::vector<OverlapCase> cases = ReadCases();
  ASSERT_EQ(cases.size(), 34u);
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "shells " << c.la << "-" << c.lb << " d " << c.d[0] << " " << c.d[1]);
    const std::vector<double> block = EngineBlock(c.row, c.column, c.la, c.lb, c.d);
    ASSERT_EQ(block.size(), c.block.size());
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_NEAR(block[i], c.block[i], 1e-6) << "element " << i;
  }
}

TEST(SlaterOverlap, ExchangingTheAtomsTransposesTheBlock) {
  for (const OverlapCase& c : ReadCases()) {
    const Point3 back{-c.d[0], -c.d[1], -c.d[2]};
    const std::vector<double> forward = EngineBlock(c.row, c.column, c.la, c.lb, c.d);
    const std::vector<double> reverse = EngineBlock(c.column, c.row, c.lb, c.la, back);
    const int na = 2 * c.la + 1, nb = 2 * c.lb + 1;
    for (int mu = 0; mu < na; ++mu)
      for (int nu = 0; nu < nb; ++nu) EXPECT_NEAR(forward[mu * nb + nu], reverse[nu * na + mu], 1e-12);
  }
}

TEST(SlaterOverlap, SignRuleOfTheBondFrame) {
  // Along z: p row against s column, and the d-d and f-f diagonal terms of the bond frame.
  EhtAtom atom;
  atom.shells[0] = {2, -20, 1.6, 0, 1, 0};
  atom.shells[1] = {2, -10, 1.6, 0, 1, 0};
  atom.shells[2] = {3, -10, 2.0, 0, 1, 0};
  atom.shells[3] = {4, -10, 2.2, 0, 1, 0};
  const Point3 up{0, 0, 1.5};
  const double r = 1.5 * 1.889644746;
  const BondFrame frame = MakeBondFrame(up);
  const auto sp = CalcAtomPairOverlap(atom, atom, r, 1, 0);
  EXPECT_NEAR(ShellPairBlock(1, 0, sp, frame)[2], -sp[0], 1e-15);
  EXPECT_NEAR(ShellPairBlock(0, 1, CalcAtomPairOverlap(atom, atom, r, 0, 1), frame)[2],
              CalcAtomPairOverlap(atom, atom, r, 0, 1)[0], 1e-15);
  const auto dd = CalcAtomPairOverlap(atom, atom, r, 2, 2);
  const std::vector<double> ddBlock = ShellPairBlock(2, 2, dd, frame);
  EXPECT_NEAR(ddBlock[1 * 5 + 1], dd[0], 1e-15);   // dz2, dz2: sigma
  EXPECT_NEAR(ddBlock[3 * 5 + 3], -dd[1], 1e-15);  // dxz, dxz: -pi
  EXPECT_EQ(dd[3], 0.0);                           // no phi term below f-f
  const auto ff = CalcAtomPairOverlap(atom, atom, r, 3, 3);
  EXPECT_NEAR(ShellPairBlock(3, 3, ff, frame)[3 * 7 + 3], -ff[2], 1e-15);  // fxyz, fxyz: -delta
  EXPECT_NE(ff[3], 0.0);
}

TEST(SlaterOverlap, AuxiliaryIntegralsMatchTheirDefinitions) {
  // B_k(tau) = integral of eta^k exp(-tau eta) over [-1, 1], by Simpson's rule, to the 1e-7 at which the series
  // of the engine stops; |tau| around 0.05 (sinh series),
  // 0.5 and 9 (block lengths change), negative and positive.
  for (double tau : {0.0, 0.049, -0.049, 0.49, 0.51, -0.51, 4.49, 4.51, 8.9, -9.1, 12.0}) {
    const double zeta1 = 2.0 + tau, zeta2 = 2.0 - tau, r = 1.0;  // tau = (zeta1 - zeta2) r / 2
    std::array<double, 48> a{}, b{};
    SlaterAuxIntegrals(a, b, zeta1, zeta2, r, 14);
    for (int k = 0; k <= 14; ++k) {
      const int steps = 20000;
      double sum = 0;
      for (int i = 0; i <= steps; ++i) {
        const double eta = -1 + 2.0 * i / steps;
        const double w = i == 0 || i == steps ? 1 : (i % 2 ? 4 : 2);
        sum += w * std::pow(eta, k) * std::exp(-tau * eta);
      }
      sum *= 2.0 / steps / 3;
      EXPECT_NEAR(b[k], sum, 1e-6 * std::max(1.0, std::abs(sum))) << "tau " << tau << " k " << k;
    }
  }
  std::array<double, 48> a{}, b{};
  SlaterAuxIntegrals(a, b, 2.0, 2.0, 1.0, 4);
  EXPECT_EQ(b[2], 2.0 / 3);
  EXPECT_EQ(b[3], 0.0);
  EXPECT_NEAR(a[1], std::exp(-2.0) * (1 / 2.0 + 1 / 4.0), 1e-15);
  // Far pairs: |rho| above 165 gives zeros, 165 itself is computed.
  SlaterAuxIntegrals(a, b, 165.0, 165.0, 1.0, 4);
  EXPECT_GT(a[0], 0.0);
  SlaterAuxIntegrals(a, b, 165.5, 165.5, 1.0, 4);
  EXPECT_EQ(a[0], 0.0);
  EXPECT_EQ(b[0], 0.0);
}

TEST(SlaterOverlap, OneSOverlapIsTheClosedForm) {
  EhtAtom h;
  h.shells[0] = {1, -13.6, 1.3, 0, 1, 0};
  for (double r : {0.5, 1.4, 3.0, 8.0}) {
    const double x = 1.3 * r;
    EXPECT_NEAR(CalcAtomPairOverlap(h, h, r, 0, 0)[0], std::exp(-x) * (1 + x + x * x / 3), 1e-12);
  }
}

TEST(SlaterOverlap, WeightOfTheFirstExponent) {
  // A single-zeta d shell counts with its coefficient, unless the atom gives no first d or f coefficient at all;
  // a second coefficient of 0 leaves the shell single-zeta whatever its second exponent.
  EhtAtom s;
  s.shells[0] = {2, -20, 1.6, 0, 1, 0};
  const auto dWith = [&](double c1, double zeta2, double c2) {
    EhtAtom d;
    d.shells[2] = {3, -10, 2.0, zeta2, c1, c2};
    return CalcAtomPairOverlap(s, d, 2.5, 0, 2)[0];
  };
  const double unit = dWith(1, 0, 0);
  ASSERT_GT(std::abs(unit), 0.01);
  EXPECT_DOUBLE_EQ(dWith(0.5, 0, 0), 0.5 * unit);
  EXPECT_DOUBLE_EQ(dWith(0, 0, 0), unit);
  EXPECT_DOUBLE_EQ(dWith(0.5, 5.0, 0), 0.5 * unit);
  EhtAtom withF;
  withF.shells[2] = {3, -10, 2.0, 0, 0, 0};
  withF.shells[3] = {4, -10, 2.2, 0, 1, 0};
  EXPECT_EQ(CalcAtomPairOverlap(s, withF, 2.5, 0, 2)[0], 0.0);
}

EhtRun TwoAtoms(double separation, double rho) {
  EhtRun run;
  run.cell.numAtoms = 2;
  run.cell.atoms.resize(2);
  run.cell.atoms[0].shells[0] = {1, -13.6, 1.3, 0, 1, 0};  // hydrogen-like: s
  EhtAtom& heavy = run.cell.atoms[1];                    // s, p, d and f
  heavy.shells = {Shell{2, -20, 1.6, 0, 1, 0}, Shell{2, -10, 1.5, 0, 1, 0}, Shell{3, -12, 2.0, 0, 1, 0},
                  Shell{4, -9, 2.2, 0, 1, 0}};
  heavy.loc = {0.3, -0.4, separation};
  run.details.rho = rho;
  run.orbitalLookup = {0, 1};
  run.numOrbs = 17;
  return run;
}

TEST(CellOverlaps, CutOffsFormsAndZeroedPairs) {
  const double r = std::sqrt(0.09 + 0.16 + 1.0);
  std::vector<double> block;
  // Home cell: only the rows of the second atom against the columns of the first.
  EhtRun run = TwoAtoms(1.0, 10);
  CalcCellOverlaps(run, block, true, {0, 0, 0});
  for (int i = 0; i < 17; ++i) {
    for (int j = 0; j < 17; ++j) {
      if (!(i >= 1 && j == 0)) {
        EXPECT_EQ(block[i * 17 + j], 0.0) << i << " " << j;
      }
    }
  }
  EXPECT_NE(block[1 * 17 + 0], 0.0);
  // A pair exactly at the cut-off is filled, one just beyond it is not.
  run.details.rho = r;
  CalcCellOverlaps(run, block, true, {0, 0, 0});
  EXPECT_NE(block[1 * 17 + 0], 0.0);
  run.details.rho = r - 1e-9;
  CalcCellOverlaps(run, block, true, {0, 0, 0});
  EXPECT_EQ(block[1 * 17 + 0], 0.0);
  // Translated cell: each atom meets its own image, and the block is in sum-and-difference form.
  run.details.rho = 10;
  const Point3 t{2.5, 0, 0};
  CalcCellOverlaps(run, block, false, t);
  EXPECT_NEAR(block[0], 2 * std::exp(-1.3 * 2.5 * 1.889644746) *
                            (1 + 1.3 * 2.5 * 1.889644746 + std::pow(1.3 * 2.5 * 1.889644746, 2) / 3), 1e-12);
  // ZERO OVERLAPS: an atom pair without INTER only in the home block, with INTER only in translated ones.
  run.details.overlapsOff = {{ContributionKind::Atom, false, 0, 1}};
  CalcCellOverlaps(run, block, true, {0, 0, 0});
  EXPECT_EQ(block[1 * 17 + 0], 0.0);
  CalcCellOverlaps(run, block, false, t);
  EXPECT_NE(block[0 * 17 + 1], 0.0);
  run.details.overlapsOff[0].interCell = true;
  CalcCellOverlaps(run, block, false, t);
  for (int j = 1; j < 17; ++j) EXPECT_EQ(block[0 * 17 + j], 0.0);
  EXPECT_NE(block[0], 0.0);  // the atom with its own image stays
}

TEST(CellOverlaps, SumAndDifferenceFormOfTwoRawValues) {
  // Only atom 1's image overlaps atom 0 (the reverse pair lies beyond the cut-off): O(1, 0) = b, O(0, 1) = 0.
  EhtRun run = TwoAtoms(1.0, 2.0);
  run.cell.atoms[1].shells = {Shell{1, -13.6, 1.3, 0, 1, 0}, Shell{}, Shell{}, Shell{}};
  run.cell.atoms[1].loc = {0, 0, 1.5};
  run.numOrbs = 2;
  std::vector<double> block;
  CalcCellOverlaps(run, block, false, {0, 0, -1.0});  // atom 1 moved to z = 0.5 near atom 0; atom 0 moved away
  const double x = 1.3 * 0.5 * 1.889644746, b = std::exp(-x) * (1 + x + x * x / 3);
  EXPECT_NEAR(block[0 * 2 + 1], b, 1e-12);   // a + b with a = 0
  EXPECT_NEAR(block[1 * 2 + 0], b, 1e-12);   // b - a
  CalcCellOverlaps(run, block, false, {0, 0, 1.0});  // now only O(0, 1)
  EXPECT_NEAR(block[0 * 2 + 1], b, 1e-12);
  EXPECT_NEAR(block[1 * 2 + 0], -b, 1e-12);
}

}  // namespace
}  // namespace osprey
