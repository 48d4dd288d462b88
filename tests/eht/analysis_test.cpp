// Occupations, populations, Hamiltonian factors, printers and geometry helpers, on small hand-made cases.
#include <cmath>
#include <complex>
#include <cstring>
#include <sstream>
#include <set>

#include "base/text.h"
#include "eht/crystal.h"
#include "eht/engine.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

Eigenset Levels(std::vector<double> energies) {
  Eigenset set;
  set.dim = int(energies.size());
  set.val = std::move(energies);
  return set;
}

TEST(Occupations, FillingAndTheDegenerateHomo) {
  struct Case {
    std::vector<double> energies;
    double electrons;
    std::vector<double> expected;
    bool message;
  };
  const double third = 4.0 / 3;
  const std::vector<Case> cases{
      {{-3, -2, -1}, 0, {0, 0, 0}, false},
      {{-3, -2, -1}, 3, {2, 1, 0}, false},
      {{-3, -2, -2 + 5e-7}, 3, {2, 0.5, 0.5}, true},
      {{-3, -2e-7, 0, 2e-7}, 6, {2, third, third, third}, true},
      {{-3, 0, 1e-6}, 3, {2, 1, 0}, false},               // exactly 1e-6 apart: not degenerate
      {{-3, -2, -2 + 7e-7, -2 + 1.4e-6}, 3, {2, 0.5, 0.5, 0}, true},  // each compared with the HOMO
      {{-3, -2}, 9, {2, 2}, false},
  };
  for (const Case& c : cases) {
    EhtRun run;
    std::vector<double> occupations(c.energies.size(), 0.0);
    CheckHomoDegeneracy(run, occupations, c.electrons, Levels(c.energies));
    for (std::size_t i = 0; i < occupations.size(); ++i) EXPECT_NEAR(occupations[i], c.expected[i], 1e-12);
    EXPECT_EQ(!run.out.report.empty(), c.message);
  }
  EhtRun run;
  run.details.orbitalOccups = {{0, 1.0}, {7, 2.0}};  // the second lies outside the levels and is passed over
  std::vector<double> occupations(3, 0.0);
  CheckHomoDegeneracy(run, occupations, 4, Levels({-3, -2, -1}));
  EXPECT_THAT(occupations, ElementsAre(1, 2, 0));
}

TEST(Populations, ModifiedSplitAndZeroDenominators) {
  EhtRun run;
  run.numOrbs = 3;
  run.orbitalLookup = {0, 2};
  run.cell.numAtoms = 2;
  run.cell.atoms.resize(2);
  run.cell.atoms[0].numValence = 4;
  run.cell.atoms[1].numValence = 1;
  // Orbitals 0 and 1 on atom 0, orbital 2 on atom 1; orbital 2 carries no net population, nor does orbital 1.
  const std::vector<double> p{1.2, 0.0, 0.4, 0.0, 0.0, 0.0, 0.4, 0.0, 0.0};
  std::vector<double> q, charges;
  ModifiedMullikenSplit(run, p, q, charges);
  EXPECT_DOUBLE_EQ(q[2], 0.4 / 1.2);
  EXPECT_EQ(q[1 * 3 + 2], 0.0);  // P(1,1) + P(2,2) = 0
  EXPECT_DOUBLE_EQ(charges[0], 4 - (1.2 + 0.4 / 1.2 * 1.2));
  EXPECT_DOUBLE_EQ(charges[1], 1.0);
}

TEST(Hamiltonian, WolfsbergHelmholzFactors) {
  EXPECT_DOUBLE_EQ(WolfsbergHelmholzFactor(-13.6, -13.6, 1.75, true), -23.8);
  EXPECT_NEAR(WolfsbergHelmholzFactor(-10, -20, 1.75, true), -27.777777777777, 1e-9);
  EXPECT_DOUBLE_EQ(WolfsbergHelmholzFactor(-10, -20, 1.75, false), -26.25);
  EXPECT_NEAR(WolfsbergHelmholzFactor(-10, -20, 2.0, true), -31.481481481481, 1e-9);
  EXPECT_DOUBLE_EQ(WolfsbergHelmholzFactor(-10, -20, 2.0, false), -30.0);
  EXPECT_EQ(WolfsbergHelmholzFactor(5, -5, 1.75, true), 0.0);  // Hi + Hj = 0
}

TEST(Solver, RefusesAnOverlapThatIsNotPositiveDefinite) {
  Eigenset set;
  EXPECT_FALSE(SolveGeneralizedEigenproblem(std::vector<double>{1, 0, 0, 2}, std::vector<double>{1, 2, 0, 1}, 2, set));
  EXPECT_TRUE(SolveGeneralizedEigenproblem(std::vector<double>{1, 1, 0, 2}, std::vector<double>{1, 0, 0, 1}, 2, set));
  EXPECT_NEAR(set.val[0], 1.5 - std::sqrt(1.25), 1e-12);
  EXPECT_GT(set.vectR[0] + set.vectR[1], 0.0);  // the largest component is positive
  EXPECT_TRUE(SolveGeneralizedEigenproblem(std::vector<double>{-4}, std::vector<double>{2}, 1, set));
  EXPECT_DOUBLE_EQ(set.val[0], -2);
  EXPECT_DOUBLE_EQ(set.vectR[0], 1 / std::sqrt(2.0));
}

TEST(Sparsify, ModulusAtTheThresholdIsRemoved) {
  std::vector<double> packed{1.0, 0.375, 0.5, 1.0};
  SparsifyHermitianPacked(packed, 2, 0.625);
  EXPECT_THAT(packed, ElementsAre(1.0, 0.0, 0.0, 1.0));
  packed = {1.0, 0.375, 0.5001, 1.0};
  SparsifyHermitianPacked(packed, 2, 0.625);
  EXPECT_EQ(packed[1], 0.375);
}

EhtRun CarbonAndHydrogen() {
  EhtRun run;
  run.cell.numAtoms = 3;
  run.cell.atoms.resize(3);
  run.cell.atoms[0].symbol = "C";
  run.cell.atoms[0].shells[0].n = 2;
  run.cell.atoms[0].shells[1].n = 2;
  run.cell.atoms[1].atNumber = -1;
  run.cell.atoms[2].symbol = "H";
  run.cell.atoms[2].shells[0].n = 1;
  BuildOrbitalLookupTable(run);
  return run;
}

TEST(Report, OrbitalLabelsLookupAndRanges) {
  EhtRun run = CarbonAndHydrogen();
  EXPECT_THAT(run.orbitalLookup, ElementsAre(0, -1, 4));
  EXPECT_EQ(GetAtomOrbitalRange(run, 0), (std::array<int, 2>{0, 4}));
  EXPECT_EQ(GetAtomOrbitalRange(run, 1), (std::array<int, 2>{-1, -1}));
  EXPECT_EQ(GetAtomOrbitalRange(run, 2), (std::array<int, 2>{4, 5}));
  EXPECT_EQ(MapOrbNumToName(run, 2), "C(  1) 2py");
  EXPECT_EQ(MapOrbNumToName(run, 4), "H(  3) 1s");
  EhtRun iron;
  iron.cell.numAtoms = 1;
  iron.cell.atoms.resize(1);
  iron.cell.atoms[0].symbol = "FE";
  iron.cell.atoms[0].shells[2].n = 3;
  BuildOrbitalLookupTable(iron);
  EXPECT_EQ(MapOrbNumToName(iron, 2), "FE(  1) 3dxy");
  EXPECT_EQ(MapOrbNumToName(iron, 1), "FE(  1) 3z2");
  EXPECT_EQ(CenterTextString(run, "abc", 18), "       abc         ");  // 7 blanks before, 9 after
}

TEST(Report, MatrixBlocksFitTheLineWidth) {
  EhtRun run;
  std::vector<double> m(2 * 15, 0.5);
  PrintLabeledMatrix(run, m, 2, 15, false, 1e-4, 80);
  int headers = 0;
  for (const std::string& piece : run.out.report) headers += piece == "    ";
  EXPECT_EQ(headers, 3);  // blocks of 7, 7 and 1 columns
  run.out.report.clear();
  PrintLabeledMatrix(run, std::vector<double>{1e-4, 1, 2, 3, 4, 5}, 2, 3, true, 1e-4, 80);
  const std::string text = Join(run.out.report, "");
  EXPECT_THAT(text, HasSubstr("       1        2     \n   1   0.0000   3.0000\n   2   1.0000   4.0000\n   3   2.0000   5.0000\n"));
  run.out.report.clear();
  PrintLabeledMatrix(run, m, 2, 15, false, 1e-4, 19);
  EXPECT_THAT(run.out.report, ElementsAre("\n\n"));
}

TEST(Report, CellImageIndices) {
  const std::array<int, 3> one{1, 1, 1};
  EXPECT_EQ(CellImageIndex(one, {1, 0, 0}), 1);
  EXPECT_EQ(CellImageIndex(one, {-1, 0, 0}), 1);
  EXPECT_EQ(CellImageIndex(one, {0, 0, 0}), 0);
  EXPECT_EQ(CellImageIndex(one, {0, 0, 1}), 9);
  std::set<int> seen;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      for (int z = -1; z <= 1; ++z) {
        const int index = CellImageIndex(one, {double(x), double(y), double(z)});
        EXPECT_EQ(index, CellImageIndex(one, {double(-x), double(-y), double(-z)}));
        seen.insert(index);
      }
  EXPECT_EQ(seen.size(), 14u);
  EXPECT_EQ(*seen.rbegin(), 13);
}

// H = [[1, 1 + i], [1 - i, 2]], S = 1: levels 0 and 3. The written vectors are the conjugates of the solutions, so both
// levels, phased to a real largest coefficient, write the imaginary part -1/sqrt(6) = -0.4082 and never +0.4082.
TEST(Report, WrittenWaveFunctionsAreTheConjugatesOfTheSolutions) {
  EhtRun run;
  run.cell.numAtoms = 2;
  run.cell.atoms.resize(2);
  for (EhtAtom& atom : run.cell.atoms) {
    atom.symbol = "H";
    atom.shells[0].n = 1;
  }
  BuildOrbitalLookupTable(run);
  run.numOrbs = 2;
  const std::vector<double> h{1, 1, 1, 2}, s{1, 0, 0, 1};
  ASSERT_TRUE(SolveComplexGeneralized(h, s, 2, run.eigenset));
  EXPECT_NEAR(run.eigenset.val[1], 3, 1e-12);
  const std::vector<double> im = WrittenImaginaryParts(run.eigenset);
  // The written z solves conj(H) z = E z: row 0 reads z0 + (1 - i) z1 = E z0.
  for (int k = 0; k < 2; ++k) {
    const std::complex<double> z0(run.eigenset.vectR[2 * k], im[2 * k]), z1(run.eigenset.vectR[2 * k + 1], im[2 * k + 1]);
    EXPECT_NEAR(std::abs(z0 + std::complex<double>(1, -1) * z1 - run.eigenset.val[k] * z0), 0, 1e-12) << k;
  }
  EXPECT_NEAR(im[2], -1 / std::sqrt(6.0), 1e-12);  // level 3: (1 - i, 2) / sqrt(6)
  run.details.printWavefunctions = 1;
  PrintWavefunctionsAndMulliken(run);
  const std::string text = Join(run.out.report, "");
  const std::size_t imaginary = text.find("***> IMAGINARY:");
  ASSERT_NE(imaginary, std::string::npos);
  const std::string block = text.substr(imaginary);
  const auto Count = [&block](const std::string& word) {
    int count = 0;
    for (std::size_t at = block.find(word); at != std::string::npos; at = block.find(word, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(Count("-0.4082"), 2) << block;
  EXPECT_EQ(Count("0.4082"), 2) << block;
}

// Pair (0, 1) holds only an upper value, pair (0, 2) only a lower one, pair (1, 2) and the last diagonal lie at or below
// the threshold: five positions, each pair written alike from both of its rows.
TEST(Report, SparseAndRawDumpsOfPairedTriangles) {
  const std::vector<double> m{1, 0.5, 0, 0, 0, 1e-5, -0.25, -1e-5, 1e-6};
  std::vector<std::string> lines;
  PrintSparseMatrix(lines, m, 3, 1e-5);
  std::ostringstream raw;
  WriteRaw(raw, m, 3);
  ASSERT_EQ(raw.str().size(), 9 * sizeof(double));
  std::vector<double> back(9);
  std::memcpy(back.data(), raw.str().data(), raw.str().size());
  EXPECT_EQ(back, m);
  EXPECT_THAT(lines, ElementsAre("3\n", "5\n", "3\n", "1\n", "1\n", "1.000000 0.0\n", "0.500000 0.000000\n",
                                 "0.000000 -0.250000\n", "0.500000 0.000000\n", "0.000000 -0.250000\n", "0\n", "1\n",
                                 "2\n", "0\n", "0\n"));
}

TEST(Geometry, ZmatrixPlacement) {
  EhtRun run;
  std::vector<EhtAtom> atoms(4);
  for (int i = 0; i < 4; ++i) atoms[i].whichAtom = i;
  atoms[1].zmat = {{0, 0, 0}, 1.0, 0, 0};
  atoms[2].zmat = {{1, 0, 0}, 1.5, 90, 0};
  atoms[3].zmat = {{2, 1, 0}, 1.2, 90, 90};
  ZmatrixToCartesian(run, atoms, 4, 0, false);
  EXPECT_EQ(atoms[1].loc, (Point3{0, 0, 1}));
  EXPECT_NEAR(atoms[2].loc[0], 1.5, 1e-12);
  EXPECT_NEAR(atoms[2].loc[2], 1.0, 1e-12);
  // The dihedral (0, 1, 2, 3) of 90 degrees puts atom 3 off the x-z plane, 1.2 from atom 2 at right angles.
  EXPECT_NEAR(atoms[3].loc[0], 1.5, 1e-12);
  EXPECT_NEAR(std::abs(atoms[3].loc[1]), 1.2, 1e-12);
  EXPECT_NEAR(atoms[3].loc[2], 1.0, 1e-12);
  // A straight chain stays on the axis, also when converted again.
  std::vector<EhtAtom> chain(4);
  for (int i = 1; i < 4; ++i) chain[i] = EhtAtom{.whichAtom = i, .zmat = {{i - 1, std::max(i - 2, 0), 0}, 1.0, 180, 0}};
  for (int pass = 0; pass < 2; ++pass) {
    ZmatrixToCartesian(run, chain, 4, 0, false);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(chain[i].loc[2], i, 1e-12);
  }
}

TEST(Geometry, MatchingAtomsAndLatticeVectors) {
  std::vector<EhtAtom> atoms(3);
  atoms[0].atNumber = 6;
  atoms[1].atNumber = 1;
  atoms[2].atNumber = -1;
  const std::vector<Point3> lattice{{2, 0, 0}, {-1, 1.7320508, 0}, {0, 0, 3}};
  const std::vector<Point3> before{{0, 0, 0}, {0.5, 0, 0}, {9, 9, 9}};
  const std::vector<Point3> after{{0, 0, 0}, {-1.5, 0, 0}, {5, 5, 5}};  // atom 1 one lattice vector away
  std::vector<int> map;
  EXPECT_TRUE(MapEquivalentAtoms(after, before, lattice, 1, atoms, map, 0.001));
  EXPECT_THAT(map, ElementsAre(0, 1, -1));
  EXPECT_FALSE(MapEquivalentAtoms(after, before, lattice, 0, atoms, map, 0.001));
  std::array<std::array<double, 3>, 3> m{};
  const std::vector<Point3> images{{1, 1.7320508, 0}, {-2, 0, 0}};
  EXPECT_TRUE(MatchVectorsWithTolerance(lattice, images, 2, m, 0.001));
  EXPECT_EQ(m[0], (std::array<double, 3>{1, 1, 0}));
  EXPECT_EQ(m[1], (std::array<double, 3>{-1, 0, 0}));
  // One position against another: the first translation that lands on it, none for a molecule.
  std::array<int, 3> t{9, 9, 9};
  EXPECT_TRUE(MatchPositionInLattice({0.5, 0, 0}, {0.5, 0, 0.0005}, lattice, 3, t, 0.001));
  EXPECT_EQ(t, (std::array<int, 3>{0, 0, 0}));
  EXPECT_TRUE(MatchPositionInLattice({-0.5, 1.7320508, 3}, {0.5, 0, 0}, lattice, 3, t, 0.001));
  EXPECT_EQ(t, (std::array<int, 3>{0, 1, 1}));
  EXPECT_FALSE(MatchPositionInLattice({-0.5, 1.7320508, 3}, {0.5, 0, 0}, lattice, 2, t, 0.001));
  EXPECT_FALSE(MatchPositionInLattice({2.5, 0, 0}, {0.5, 0, 0}, lattice, 0, t, 0.001));
  EXPECT_TRUE(MatchPositionInLattice({2.5, 0, 0}, {0.5, 0, 0}, lattice, 1, t, 0.001));
  EXPECT_EQ(t, (std::array<int, 3>{1, 0, 0}));
}

TEST(Report, LatticeLinesAndContactsOfAChain) {
  EhtRun run;
  run.cell.dim = 1;
  run.cell.numAtoms = 1;
  run.cell.atoms.resize(2);
  run.cell.atoms[0].symbol = "C";
  run.cell.atoms[1].loc = {2.4, 0, 0};
  run.cell.tvects[0] = {0, 1};
  run.details.printDistanceMat = 1;
  PrintLatticeParameters(run);
  PrintDistanceMatrix(run);
  const std::string text = Join(run.out.report, "");
  EXPECT_THAT(text, HasSubstr("#Dimensionality: 1\n#Lattice Vectors\n(a) 2.400000 0.000000 0.000000\n"));
  EXPECT_THAT(text, testing::Not(HasSubstr("(b)")));
  EXPECT_THAT(text, HasSubstr("# Inter-Cell distances less than 2.5000 Angstroms:\n"
                              "Atom: 1  Atom: 1 in cell (1 0 0)  Distance 2.4000 A\n"));
}

TEST(Electrostatics, FreeAtomOccupationsAndTheDShellMessage) {
  EhtRun run;
  run.cell.numAtoms = 3;
  run.cell.atoms.resize(3);
  for (EhtAtom& atom : run.cell.atoms) atom.shells[0] = atom.shells[1] = Shell{2, -10, 1.5, 0, 1, 0};
  run.cell.atoms[0].numValence = 2;
  run.cell.atoms[1].numValence = 4;
  run.cell.atoms[2].numValence = 1;
  run.cell.atoms[2].shells[1] = {};
  run.cell.atoms[2].shells[2] = Shell{3, -12, 2.0, 0, 1, 0};
  for (int a = 0; a < 3; ++a) run.cell.atoms[a].loc = {1.5 * a, 0, 0};
  BuildOrbitalLookupTable(run);
  EXPECT_THAT(AOOccupations(run), ElementsAre(2, 0, 0, 0, 2, 2, 0, 0, 1, 0, 0, 0, 0, 0));
  run.eigenset = Levels(std::vector<double>(run.numOrbs, -1.0));
  run.orbitalOccups.assign(run.numOrbs, 0.0);
  PrintDistanceMatrix(run);
  CapturedMessages messages;
  EvalElectrostatics(run);
  EXPECT_THAT(messages.texts, ElementsAre("You can't optimize structures with d orbitals yet... sorry."));
  EXPECT_TRUE(std::isfinite(run.totalE));
}

// Methane's atomic levels, C 2s -21.4 and 2p -11.4 below and above four H 1s -13.6, filled from the lowest.
TEST(Electrostatics, ElectronsFillTheLowestAtomicLevels) {
  EhtRun run;
  run.cell.numAtoms = 6;
  run.cell.atoms.resize(6);
  run.cell.atoms[0].shells[0] = Shell{2, -21.4, 1.625, 0, 1, 0};
  run.cell.atoms[0].shells[1] = Shell{2, -11.4, 1.625, 0, 1, 0};
  for (int a = 1; a < 5; ++a) run.cell.atoms[a].shells[0] = Shell{1, -13.6, 1.3, 0, 1, 0};
  run.cell.atoms[5].atNumber = -1;  // a dummy atom has no levels
  run.cell.atoms[5].shells[0] = Shell{1, -99, 1.0, 0, 1, 0};
  BuildOrbitalLookupTable(run);
  const std::vector<std::pair<double, double>> cases{
      {8, 2 * -21.4 + 3 * 2 * -13.6}, {3, 2 * -21.4 - 13.6}, {0, 0}, {20, 2 * -21.4 + 8 * -13.6 + 6 * -11.4}};
  for (const auto& [electrons, energy] : cases) {
    run.cell.numElectrons = electrons;
    EXPECT_NEAR(FillAtomicLevels(run), energy, 1e-12) << electrons << " electrons";
  }
}

}  // namespace
}  // namespace osprey
