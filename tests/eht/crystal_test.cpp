// Crystal runs of the engine: Bloch sums, k-point sets, the filling of the levels of all k points, bands, DOS and
// COOP, judged by closed forms, by invariants and by ASE (scripts/eht_crystal_judge.py).
#include <chrono>
#include <cmath>
#include <complex>
#include <map>
#include <sstream>

#include "base/text.h"
#include "eht/crystal.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& pieces) { return Join(pieces, ""); }

EhtResult RunOk(const std::string& job) {
  CapturedMessages messages;
  EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
  EXPECT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts.back());
  return result;
}

// The energies of the band block, one vector per k point.
std::vector<std::vector<double>> Bands(const EhtResult& result, int n) {
  std::vector<std::vector<double>> bands;
  for (std::size_t i = 0; i < result.band.size(); ++i) {
    if (!result.band[i].starts_with("; K point:")) continue;
    std::vector<double> levels;
    for (int j = 1; j <= n; ++j) levels.push_back(std::stod(result.band.at(i + j)));
    bands.push_back(levels);
  }
  return bands;
}

double Value(const std::string& report, const std::string& key) {
  const auto at = report.find(key);
  EXPECT_NE(at, report.npos) << key;
  return at == report.npos ? 0.0 : std::stod(report.substr(at + key.size()));
}

// Net charges of the "# AVERAGE NET CHARGES" block.
std::vector<double> AverageCharges(const std::string& report) {
  std::vector<double> charges;
  std::istringstream in(report.substr(report.find("# AVERAGE NET CHARGES")));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line) && !line.starts_with("There are"))
    charges.push_back(std::stod(line.substr(line.rfind(' '))));
  return charges;
}

// A hydrogen chain of spacing a (1s: -13.6 eV, exponent 1.3), `cells` atoms a cell, ten overlap cells.
std::string Chain(int cells, const std::string& mode, const std::string& tail) {
  std::string job = "chain\n" + mode + "\ngeometry\n" + std::to_string(cells + 1) + "\n";
  for (int i = 0; i <= cells; ++i) job += Sprintf("%d H %g 0 0\n", i + 1, double(i));
  return job + Sprintf("lattice\n1\n10\n1 %d\nelectrons\n%d\n", cells + 1, cells) + tail;
}

double ChainOverlap(double r) {
  const double x = 1.3 * r * 1.889644746;
  return std::exp(-x) * (1 + x + x * x / 3);
}

double ChainLevel(double k) {
  double s = 1;
  for (int m = 1; m <= 10; ++m) s += 2 * ChainOverlap(m) * std::cos(2 * M_PI * k * m);
  return -13.6 * (1.75 * s - 0.75) / s;
}

// The first value of the row of atom 2 in the averaged reduced overlap populations: that of atoms 1 and 2.
double ReducedOverlapPopulationOfTheFirstPair(const std::string& report) {
  std::istringstream matrix(report.substr(report.find("; Average Reduced Mulliken")));
  for (std::string line; std::getline(matrix, line);) {
    std::istringstream words(line);
    std::string first;
    if (words >> first && first == "2") {
      double value = 0;
      words >> value;
      return value;
    }
  }
  return 0;
}

TEST(CrystalRun, HydrogenChainFollowsItsClosedFormInFatAndThin) {
  const std::string band = "band\n20\n2\nG 0 0 0\nX 0.5 0 0\n";
  const auto fat = Bands(RunOk(Chain(1, "fat", band)), 1);
  const auto thin = Bands(RunOk(Chain(1, "thin", band)), 1);
  ASSERT_EQ(fat.size(), 21u);
  for (std::size_t i = 0; i < fat.size(); ++i) {
    EXPECT_NEAR(fat[i][0], ChainLevel(0.5 * double(i) / 20), 1e-6) << i;
    EXPECT_EQ(fat[i][0], thin[i][0]);
  }
  EXPECT_NEAR(fat.front()[0], -19.124, 5e-4);
  EXPECT_NEAR(fat.back()[0], 18.988, 5e-4);
  // Two atoms a cell fold the band: the Gamma point holds the single cell's Gamma and X levels.
  const auto folded = Bands(RunOk(Chain(2, "fat", "band\n1\n2\nG 0 0 0\nX 0.5 0 0\n")), 2);
  ASSERT_EQ(folded.size(), 2u);
  EXPECT_NEAR(folded[0][0], ChainLevel(0), 1e-6);
  EXPECT_NEAR(folded[0][1], ChainLevel(0.5), 1e-6);
  EXPECT_NEAR(folded[1][0], ChainLevel(0.25), 1e-6);
  EXPECT_NEAR(folded[1][1], ChainLevel(0.25), 1e-6);
}

TEST(CrystalRun, ThinWritesItsCutOffAtEveryPointAndRefusesAverages) {
  CapturedMessages messages;
  const EhtResult result =
      RunEhtJob(Lines(Chain(1, "thin", "k points\n3\n0 0 0 1\n0.25 0 0 1\n0.5 0 0 1\naverage properties\n")),
                StandardEhtParameters(), {});
  EXPECT_FALSE(result.ok);
  const std::string report = Joined(result.report);
  std::size_t count = 0;
  for (std::size_t at = report.find("; RHO = 11.010000"); at != report.npos; at = report.find("; RHO =", at + 1))
    ++count;
  EXPECT_EQ(count, 3u);
  EXPECT_THAT(messages.texts, testing::ElementsAre("THIN mode properties calculations aren't implemented yet."));
  EXPECT_THAT(report, HasSubstr(";***& Kpoint: 2 (0.2500 0.0000 0.0000) Weight: 1.000000\n"));
}

// A chain of TiO units tilted out of the line, with s, p and d shells, at a general k point.
EhtRun TitaniumOxideChain(const Point3& shift) {
  EhtRun run;
  const std::string job =
      Sprintf("tio\nfat\ngeometry\n3\n1 Fe %g %g %g\n2 O %g %g %g\n3 Fe %g %g %g\nlattice\n1\n4\n1 3\nelectrons\n14\n",
              shift[0], shift[1], shift[2], 1.1 + shift[0], 1.2 + shift[1], 0.3 + shift[2], 2.9 + shift[0],
              0.4 + shift[1], 0.2 + shift[2]);
  ParseEhtInput(run, Lines(job), StandardEhtParameters());
  return run;
}

TEST(CrystalRun, BlochSumsOfDShellsAtAGeneralPoint) {
  EhtRun run = TitaniumOxideChain({0, 0, 0});
  const int n = run.numOrbs;
  ASSERT_EQ(n, 13);
  run.overlapCells = BuildOverlapCells(run, false);
  const Point3 k{0.137, 0, 0};
  const std::vector<double> s = BuildOverlapKPacked(run.overlapCells, k);
  // Independent sum over every cell from -4 to 4 of the raw blocks of the molecular routine.
  const Point3 a = CellLatticeVector(run.cell, 0);
  std::vector<std::complex<double>> direct(std::size_t(n) * n, 0.0);
  for (int m = -4; m <= 4; ++m) {
    std::vector<double> block;
    CalcCellOverlaps(run, block, false, {m * a[0], m * a[1], m * a[2]});
    const std::complex<double> phase = std::polar(1.0, 2 * M_PI * k[0] * m);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // Undo the sum-and-difference form: O(i, j) = <i, m | j, 0> = <i, 0 | j, -m>, which S(k) takes with
        // exp(-2 pi i k.(-m)).
        const double bij = block[i * n + j], bji = block[j * n + i];
        const double o = i == j ? bij / 2 : i < j ? (bij - bji) / 2 : (bji + bij) / 2;
        direct[i * n + j] += phase * o;
      }
  }
  for (int i = 0; i < n; ++i) direct[i * n + i] += 1.0;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      EXPECT_NEAR(s[i * n + j], direct[i * n + j].real(), 1e-9) << i << " " << j;
      if (i != j) {
        EXPECT_NEAR(s[j * n + i], direct[i * n + j].imag(), 1e-9) << i << " " << j;
      }
      EXPECT_NEAR(std::abs(direct[i * n + j] - std::conj(direct[j * n + i])), 0.0, 1e-9);  // Hermitian
    }
  // Populations and charge matrix of that point.
  run.overlap = s;
  run.hamiltonian = BuildHamiltonianKPacked(s, FactorMatrix(run), n, run.details.theConst);
  ASSERT_TRUE(SolveComplexGeneralized(run.hamiltonian, s, n, run.eigenset));
  double imaginary = 0;
  for (double v : run.eigenset.vectI) imaginary = std::max(imaginary, std::abs(v));
  EXPECT_GT(imaginary, 1e-3);
  run.orbitalOccups.assign(n, 0.0);
  CheckHomoDegeneracy(run, run.orbitalOccups, 14, run.eigenset);
  std::vector<double> op, net, gross;
  CalcMullikenPopulations(run, s, run.orbitalOccups, run.eigenset, op, net, gross);
  double electrons = 0;
  for (double g : gross) electrons += g;
  EXPECT_NEAR(electrons, 14, 1e-9);
  const std::vector<double> q = MultMatrixVectors(s, n, run.eigenset);
  for (int m = 0; m < n; ++m) {
    double row = 0;
    for (int i = 0; i < n; ++i) row += q[m * n + i];
    EXPECT_NEAR(row, 1.0, 1e-9) << m;
  }
  // Moving every atom by a lattice vector changes no level.
  const std::vector<double> levels = run.eigenset.val;
  EhtRun moved = TitaniumOxideChain(a);
  moved.overlapCells = BuildOverlapCells(moved, false);
  const std::vector<double> s2 = BuildOverlapKPacked(moved.overlapCells, k);
  Eigenset shifted;
  ASSERT_TRUE(SolveComplexGeneralized(BuildHamiltonianKPacked(s2, FactorMatrix(moved), n, 1.75), s2, n, shifted));
  for (int m = 0; m < n; ++m) EXPECT_NEAR(shifted.val[m], levels[m], 1e-8);
}

// The two rows of a printed two-column matrix whose column header is the first line after the line at `at` that is
// not blank: the last two words of each. Returns a position on the second row, from which an untitled block that
// follows is read the same way.
std::size_t TwoRows(const std::string& report, std::size_t at, std::array<std::array<double, 2>, 2>& rows) {
  at = report.find('\n', at);
  while (report.compare(at, 2, "\n\n") == 0) ++at;
  at = report.find('\n', at + 1);
  for (auto& row : rows) {
    const std::size_t end = report.find('\n', at + 1);
    std::vector<std::string> values;
    for (std::string_view w : Split(std::string_view(report).substr(at + 1, end - at - 1), ' '))
      if (!w.empty()) values.emplace_back(w);
    row = {std::stod(values.at(values.size() - 2)), std::stod(values.back())};
    at = end;
  }
  return at - 1;
}

// A chain of an s orbital at x = 0 and one of Hii -10 eV at x = 0.8, a = 2, at k = 0.17: the printed S(K) and
// wave functions against the Bloch sums written out by hand. A cell t adds exp(i theta) O(i, j) + exp(-i theta)
// O(j, i) to S(i, j), O(i, j) being the overlap of orbital i moved by t with orbital j; the report writes the
// conjugate z of each solution c of H c = E S c, with z1 / z0 = conj(c1 / c0) free of the vector's phase. Either sign
// turned alone turns z1 / z0 into its conjugate; both turned together turn the printed S(K).
TEST(CrystalRun, PrintedComplexWaveFunctionsFollowTheBlochSumOfTheReport) {
  const double k = 0.17, a = 2.0, x = 0.8, hii[2] = {-13.6, -10.0}, K = 1.75;
  const std::string job =
      "chain\nfat\ngeometry\n3\n1 H 0 0 0\n2 *X 0.8 0 0\n3 H 2 0 0\nparameters\n"
      "*X 1 1 1 1.3 -10.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nlattice\n1\n3\n1 3\nelectrons\n2\nk points\n1\n0.17 0 0 1\n"
      "print\nwave func\noverlap\nlevels\nend_print\nfco\n2\n1 1\n1\n2\nmo print\n1\n1\n";
  const EhtResult result = RunOk(job);
  const std::string report = Joined(result.report);
  // Both orbitals have the chain's exponent, so ChainOverlap gives every overlap.
  using C = std::complex<double>;
  C s01 = ChainOverlap(x);
  double s00 = 1;
  for (int t = 1; t <= 3; ++t) {
    const C phase = std::polar(1.0, 2 * M_PI * k * t);
    s01 += phase * ChainOverlap(t * a - x) + std::conj(phase) * ChainOverlap(t * a + x);
    s00 += 2 * std::cos(2 * M_PI * k * t) * ChainOverlap(t * a);
  }
  const double d = (hii[0] - hii[1]) / (hii[0] + hii[1]);
  const double f = ((d * d + K) + (1 - K) * d * d * d * d) * 0.5 * (hii[0] + hii[1]);
  const double h00 = (K * s00 - (K - 1)) * hii[0], h11 = (K * s00 - (K - 1)) * hii[1];
  const C h01 = f * s01;
  // det(H - E S) = 0, with S11 = S00.
  const double qa = s00 * s00 - std::norm(s01), qb = -(h00 + h11) * s00 + 2 * f * std::norm(s01),
               qc = h00 * h11 - std::norm(h01);
  const double root = std::sqrt(qb * qb - 4 * qa * qc);
  const double levels[2] = {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)};

  std::array<std::array<double, 2>, 2> overlap, real, imaginary, basisReal, basisImaginary;
  TwoRows(report, report.find("Overlap Matrix S(K)"), overlap);
  EXPECT_NEAR(overlap[0][1], s01.real(), 1e-4);
  EXPECT_NEAR(overlap[1][0], s01.imag(), 1e-4);
  EXPECT_GT(s01.imag(), 0.1);
  const std::size_t system = report.find(";\t***> REAL:", report.find("END FMO"));
  TwoRows(report, system, real);
  TwoRows(report, report.find(";\t***> IMAGINARY:", system), imaginary);
  TwoRows(report, TwoRows(report, report.find("Wavefunctions in FCO basis"), basisReal), basisImaginary);
  // The orbital block for the lobes writes the same coefficients.
  const std::string parms = Joined(result.parms);
  std::istringstream second(parms.substr(parms.find("; 2\n") + 4));
  double re = 0, im = 0;
  second >> re >> im;
  EXPECT_EQ(Sprintf("%.4f %.4f", re, im), Sprintf("%.4f %.4f", real[0][1], imaginary[0][1]));
  for (int m = 0; m < 2; ++m) {
    EXPECT_NEAR(Value(report.substr(system), Sprintf("%d:--->  ", m + 1)), levels[m], 1e-4) << m;
    const C ratio = std::conj(-(h00 - levels[m] * s00) / (h01 - levels[m] * s01));
    const C printed = C(real[m][1], imaginary[m][1]) / C(real[m][0], imaginary[m][0]);
    EXPECT_NEAR(std::abs(printed - ratio), 0, 1e-3) << m << " " << printed << " " << ratio;
    EXPECT_GT(std::abs(ratio.imag()), 0.1);
    // One-atom fragments: the basis coefficients are the printed ones times sqrt(S00), which cancels.
    const C basis = C(basisReal[m][1], basisImaginary[m][1]) / C(basisReal[m][0], basisImaginary[m][0]);
    EXPECT_NEAR(std::abs(basis - ratio), 0, 1e-3) << m;
  }
}

TEST(CrystalRun, OverlapCellsAreNumberedAsTheirIndex) {
  EhtRun run;
  ParseEhtInput(run,
                Lines("t\nfat\ngeometry\n4\n1 H 0 0 0\n2 H 3 0 0\n3 H 0 3 0\n4 H 0 0 3\nlattice\n3\n1 2 1\n1 2\n1 3\n"
                      "1 4\nelectrons\n1\n"),
                StandardEhtParameters());
  const OverlapCells cells = BuildOverlapCells(run, false);
  ASSERT_EQ(cells.cells.size(), 1u + 1 + 3 * 2 + 3 * 5 * 1);
  for (std::size_t c = 0; c < cells.cells.size(); ++c) {
    EXPECT_EQ(OverlapCellIndex(run.cell, cells.cells[c].cell), int(c));
    const auto& t = cells.cells[c].cell;
    EXPECT_EQ(OverlapCellIndex(run.cell, {-t[0], -t[1], -t[2]}), int(c));
  }
  EXPECT_EQ(OverlapCellIndex(run.cell, {0, 3, 0}), -1);
  EXPECT_NEAR(run.details.rho, 3.0 * 2 + 0.01, 1e-12);  // a is the first of the shortest vectors
}

// Fermi level, average energy and charges of a metal with the full mesh and with reduced sets.
TEST(CrystalRun, ReducedKSetsGiveTheFullSetsMetal) {
  // A square net of CH units lying along x, with a partly filled band.
  const std::string net =
      "net\nfat\ngeometry\n4\n1 C 0 0 0\n2 H 1.1 0 0\n3 C 2.6 0 0\n4 C 0 2.6 0\n"
      "lattice\n2\n3 3\n1 3\n1 4\nelectrons\n3\naverage properties\n";
  std::array<int, 3> counts{4, 4, 0};
  const std::vector<Point3> mesh = GenKpointMesh(counts, false, 2, 0.01);
  ASSERT_EQ(mesh.size(), 64u);
  std::string full = "k points\n64\n";
  for (const Point3& k : mesh) full += Sprintf("%.17g %.17g 0 1\n", k[0], k[1]);
  const std::string fullReport = Joined(RunOk(net + full).report);
  const std::string autoReport = Joined(RunOk(net + "k points auto\n4 4 0\n").report);
  EXPECT_THAT(autoReport, HasSubstr(";  The Fermi Level was determined for 32 K points based on\n"));
  // The mirrors x -> -x and y -> -y of the net, made by hand, reduce further.
  EhtRun run;
  ParseEhtInput(run, Lines(net + "k points auto\n4 4 0\n"), StandardEhtParameters());
  EhtSymOp mx, my;
  mx.kind = my.kind = EhtSymOp::Kind::Mirror;
  mx.xform = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
  my.xform = {1, 0, 0, 0, -1, 0, 0, 0, 1};
  const std::vector<EhtSymOp> ops{mx, my};
  GenAutoKpoints(run, ops);
  ASSERT_EQ(run.details.kpoints.size(), 16u);
  std::string reduced = Sprintf("k points\n%d\n", int(run.details.kpoints.size()));
  for (const KPoint& k : run.details.kpoints) reduced += Sprintf("%.17g %.17g 0 %g\n", k.loc[0], k.loc[1], k.weight);
  const std::string reducedReport = Joined(RunOk(net + reduced).report);
  // The operations that the symmetry analysis finds in the structure reduce the automatic set as well.
  const std::string symmetricReport = Joined(RunOk(net + "symmetry\nk points auto\n4 4 0\n").report);
  EXPECT_THAT(symmetricReport, HasSubstr(";  The Fermi Level was determined for 16 K points based on\n"));
  for (const std::string* other : {&autoReport, &reducedReport, &symmetricReport}) {
    EXPECT_NEAR(Value(*other, "#Fermi_Energy:  "), Value(fullReport, "#Fermi_Energy:  "), 1e-6);
    EXPECT_NEAR(Value(*other, "#Average Energy:  "), Value(fullReport, "#Average Energy:  "), 1e-6);
    const auto charges = AverageCharges(*other), fullCharges = AverageCharges(fullReport);
    ASSERT_EQ(charges.size(), fullCharges.size());
    for (std::size_t i = 0; i < charges.size(); ++i) EXPECT_NEAR(charges[i], fullCharges[i], 1e-6);
  }
  EXPECT_GT(std::abs(AverageCharges(fullReport)[0]), 0.05);
}

TEST(CrystalRun, FillingOfLevelsOfWeightedPoints) {
  EhtRun run;
  run.numOrbs = 2;
  run.details.kpoints = {{{0, 0, 0}, 1, 0}, {{0.5, 0, 0}, 3, 0}};
  run.kData = {{{}, {}, {}, {-10, -2}}, {{}, {}, {}, {-8, -1}}};
  SortEnergyLevels(run);
  // One electron a cell: the level at -10 takes 2 x 1/4 of it, the one at -8 the rest, half filled.
  EXPECT_DOUBLE_EQ(FillEnergyLevels(run, 1.0), -8);
  EXPECT_DOUBLE_EQ(run.levels[0].occupation, 2);
  EXPECT_DOUBLE_EQ(run.levels[1].occupation, 2.0 / 3);
  EXPECT_DOUBLE_EQ(run.details.kpoints[1].numFilledBands, 1.0 / 3);
  run.details.justAvgE = true;
  AccumulateAvgOccupations(run);
  EXPECT_DOUBLE_EQ(run.properties.totalE, -10 * 0.5 + -8 * 0.5);
  // Equal weights: each level holds two electrons of the nk x electrons to place, and a degenerate top shares them.
  run.details.kpoints = {{{0, 0, 0}, 1, 0}, {{0.5, 0, 0}, 1, 0}};
  run.kData = {{{}, {}, {}, {-10, -5}}, {{}, {}, {}, {-5, -1}}};
  SortEnergyLevels(run);
  EXPECT_DOUBLE_EQ(FillEnergyLevels(run, 1.5), -5);
  EXPECT_DOUBLE_EQ(run.levels[0].occupation, 2);
  EXPECT_DOUBLE_EQ(run.levels[1].occupation, 0.5);
  EXPECT_DOUBLE_EQ(run.levels[2].occupation, 0.5);
  EXPECT_THAT(Joined(run.out.report), HasSubstr("; >>>>> The HOCO was found to be 2-fold degenerate.\n"));
  AccumulateAvgOccupations(run);
  EXPECT_DOUBLE_EQ(run.properties.totalE, (-10 * 2 + -5 * 0.5 * 2) / 2);
}

// P points a line, the next line's first point being the line's end, and the last special point exactly at the end.
TEST(CrystalRun, BandPathsBetweenSpecialPoints) {
  const SpecialPoint g{{0, 0, 0}, "G"}, x{{0.5, 0, 0}, "X"}, m{{0.5, 0.3, 0}, "M"};
  const std::vector<Point3> path = GenBandKpointPath({10, {g, x, m}});
  ASSERT_EQ(path.size(), 21u);
  EXPECT_NEAR(path[9][0], 0.45, 1e-12);
  EXPECT_NEAR(path[10][0], 0.5, 1e-12);
  EXPECT_NEAR(path[15][1], 0.15, 1e-12);
  EXPECT_EQ(path[20], m.loc);
  EXPECT_EQ(GenBandKpointPath({1, {g, x}}), (std::vector<Point3>{g.loc, x.loc}));
  EXPECT_TRUE(GenBandKpointPath({5, {g}}).empty());
}

TEST(CrystalRun, GraphenePiBandsMeetAtK) {
  // Crystallographic input: the two carbons at 1/3 2/3 and 2/3 1/3 of a cell with gamma = 120 degrees.
  const std::string job =
      "graphene\nfat\ngeometry crystallographic\n4\n1 C 0.3333333333333333 0.6666666666666667 0\n"
      "2 C 0.6666666666666667 0.3333333333333333 0\n3 C 1.3333333333333333 0.6666666666666667 0\n"
      "4 C 0.3333333333333333 1.6666666666666667 0\ncrystal spec\n2.46 2.46 10\n90 90 120\n"
      "lattice\n2\n4 4\n1 3\n1 4\nelectrons\n8\nband\n6\n3\nG 0 0 0\nK 0.3333333333333333 "
      "0.3333333333333333 0\nM 0.5 0 0\n";
  const EhtResult result = RunOk(job);
  const auto bands = Bands(result, 8);
  ASSERT_EQ(bands.size(), 13u);
  // The pi bands are the fourth and fifth levels at K (three sigma levels below them).
  EXPECT_NEAR(bands[6][3], bands[6][4], 1e-6);
  EXPECT_GT(bands[5][4] - bands[5][3], 0.1);
  const std::string report = Joined(result.report);
  EXPECT_THAT(report, HasSubstr("# CRYSTAL SPECIFICATION:\n#Cell Constants: \n2.4600 2.4600 \n# alpha:  90.0000\n"));
  EXPECT_THAT(report, HasSubstr("(b) -1.230000 2.130422 0.000000\n"));
}

// Cell vectors from cell constants; the expected values are ASE's cellpar_to_cell (scripts/eht_crystal_judge.py).
TEST(CrystalRun, CrystallographicCellsMatchAse) {
  struct Case {
    std::array<double, 6> constants;
    std::array<Point3, 3> vectors;
  };
  const std::vector<Case> cases{
      {{2.46, 2.46, 6.7, 90, 90, 120}, {{{2.46, 0, 0}, {-1.2299999999999995, 2.130422493309719, 0}, {0, 0, 6.7}}}},
      {{3.1, 4.2, 5.3, 71.0, 83.5, 102.25},
       {{{3.1, 0, 0},
         {-0.8911462230570742, 4.104370647143251, 0},
         {0.599977032969905, 1.8959823695466627, 4.912766879699957}}}},
  };
  for (const Case& c : cases) {
    EhtRun run;
    ParseEhtInput(
        run,
        Lines(Sprintf("t\nfat\ngeometry crystallographic\n4\n1 H 0 0 0\n2 H 1 0 0\n3 H 0 1 0\n4 H 0 0 1\n"
                      "crystal spec\n%.17g %.17g %.17g\n%.17g %.17g %.17g\nlattice\n3\n1 1 1\n1 2\n1 3\n"
                      "1 4\nelectrons\n1\n",
                      c.constants[0], c.constants[1], c.constants[2], c.constants[3], c.constants[4], c.constants[5])),
        StandardEhtParameters());
    CrystalSpecToCartesian(run, false);
    for (int i = 0; i < 3; ++i)
      for (int x = 0; x < 3; ++x) EXPECT_NEAR(CellLatticeVector(run.cell, i)[x], c.vectors[i][x], 1e-10);
  }
}

TEST(CrystalRun, DosAndCoopInvariants) {
  // A chain of CO molecules: s and p shells, two atoms a cell.
  const std::string job =
      "co\nfat\ngeometry\n3\n1 C 0 0 0\n2 O 0.3 0.4 1.1\n3 C 0 0 3.2\nlattice\n1\n4\n1 3\n"
      "electrons\n10\nk points auto\n6\naverage properties\nmoments\nprint\naverage reduced overlap pop\n"
      "end_print\nprojected dos\n2\natom 1 1.0\natom 2 1.0\n"
      "coop\n3\natom 1 1 2 0 0 0\natom 2 2 1 -1 0 0\natom 2 1 2 1 0 0\n";
  const std::string report = Joined(RunOk(job).report);
  // Curves: the total, the two projections and the two COOP curves, stick for stick.
  std::vector<std::vector<std::pair<double, double>>> curves;
  std::istringstream in(report);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "#BEGIN CURVE")
      curves.emplace_back(), inside = true;
    else if (line == "#END CURVE")
      inside = false;
    else if (inside) {
      std::istringstream values(line);
      double h = 0, e = 0;
      values >> h >> e;
      curves.back().push_back({h, e});
    }
  }
  ASSERT_EQ(curves.size(), 5u);
  ASSERT_EQ(curves[1].size(), curves[0].size());
  double m0 = 0;
  for (std::size_t i = 0; i < curves[0].size(); ++i) {
    EXPECT_NEAR(curves[1][i].first + curves[2][i].first, curves[0][i].first, 3e-6);
    m0 += curves[0][i].first;
  }
  EXPECT_NEAR(m0, 8, 1e-4);  // the sum of values printed with six decimals
  EXPECT_NEAR(Value(report, "Moment \t Value\n0 \t "), 8, 1e-3);
  // The home-cell COOP average of the C-O bond is the average reduced overlap population of the pair.
  const double rop = ReducedOverlapPopulationOfTheFirstPair(report);
  EXPECT_GT(std::abs(rop), 0.1);
  EXPECT_NEAR(Value(report, "(1) Between atoms C1 and O2: "), rop, 1e-4);
}

// At one general k point the overlap populations of every atom pair in every cell add up to c^H S(k) c = 1 for each
// level, so to the electron count, and so do the gross populations; a Bloch phase of the wrong sign, or S(k) read
// transposed, would sum c^H S(-k) c instead.
TEST(CrystalRun, CoopOfEveryPairInEveryCellSumsToTheElectrons) {
  std::string job =
      "co\nfat\ngeometry\n3\n1 C 0 0 0\n2 O 0.3 0.4 1.1\n3 C 0 0 2.2\nlattice\n1\n4\n1 3\n"
      "electrons\n8\nk points\n1\n0.31 0 0 1\naverage properties\nprint\nnet charge\nend_print\ncoop\n1\n";
  std::string terms;
  int count = 0;
  for (int cell = 0; cell <= 4; ++cell)
    for (int a = 1; a <= 2; ++a)
      for (int b = cell == 0 ? a : 1; b <= 2; ++b, ++count) terms += Sprintf("atom 1 %d %d %d 0 0\n", a, b, cell);
  job.replace(job.find("coop\n1\n"), 7, Sprintf("coop\n%d\n", count) + terms);
  const std::string report = Joined(RunOk(job).report);
  // A curve averages its terms.
  EXPECT_NEAR(count * Value(report, "(1) Between atoms C1 and C1: "), 8, count * 1e-6);
  // The Mulliken charges of the point: 4 + 6 valence electrons less the 8 placed.
  EXPECT_NEAR(Value(report, "Total Charge is: "), 2, 1e-5);
}

// In a metal the k points hold different numbers of electrons; the home-cell COOP average of a bond is still the
// average reduced overlap population of the pair.
TEST(CrystalRun, CoopAverageOfAMetalIsTheOverlapPopulation) {
  const std::string job =
      "h2 chain\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 0.8\n3 H 0 0 2.1\nlattice\n1\n4\n1 3\n"
      "electrons\n1\nk points auto\n8\naverage properties\nprint\naverage reduced overlap pop\nend_print\n"
      "coop\n1\natom 1 1 2 0 0 0\n";
  const std::string report = Joined(RunOk(job).report);
  const double rop = ReducedOverlapPopulationOfTheFirstPair(report);
  EXPECT_GT(std::abs(rop), 0.05);
  EXPECT_NEAR(Value(report, "(1) Between atoms H1 and H2: "), rop, 1e-4);
}

TEST(CrystalRun, CoopMembersGiveOneValueWhicheverWayTheyPoint) {
  const std::string head =
      "co\nfat\ngeometry\n3\n1 C 0 0 0\n2 O 0.3 0.4 1.1\n3 C 0 0 3.2\nlattice\n1\n4\n1 3\n"
      "electrons\n10\nk points auto\n5\naverage properties\n";
  auto curve = [&](const std::string& coop) {
    const std::string report = Joined(RunOk(head + coop).report);
    const auto begin = report.find("#BEGIN CURVE", report.find("# COOP"));
    return report.substr(begin, report.find("#END CURVE", begin) - begin);
  };
  const std::string forward = curve("coop\n2\natom 1 2 1 1 0 0\natom 1 2 1 1 0 0\n");
  EXPECT_EQ(curve("coop\n2\natom 1 2 1 1 0 0\natom 1 1 2 -1 0 0\n"), forward);
  EXPECT_EQ(curve("coop\n2\natom 1 1 2 -1 0 0\natom 1 2 1 1 0 0\n"), forward);
  EXPECT_NE(forward.find("\n", 14), forward.npos);
}

// A molecule's COOP averages against its reduced overlap populations, also with the higher orbital first.
TEST(CrystalRun, MolecularCoopAveragesAreOverlapPopulations) {
  const std::string h2 =
      "h2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 0.74\nelectrons\n2\naverage properties\n"
      "print\nreduced overlap pop\nend_print\ncoop\n1\natom 1 1 2 0 0 0\n";
  std::string report = Joined(RunOk(h2).report);
  const double x = 1.3 * 0.74 * 1.889644746, s = std::exp(-x) * (1 + x + x * x / 3);
  EXPECT_NEAR(Value(report, "(1) Between atoms H1 and H2: "), 2 * s / (1 + s), 1e-6);
  const std::string co =
      "co\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 O 0.2 0.3 1.13\nelectrons\n10\naverage properties\n"
      "print\noverlap pop\nend_print\ncoop\n2\norb 1 7 3 0 0 0\norb 2 3 7 0 0 0\n";
  report = Joined(RunOk(co).report);
  EhtRun run;
  ParseEhtInput(run, Lines(co), StandardEhtParameters());
  const double first = Value(report, "(1) Between orbitals 7 and 3: ");
  EXPECT_GT(std::abs(first), 1e-3);
  EXPECT_NEAR(Value(report, "(2) Between orbitals 3 and 7: "), first, 1e-6);
}

TEST(KPoints, MeshesAndTheirReduction) {
  struct Case {
    int dim;
    std::array<int, 3> counts;
    bool highSymm;
    std::size_t mesh;
    std::vector<std::pair<Point3, double>> kept;  // empty: only the count is checked
    std::size_t keptCount;
  };
  const std::vector<Case> cases{
      {1, {2, 5, 5}, false, 4, {{{0.01, 0, 0}, 2}, {{0.49, 0, 0}, 2}}, 2},
      {1, {2, 0, 0}, true, 4, {{{0, 0, 0}, 1}, {{0.5, 0, 0}, 1}}, 2},
      {3, {2, 2, 2}, false, 64, {}, 32},
      {3, {2, 2, 2}, true, 64, {{{0, 0, 0}, 1}, {{0.5, 0.5, 0.5}, 0.25}, {{0.5, 0, 0}, 1}}, 14},
      {2, {0, 3, 0}, false, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dim * 100 + c.counts[0]);
    EhtRun run;
    run.cell.dim = c.dim;
    run.cell.atoms.resize(4);
    for (int i = 0; i < c.dim; ++i) {
      run.cell.atoms[i + 1].loc[i] = 3.0 + i;
      run.cell.tvects[i] = {0, i + 1};
    }
    run.details.pointsPerAxis = c.counts;
    run.details.useHighSymmP = c.highSymm;
    std::array<int, 3> counts = c.counts;
    EXPECT_EQ(GenKpointMesh(counts, c.highSymm, c.dim, 0.01).size(), c.mesh);
    GenAutoKpoints(run, {});
    EXPECT_EQ(run.details.kpoints.size(), c.keptCount);
    for (const auto& [loc, weight] : c.kept) {
      const auto found = std::find_if(run.details.kpoints.begin(), run.details.kpoints.end(), [&](const KPoint& k) {
        return std::abs(k.loc[0] - loc[0]) < 1e-12 && std::abs(k.loc[1] - loc[1]) < 1e-12 &&
               std::abs(k.loc[2] - loc[2]) < 1e-12;
      });
      ASSERT_NE(found, run.details.kpoints.end()) << loc[0] << " " << loc[1] << " " << loc[2];
      EXPECT_DOUBLE_EQ(found->weight, weight);
    }
  }
}

// The weights that one square lattice gets from its four-fold axis and mirrors, however it lies in space.
std::map<std::pair<long, long>, double> ReducedSquareNet(const Point3& a, const Point3& b, bool oblique) {
  EhtRun run;
  run.cell.dim = 2;
  run.cell.atoms.resize(3);
  run.cell.atoms[1].loc = a;
  run.cell.atoms[2].loc = b;
  run.cell.tvects = {{{0, 1}, {0, 2}, {0, 0}}};
  run.details.pointsPerAxis = {5, 5, 0};
  EhtSymOp c4, mx, md;
  c4.kind = EhtSymOp::Kind::ProperRotation;
  c4.order = 4;
  c4.xform = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  mx.kind = md.kind = EhtSymOp::Kind::Mirror;
  mx.xform = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
  md.xform = {0, 1, 0, 1, 0, 0, 0, 0, 1};
  GenAutoKpoints(run, std::vector<EhtSymOp>{c4, mx, md});
  EXPECT_EQ(Joined(run.out.report).find("non-orthogonal") != std::string::npos, oblique);
  std::map<std::pair<long, long>, double> weights;
  for (const KPoint& k : run.details.kpoints)
    weights[{std::lround(std::abs(k.loc[0]) * 1000), std::lround(std::abs(k.loc[1]) * 1000)}] += k.weight;
  return weights;
}

TEST(KPoints, ReductionDoesNotDependOnHowTheLatticeLies) {
  const auto alongX = ReducedSquareNet({3, 0, 0}, {0, 3, 0}, false);
  EXPECT_EQ(alongX, ReducedSquareNet({0, 3, 0}, {-3, 0, 0}, false));
  const double c = std::cos(0.3), s = std::sin(0.3);
  // Turned by 0.3 rad the operations are the same ones about z; the lattice is still square.
  const auto turned = ReducedSquareNet({3 * c, 3 * s, 0}, {-3 * s, 3 * c, 0}, false);
  EXPECT_EQ(turned, alongX);
  double total = 0;
  for (const auto& [k, w] : alongX) total += w;
  EXPECT_DOUBLE_EQ(total, 100);  // every one of the 4 x 25 mesh points is counted once
  EXPECT_LT(alongX.size(), 25u);
}

TEST(CrystalRun, AbsurdCountsAndCellsAreRefused) {
  const std::string chain = "t\nfat\ngeometry\n2\n1 H 0 0 0\n2 H 1 0 0\nlattice\n1\n%s\n1 2\nelectrons\n1\n";
  const std::vector<std::pair<std::string, std::string>> jobs{
      {Sprintf(chain, "2") + "k points auto\n1\n", "K POINTS AUTO: 1 points"},
      {Sprintf(chain, "-1") + "k points\n1\n0 0 0 1\n", "LATTICE: -1 overlap cells"},
      {Sprintf(chain, "2") + "k points\n1\n0 0 0 1\naverage properties\nmoments\nnum moments 0\n", "NUM MOMENTS: 0"},
      // Each moment and each alternate occupation is a pass over the levels and lines of the report.
      {Sprintf(chain, "2") + "k points\n1\n0 0 0 1\naverage properties\nmoments\nnum moments 100000000\n",
       "NUM MOMENTS asks for 100000000 moments; at most 100"},
      {Sprintf(chain, "2") + "k points\n1\n0 0 0 1\naverage properties\nalternate occupations\n100000000\n0.01\n",
       "ALTERNATE OCCUPATIONS asks for 100000000 occupations; give 0 to 1000"},
      {Sprintf(chain, "2") + "k points\n1\n0 0 0 1\naverage properties\nalternate occupations\n-2\n0.01\n",
       "asks for -2 occupations"},
      {Sprintf(chain, "2") + "k points\n1\n0 0 0 0\naverage properties\n", "weights add up to 0"},
      {Sprintf(chain, "2") + "k points\n1\n0 0 0 1\naverage properties\ncoop\n1\natom 1 1 1 3 0 0\n",
       "COOP 1: the translation (3 0 0) lies outside"},
      // The translations of the COOP are looked up among the overlap cells, which must first be in range.
      {Sprintf(chain, "2147483647") + "k points\n1\n0 0 0 1\naverage properties\ncoop\n1\natom 1 1 1 1 0 0\n",
       "LATTICE: 2147483647 overlap cells"},
      {Sprintf(chain, "2") + "band\n0\n2\nG 0 0 0\nX 0.5 0 0\n", "BAND: 0 points per line"},
      {"t\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 1 0 0\nelectrons\n1\nband\n2\n2\nG 0 0 0\nX 0.5 0 0\n",
       "BAND: a band structure needs a lattice"},
      {"t\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 1 0 0\nelectrons\n1\naverage properties\ncoop\n1\natom 1 1 2 0 0 1\n",
       "COOP 1: the translation (0 0 1)"},
      {"t\nfat\ngeometry crystallographic\n2\n1 H 0 0 0\n2 H 1 0 0\ncrystal spec\n2 2 2\n90 90 180\nlattice\n1\n1\n"
       "1 2\nelectrons\n1\n",
       "the cell angles 90 90 180 make no cell"},
      {"t\nfat\ngeometry crystallographic\n2\n1 H 0 0 0\n2 H 1 0 0\ncrystal spec\n2 2 2\n10 10 100\nlattice\n1\n1\n"
       "1 2\nelectrons\n1\n",
       "make no cell"},
  };
  for (const auto& [job, message] : jobs) {
    SCOPED_TRACE(job);
    CapturedMessages messages;
    const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(messages.texts, testing::Contains(HasSubstr(message)));
  }
}

// A cube of 64 carbon atoms, 256 orbitals, with the given tail; the lattice ends are atoms 65 to 67.
std::string CarbonCube(const std::string& tail) {
  std::string job = "t\nfat\ngeometry\n67\n";
  for (int i = 0; i < 64; ++i)
    job += Sprintf("%d C %g %g %g\n", i + 1, 1.5 * (i % 4), 1.5 * (i / 4 % 4), 1.5 * (i / 16));
  job += "65 C 6 0 0\n66 C 0 6 0\n67 C 0 0 6\nlattice\n3\n1 1 1\n1 65\n1 66\n1 67\nelectrons\n256\n";
  return job + tail;
}

// The average properties keep every k point's wave functions: a mesh whose points would not fit is refused before
// the first point is solved, by its keyword; the energies alone, or the points of a band, take little.
TEST(CrystalRun, KPointsWhoseAveragePropertiesWouldNotFitAreRefusedAtOnce) {
  const std::vector<std::pair<std::string, std::string>> jobs{
      {"k points auto\n20 20 20\naverage properties\n", "K POINTS AUTO: the mesh 20 20 20 makes"},
      {"k points auto\n50 50 50\naverage properties\n", "of 256 orbitals, whose average properties would take"},
  };
  for (const auto& [tail, message] : jobs) {
    SCOPED_TRACE(tail);
    CapturedMessages messages;
    const auto start = std::chrono::steady_clock::now();
    const EhtResult result = RunEhtJob(Lines(CarbonCube(tail)), StandardEhtParameters(), {});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(messages.texts, testing::Contains(HasSubstr(message)));
  }
  std::string listed = "k points\n1100\n";
  for (int i = 0; i < 1100; ++i) listed += Sprintf("%g 0 0 1\n", i / 2200.0);
  CapturedMessages messages;
  EXPECT_FALSE(RunEhtJob(Lines(CarbonCube(listed + "average properties\n")), StandardEhtParameters(), {}).ok);
  EXPECT_THAT(messages.texts, testing::Contains(HasSubstr("K POINTS: the job has 1100 k points")));
}

TEST(CrystalRun, GeometryFragmentsKeepTheLatticeVectors) {
  const std::string job =
      "t\nfat\ngeometry\n3\n1 C 0 0 0\n2 C 1.5 0 0\n3 C 3 0 0\ngeom frag\n1\n2\n1 H 0 1.1 0\n"
      "2 H 0 -1.1 0\nlattice\n1\n2\n1 3\nelectrons\n14\nk points\n1\n0 0 0 1\n";
  const std::string report = Joined(RunOk(job).report);
  EXPECT_THAT(report, HasSubstr("(a) 3.000000 0.000000 0.000000\n"));
}

TEST(CrystalRun, AlternateOccupationsAndTheReportLines) {
  const std::string report =
      Joined(RunOk(Chain(1, "fat", "k points auto\n4\naverage properties\nalternate occupations\n2\n0.5\n")).report);
  EXPECT_THAT(
      report,
      HasSubstr("\n;%%%%%%%%%%%%%%%%%%%%\n\n# ALTERNATE OCCUPATION ANALYSIS\n2 Alternate Occupations were done\n"));
  EXPECT_THAT(report, HasSubstr("#NUM_ELECTRONS_PER_CELL: 2.000000\n"));
  EXPECT_THAT(report, HasSubstr(";     an ordering of 4 crystal orbitals occupied by 1.000000 electrons\n"));
  // Two electrons a cell fill the band: the Fermi level is its top among the mesh points.
  const auto at = report.find("#NUM_ELECTRONS_PER_CELL: 2.000000\n");
  EXPECT_NEAR(Value(report.substr(at), "#Fermi_Energy:  "), ChainLevel(0.49), 1e-5);
}

// JUST MATRICES still walks the band path; JUST GEOMETRY stops after the lattice and distance reports.
TEST(CrystalRun, MatricesOnlyStillGiveTheBandsGeometryOnlyNothing) {
  const std::string band = "average properties\nk points auto\n4\nband\n2\n2\nG 0 0 0\nX 0.5 0 0\n";
  const EhtResult matrices = RunOk(Chain(1, "fat", band + "just matrices\n"));
  EXPECT_EQ(Bands(matrices, 1).size(), 3u);
  EXPECT_THAT(Joined(matrices.report), testing::Not(HasSubstr("#Fermi_Energy:")));
  const EhtResult geometry = RunOk(Chain(1, "fat", band + "just geometry\n"));
  EXPECT_TRUE(geometry.band.empty());
  const std::string report = Joined(geometry.report);
  EXPECT_THAT(report, testing::EndsWith("(a) 1.000000 0.000000 0.000000\n"));
}

// "ZERO OVERLAPS" with INTER switches off the overlaps with the atom's images: the band of the chain turns flat at Hii.
TEST(CrystalRun, ZeroedInterCellOverlapsFlattenTheChain) {
  const std::string band = "band\n2\n2\nG 0 0 0\nX 0.5 0 0\n";
  for (const auto& [zero, flat] : std::vector<std::pair<std::string, bool>>{
           {"zero overlaps\n1\natom 1 1 inter\n", true}, {"zero overlaps\n1\natom 1 1\n", false}}) {
    SCOPED_TRACE(zero);
    const auto levels = Bands(RunOk(Chain(1, "fat", zero + band)), 1);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(std::abs(levels[0][0] + 13.6) < 1e-9, flat);
    EXPECT_EQ(std::abs(levels[2][0] + 13.6) < 1e-9, flat);
  }
}

// Cut off after any line, or with any one word replaced by an absurd number, a crystal job fails with a message or
// runs and reports numbers.
TEST(CrystalRun, CutAndGarbledJobsEndCleanly) {
  const std::vector<std::string> job = Lines(
      "t\nfat\ngeometry\n3\n1 C 0 0 0\n2 O 0.3 0.4 1.1\n3 C 0 0 3.2\nlattice\n1\n2\n1 3\nelectrons\n10\n"
      "k points auto\n3\naverage properties\nmoments\nprojected dos\n1\natom 2 1.0\ncoop\n1\natom 1 1 2 1 0 0\n"
      "band\n2\n2\nG 0 0 0\nX 0.5 0 0\nalternate occupations\n1\n0.5\n");
  CapturedMessages messages;
  for (std::size_t cut = 0; cut <= job.size(); ++cut) RunEhtJob(std::span(job).first(cut), StandardEhtParameters(), {});
  for (std::size_t line = 0; line < job.size(); ++line) {
    const auto words = SplitWords(job[line]);
    for (std::size_t w = 0; w < words.size(); ++w) {
      for (const char* absurd : {"-7", "0", "1", "99999", "1e300", "nan"}) {
        std::vector<std::string> garbled = job;
        std::vector<std::string> pieces(words.begin(), words.end());
        pieces[w] = absurd;
        garbled[line] = Join(pieces, " ");
        const EhtResult result = RunEhtJob(garbled, StandardEhtParameters(), {});
        if (result.ok) {
          EXPECT_THAT(Joined(result.report), HasSubstr("#Num_Orbitals:"));
          std::string numbers;
          for (const std::string& report : result.report)
            if (!report.starts_with("#JOB_TITLE")) numbers += report;
          EXPECT_THAT(numbers, testing::Not(testing::ContainsRegex("(^|[^a-zA-Z])(nan|inf)([^a-zA-Z]|$)")))
              << Join(garbled, "");
        }
      }
    }
  }
}

}  // namespace
}  // namespace osprey
