// Charge, zeta and Muller iterations: the single steps against hand-computed values, and whole runs that converge or
// stop at their cycle limit.
#include <cmath>

#include "base/text.h"
#include "eht/engine.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

// One carbon-like atom with four orbitals (s, three p) and four valence electrons.
EhtRun OneAtom() {
  EhtRun run;
  EhtAtom atom;
  atom.symbol = "C";
  atom.atNumber = 6;
  atom.numValence = 4;
  atom.shell(ShellKind::S) = {2, -21.4, 1.625, 0, 0, 0};
  atom.shell(ShellKind::P) = {2, -11.4, 1.625, 0, 0, 0};
  atom.varyParams = true;
  atom.chgCoeffs = {{{1, -10, -21.4}, {0, 0, -11.4}, {0, 0, 0}}};
  run.cell.atoms = {atom};
  run.cell.numAtoms = run.cell.numRawAtoms = 1;
  run.numOrbs = 4;
  run.orbitalLookup = {0};
  return run;
}

TEST(ChargeIteration, StepsOfTheEdgeCases) {
  // s 1.2 and p 2.6 electrons: q = 0.2; the s target is 0.04 - 2 - 21.4 = -23.36, and a step of 0.1 moves Hii from
  // -21.4 by a tenth of the way.
  const std::vector<double> occupations{1.2, 0.9, 0.9, 0.8};
  struct Case {
    bool variable;
    int steps;          // steps taken with the same occupations, after a first one with `first`
    double expectedStep;  // of the last step
  };
  {
    EhtRun run = OneAtom();
    run.details.chgLambda = 0.1;
    EXPECT_FALSE(ChargeIterationStep(run, occupations));
    EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::S).hii, -21.596, 1e-12);
    EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::P).hii, -11.4, 1e-12);
    EXPECT_THAT(Join(run.out.report, ""), HasSubstr("0 C S:-23.3600 P:-11.4000 \n"));
    // The same occupations again: nothing changed, so the atom is left and the step converges.
    EXPECT_TRUE(ChargeIterationStep(run, occupations));
    EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::S).hii, -21.596, 1e-12);
  }
  {
    // VARIABLE: the first step is min(1, LAMPRI 0.25); a later one DAMP1 over the largest change, 0.1 / 0.8.
    EhtRun run = OneAtom();
    run.details.chgVariableStep = true;
    EXPECT_FALSE(ChargeIterationStep(run, occupations));
    EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::S).hii, -21.4 + (-23.36 + 21.4) * 0.25, 1e-12);
    const double before = run.cell.atoms[0].shell(ShellKind::S).hii;
    const std::vector<double> later{0.4, 0.9, 0.9, 0.8};  // s changes by 0.8; q = 1
    EXPECT_FALSE(ChargeIterationStep(run, later));
    EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::S).hii, before + (1 - 10 - 21.4 - before) * 0.125, 1e-12);
  }
  {
    // MAX IT 5 with TOLER 0 and changing occupations: the fifth step stops the iteration and says so.
    EhtRun run = OneAtom();
    run.details.chgMaxIterations = 5;
    for (int i = 1; i <= 5; ++i) {
      const std::vector<double> occ{1.0 + 0.01 * i, 1, 1, 1};
      EXPECT_EQ(ChargeIterationStep(run, occ), i == 5) << i;
    }
    EXPECT_TRUE(run.notConverged);
    EXPECT_THAT(Join(run.out.report, ""), HasSubstr("did not converge within 5 steps"));
  }
  {
    // An atom that is not varied keeps its Hii and gets no line.
    EhtRun run = OneAtom();
    run.cell.atoms[0].varyParams = false;
    EXPECT_TRUE(ChargeIterationStep(run, occupations));
    EXPECT_EQ(Join(run.out.report, ""), ";Charge Iteration Step... New parms:\n");
  }
}

TEST(ChargeIteration, CoefficientLinesMatchWholeSymbols) {
  EhtRun run;
  run.cell.atoms.resize(3);
  run.cell.atoms[0].symbol = "C";
  run.cell.atoms[1].symbol = "Cl";
  run.cell.atoms[2].symbol = "H";
  run.cell.numAtoms = 3;
  const std::vector<std::string> lines{"CL 1 2 3 4 5 6 7 8 9", "c 0 0 -21.4 0 0 -11.4 0 0 0"};
  std::size_t cursor = 0;
  ParseChargeIterLine(run, lines, cursor, 2);
  EXPECT_EQ(run.cell.atoms[0].chgCoeffs[0][2], -21.4);
  EXPECT_EQ(run.cell.atoms[0].chgCoeffs[1][2], -11.4);
  EXPECT_EQ(run.cell.atoms[1].chgCoeffs[2][2], 9);
  EXPECT_EQ(run.cell.atoms[2].chgCoeffs[0][2], 0);
}

TEST(ZetaIteration, ShiftsFollowTheChargeChange) {
  EhtRun run;
  run.cell.atoms.resize(2);
  run.cell.atoms[0].symbol = "H";
  run.cell.atoms[0].shell(ShellKind::S) = {1, -13.6, 1.3, 0, 0, 0};
  run.cell.atoms[1].symbol = "C";
  run.cell.atoms[1].shell(ShellKind::S) = {2, -21.4, 1.625, 0, 0, 0};
  run.cell.atoms[1].shell(ShellKind::P) = {2, -11.4, 1.625, 0, 0, 0};
  run.cell.numAtoms = 2;
  UpdateZetas(run, {}, true, 0.0002);
  const std::vector<double> charges{0.1, 0.1};
  EXPECT_FALSE(UpdateZetas(run, charges, false, 0.0002));
  EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::S).zeta1, 1.3 + 0.003, 1e-12);
  EXPECT_NEAR(run.cell.atoms[1].shell(ShellKind::S).zeta1, 1.625 + 0.00175, 1e-12);
  EXPECT_NEAR(run.cell.atoms[1].shell(ShellKind::P).zeta1, 1.625 + 0.00175, 1e-12);
  // No change of charge: the total shift is 0, below the tolerance.
  EXPECT_TRUE(UpdateZetas(run, charges, false, 0.0002));
}

// The zeta iteration ends at 100 counted cycles (99 after a reset) whatever the charge iteration's MAX IT says.
TEST(ZetaIteration, StopsAtItsOwnCycleLimit) {
  EhtRun run;
  run.cell.atoms.resize(1);
  run.cell.atoms[0].symbol = "H";
  run.cell.atoms[0].shell(ShellKind::S) = {1, -13.6, 1.3, 0, 0, 0};
  run.cell.numAtoms = 1;
  run.details.doChgIt = true;
  run.details.chgMaxIterations = 5;
  UpdateZetas(run, {}, true, 0.0001);
  int cycles = 0;
  bool converged = false;
  while (!converged && cycles < 200) {
    const std::vector<double> charge{cycles % 2 ? 0.0 : 0.1};  // a charge that keeps swinging never settles
    converged = UpdateZetas(run, charge, false, 0.0001);
    ++cycles;
  }
  EXPECT_EQ(cycles, 99);
  EXPECT_TRUE(run.notConverged);
}

TEST(MullerIteration, HydrogenGroupAndMixing) {
  // Hii line: label, initial occupation (1.7 counts as 1), k2, k1, k0; exponent line: z2, z1, z0.
  const std::vector<std::string> job =
      Lines("t\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 0.74\nelectrons\n2\nmuller iteration\nmuller parms\n1\n"
            "1,2\nH 1.7 0.0 -10.0 -13.6\n0.0 0.1 1.3\n");
  EhtRun run;
  ParseEhtInput(run, job, StandardEhtParameters());
  for (const EhtAtom& atom : run.cell.atoms) {
    EXPECT_NEAR(atom.shell(ShellKind::S).hii, -23.6, 1e-12);
    EXPECT_NEAR(atom.shell(ShellKind::S).zeta1, 1.4, 1e-12);
    EXPECT_TRUE(atom.varyParams);
  }
  EXPECT_TRUE(run.details.doMullerIt);
  // One electron an atom again: the formula gives -23.6 and 1.4, so nothing moves and the step converges; with
  // 1.2 electrons Hii -13.6 - 12 = -25.6 is mixed in by 0.2: -23.6 - 0.4.
  EXPECT_TRUE(MullerIterationStep(run, std::vector<double>{1.0, 1.0}));
  EXPECT_FALSE(MullerIterationStep(run, std::vector<double>{1.2, 1.2}));
  EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::S).hii, -24.0, 1e-12);
  EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::S).zeta1, 1.4 + 0.2 * 0.02, 1e-12);
  // Three equivalent atoms with 1.0, 1.2 and 1.4 electrons are all evaluated at 1.2.
  EhtRun three;
  ParseEhtInput(three,
                Lines("t\nmolecular\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 0.74\n3 H 0 0 1.48\nelectrons\n3\n"
                      "muller iteration\nmuller parms\n1\n1-3\nH 1 0.0 -10.0 -13.6\n0.0 0.1 1.3\nequiv atoms\n1\n1-3\n"),
                StandardEhtParameters());
  MullerIterationStep(three, std::vector<double>{1.0, 1.2, 1.4});
  for (const EhtAtom& atom : three.cell.atoms) EXPECT_NEAR(atom.shell(ShellKind::S).hii, -24.0, 1e-12);
  // A mixing factor that overflows the mixed parameters stops the run instead of passing them to the integrals.
  EhtRun wild;
  ParseEhtInput(wild,
                Lines("t\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 0.74\nelectrons\n2\nmuller iteration\n"
                      "muller mix 1e308\nmuller parms\n1\n1,2\nH 1 0.0 -10.0 -13.6\n0.0 0.1 1.3\n"),
                StandardEhtParameters());
  EXPECT_THAT([&] { MullerIterationStep(wild, std::vector<double>{1.2, 1.2}); },
              FailsWith("The Muller iteration gave H parameters that are no finite numbers (MULLER MIX 1e+308)."));
}

// Two equivalent atoms with s and d shells but no p: their d orbitals follow the s orbital at once, so the group's d
// occupation is the sum of orbitals 1 to 5 of each atom, as it is for an atom on its own.
TEST(MullerIteration, EquivalentAtomsWithoutPShell) {
  EhtRun run;
  EhtAtom atom;
  atom.symbol = "X";
  atom.shell(ShellKind::S) = {4, -8.0, 1.5, 0, 0, 0};
  atom.shell(ShellKind::D) = {3, -10.0, 4.0, 0, 1, 0};
  atom.varyParams = true;
  atom.mullerHii[0][0] = -8.0;
  atom.mullerZeta[0][0] = 1.5;
  atom.mullerHii[2] = {-10.0, 0, 0, -1.0, 0, 0, 0};  // Hii(d) = -10 - d
  atom.mullerZeta[2] = {4.0, 0, 0, 0.1};             // zeta(d) = 4 + 0.1 d
  run.cell.atoms = {atom, atom};
  run.cell.numAtoms = run.cell.numRawAtoms = 2;
  run.cell.equivAtoms = {EquivAtoms{{0, 1}}};
  run.numOrbs = 12;
  run.orbitalLookup = {0, 6};
  // s 1.0 and five d orbitals of 0.4 on each atom: d = 2, so Hii(d) -12 is mixed in by 0.2 and zeta(d) 4.2 likewise.
  const std::vector<double> occupations{1.0, 0.4, 0.4, 0.4, 0.4, 0.4, 1.0, 0.4, 0.4, 0.4, 0.4, 0.4};
  EXPECT_FALSE(MullerIterationStep(run, occupations));
  for (const EhtAtom& a : run.cell.atoms) {
    EXPECT_NEAR(a.shell(ShellKind::D).hii, -10.4, 1e-12);
    EXPECT_NEAR(a.shell(ShellKind::D).zeta1, 4.04, 1e-12);
    EXPECT_NEAR(a.shell(ShellKind::S).hii, -8.0, 1e-12);
  }
}

// Whole runs: a charge iteration with a tolerance converges; one without any stops at MAX IT and says so.
TEST(ChargeIteration, RunsConvergeOrStopAtTheirLimit) {
  const std::string head =
      "CO\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 O 0 0 1.13\nelectrons\n10\ncharge iteration\nvary\n1-2\n";
  const std::string coefficients =
      "param\n2\nC 0 -11.9 -21.4 0 -9.9 -11.4 0 0 0\nO 0 -14 -32.3 0 -12 -14.8 0 0 0\nend_charge\n";
  struct Case {
    std::string settings;
    bool converged;
  };
  for (const Case& c : {Case{"toler\n0.0001\n", true}, Case{"max it\n3\n", false}}) {
    SCOPED_TRACE(c.settings);
    CapturedMessages messages;
    const EhtResult result = RunEhtJob(Lines(head + c.settings + coefficients), StandardEhtParameters(), {});
    ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
    EXPECT_EQ(result.converged, c.converged);
    const std::string report = Join(result.report, "");
    EXPECT_EQ(report.find("did not converge") == std::string::npos, c.converged);
    EXPECT_THAT(report, HasSubstr("#Fermi_Energy:"));
  }
}

// MAX IT bounds the charge steps of each geometry: a Walsh series whose every step converges in 7 steps, with a
// MAX IT of 12, converges at every step (counted over the run, the second step stopped at 5 and the later ones at 1).
TEST(ChargeIteration, EveryWalshStepHasTheWholeStepLimit) {
  const std::string job =
      "CO\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 O 0 0 1000\nwalsh\n1 4\n!1.10,1.16\nelectrons\n10\n"
      "average properties\ncharge iteration\nvary\n1-2\ntoler\n0.0001\nmax it\n12\nparam\n2\n"
      "C 0 -11.9 -21.4 0 -9.9 -11.4 0 0 0\nO 0 -14 -32.3 0 -12 -14.8 0 0 0\nend_charge\n";
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  EXPECT_TRUE(result.converged);
  const std::string report = Join(result.report, "");
  EXPECT_EQ(report.find("did not converge"), std::string::npos);
  for (int step = 0; step < 4; ++step) {
    const auto begin = report.find(Sprintf("#Walsh_step:  %d", step));
    const auto end = step < 3 ? report.find(Sprintf("#Walsh_step:  %d", step + 1)) : report.size();
    ASSERT_NE(begin, std::string::npos);
    const std::string part = report.substr(begin, end - begin);
    int steps = 0;
    for (auto at = part.find(";Charge Iteration Step"); at != part.npos; at = part.find(";Charge Iteration Step", at + 1))
      ++steps;
    EXPECT_GT(steps, 2) << step;
  }
}

// A Muller iteration that never meets its tolerance stops at the cycle limit in every Walsh step, not only in the first.
TEST(MullerIteration, EveryWalshStepHasTheWholeCycleLimit) {
  const std::string job =
      "H2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 1000\nwalsh\n1 2\n!0.7,0.8\nelectrons\n2\n"
      "muller iteration\nmuller e tol -1\nmuller parms\n1\n1,2\nH 1 0.0 -10.0 -13.6\n0.0 0.1 1.3\n";
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  EXPECT_FALSE(result.converged);
  const std::string report = Join(result.report, "");
  const std::string stop = "; The Muller iteration did not converge within 100 cycles.\n";
  const auto second = report.find("#Walsh_step:  1");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(report.rfind(stop, second), std::string::npos);
  EXPECT_NE(report.find(stop, second), std::string::npos);
}

}  // namespace
}  // namespace osprey
