// Whole runs of the engine on small molecules, judged by closed forms and by NumPy (scripts/eht_judge.py).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "base/text.h"
#include "eht/engine.h"
#include "support/test_support.h"

namespace osprey {
namespace {

// Set, the next allocation of this thread fails, once: a run that is short of memory before it has begun.
thread_local bool failNextAllocation = false;

}  // namespace
}  // namespace osprey

void* operator new(std::size_t size) {
  if (osprey::failNextAllocation) {
    osprey::failNextAllocation = false;
    throw std::bad_alloc{};
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc{};
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// The allocator pairs malloc with free itself; the compiler, seeing free reached from delete, would warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace osprey {
namespace {

using testing::HasSubstr;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& pieces) { return Join(pieces, ""); }

// The levels of the energies block, in order.
std::vector<double> Levels(const std::string& report) {
  std::vector<double> levels;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(":--->");
    if (at != line.npos) levels.push_back(std::stod(line.substr(at + 5)));
  }
  return levels;
}

EhtRun Solved(const std::string& job) {
  EhtRun run;
  const std::vector<std::string> lines = Lines(job);
  ParseEhtInput(run, lines, StandardEhtParameters());
  if (run.cell.usingZmat) ZmatrixToCartesian(run, run.cell.atoms, run.cell.numAtoms, 0, false);
  PrintDistanceMatrix(run);
  BuildMolecularOverlap(run);
  BuildMolecularHamiltonian(run);
  EXPECT_TRUE(SolveGeneralizedEigenproblem(run.hamiltonian, run.overlap, run.numOrbs, run.eigenset));
  return run;
}

constexpr const char* kHydrogen =
    "H2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 0.74\nelectrons\n2\nprint\noverlap pop\nnet charge\nend_print\n";

TEST(Run, HydrogenMoleculeMatchesTheClosedForms) {
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines(kHydrogen), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string report = Joined(result.report);
  const double x = 1.3 * 0.74 * 1.889644746;
  const double s = std::exp(-x) * (1 + x + x * x / 3);
  EXPECT_NEAR(s, 0.6364, 1e-4);
  const std::vector<double> levels = Levels(report);
  ASSERT_EQ(levels.size(), 2u);
  // Printed with %8.6lg: six significant digits.
  EXPECT_NEAR(levels[0], (-13.6 - 1.75 * 13.6 * s) / (1 + s), 1e-3);
  EXPECT_NEAR(levels[1], (-13.6 + 1.75 * 13.6 * s) / (1 - s), 1e-3);
  EXPECT_NEAR(levels[0], -17.567, 1e-3);
  EXPECT_NEAR(levels[1], 4.254, 1e-3);
  EXPECT_THAT(report, HasSubstr("#EHT_OUTPUT version: 3\n\n#JOB_TITLE: H2\n"));
  EXPECT_THAT(report, testing::ContainsRegex("1 H: -?0.000000\n2 H: -?0.000000\n"));

  const EhtRun run = Solved(kHydrogen);
  EhtRun populated = run;
  populated.orbitalOccups = {2, 0};
  std::vector<double> op, net, gross;
  CalcMullikenPopulations(populated, run.overlap, populated.orbitalOccups, run.eigenset, op, net, gross);
  EXPECT_NEAR(op[1], 2 * s / (1 + s), 1e-9);
  EXPECT_NEAR(op[1], 0.778, 1e-3);
}

std::vector<double> FixtureRow(const std::string& molecule, const std::string& what) {
  std::ifstream file(FixturePath("eht/molecules.txt"));
  for (std::string line; std::getline(file, line);) {
    std::istringstream in(line);
    std::string name, kind;
    in >> name >> kind;
    if (name != molecule || kind != what) continue;
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
  }
  return {};
}

std::string MethaneJob() {
  const double d = 1.10 / std::sqrt(3.0);
  return Sprintf("methane\nmolecular\ngeometry\n5\n1 C 0 0 0\n2 H %.12f %.12f %.12f\n3 H %.12f %.12f %.12f\n"
                 "4 H %.12f %.12f %.12f\n5 H %.12f %.12f %.12f\nelectrons\n8\nprint\nnet charge\nend_print\n",
                 d, d, d, -d, -d, d, -d, d, -d, d, -d, -d);
}

std::string BenzeneJob() {
  std::string job = "benzene\nmolecular\ngeometry\n12\n";
  for (int i = 0; i < 12; ++i) {
    const double r = i < 6 ? 1.40 : 2.50, a = 3.141592653589793 / 3 * (i % 6);
    job += Sprintf("%d %s %.12f %.12f 0\n", i + 1, i < 6 ? "C" : "H", r * std::cos(a), r * std::sin(a));
  }
  return job + "electrons\n30\n";
}

TEST(Run, MethaneAndBenzeneMatchTheNumPyJudge) {
  for (const auto& [name, job] : {std::pair{"methane", MethaneJob()}, std::pair{"benzene", BenzeneJob()}}) {
    SCOPED_TRACE(name);
    const EhtRun run = Solved(job);
    const std::vector<double> expected = FixtureRow(name, "levels");
    ASSERT_EQ(run.eigenset.val.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(run.eigenset.val[i], expected[i], 1e-6);
  }
  EhtRun methane = Solved(MethaneJob());
  methane.orbitalOccups.assign(methane.numOrbs, 0.0);
  CheckHomoDegeneracy(methane, methane.orbitalOccups, 8, methane.eigenset);
  std::vector<double> op, net, gross;
  CalcMullikenPopulations(methane, methane.overlap, methane.orbitalOccups, methane.eigenset, op, net, gross);
  const std::vector<double> charges = FixtureRow("methane", "charges");
  for (std::size_t a = 0; a < charges.size(); ++a) EXPECT_NEAR(net[a], charges[a], 1e-6);
  EXPECT_NEAR(net[0], -0.117, 1e-3);
  double sum = 0;
  for (double g : gross) sum += g;
  EXPECT_NEAR(sum, 8.0, 1e-10);  // gross populations add up to the electrons

  const EhtRun benzene = Solved(BenzeneJob());
  EXPECT_NEAR(benzene.eigenset.val[13], -12.797, 1e-3);  // HOMO, twice
  EXPECT_NEAR(benzene.eigenset.val[14], -12.797, 1e-3);
  EXPECT_NEAR(benzene.eigenset.val[15], -8.345, 1e-3);   // LUMO, twice
}

// Custom d and f parameters (iron- and uranium-like) on a small molecule, moved about.
std::string MetalJob(const std::vector<Point3>& places, const std::vector<int>& order) {
  const char* symbols[] = {"*FE", "*U", "C", "H"};
  std::string job = "metals\nmolecular\ngeometry\n4\n";
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Point3& p = places[order[i]];
    job += Sprintf("%d %s %.12f %.12f %.12f\n", int(i) + 1, symbols[order[i]], p[0], p[1], p[2]);
  }
  return job +
         "parameters\n"
         "*FE 26 8 4 1.9 -9.1 4 1.9 -5.32 3 5.35 -12.6 0.5505 2.0 0.6260 0 0 0 0 0 0\n"
         "*U 92 6 7 1.914 -5.5 7 1.914 -5.5 6 2.581 -9.19 0.7618 1.207 0.4438 5 4.943 -10.62 0.7844 2.106 0.3908\n"
         "electrons\n18\n";
}

std::vector<double> LevelsOf(const std::string& job) { return Solved(job).eigenset.val; }

TEST(Run, LevelsDoNotDependOnPlaceOrientationOrNumbering) {
  const std::vector<Point3> places{{0, 0, 0}, {1.3, 2.1, -0.7}, {-1.1, 0.6, 1.4}, {-0.4, -1.7, 0.9}};
  const std::vector<double> reference = LevelsOf(MetalJob(places, {0, 1, 2, 3}));
  ASSERT_EQ(reference.size(), 9u + 16u + 4u + 1u);
  // A rotation about a skew axis and a shift.
  const double c = std::cos(0.7), s = std::sin(0.7);
  const std::array<double, 3> axis{0.48, 0.6, 0.64};
  std::vector<Point3> moved;
  for (const Point3& p : places) {
    const double dot = axis[0] * p[0] + axis[1] * p[1] + axis[2] * p[2];
    const Point3 cross{axis[1] * p[2] - axis[2] * p[1], axis[2] * p[0] - axis[0] * p[2],
                       axis[0] * p[1] - axis[1] * p[0]};
    Point3 q;
    for (int k = 0; k < 3; ++k) q[k] = p[k] * c + cross[k] * s + axis[k] * dot * (1 - c) + 3.0 * (k + 1);
    moved.push_back(q);
  }
  for (const std::vector<double>& levels :
       {LevelsOf(MetalJob(moved, {0, 1, 2, 3})), LevelsOf(MetalJob(places, {3, 1, 0, 2}))}) {
    ASSERT_EQ(levels.size(), reference.size());
    for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], reference[i], 1e-8);
  }
}

TEST(Run, ZmatrixAndCartesianInputGiveTheSameReport) {
  // Water-like chain of C and H: a Z-matrix and the positions it stands for.
  const std::string zmatrix =
      "chain\nmolecular\ngeometry z-matrix\n4\n1 C 0 0 0 0 0 0\n2 C 1 1.5 0 0 0 0\n3 H 2 1.1 1 109.5 0 0\n"
      "4 H 1 1.1 2 109.5 3 60\nelectrons\n10\nprint\nnet charge\noverlap pop\nend_print\n";
  EhtRun fromZmatrix = Solved(zmatrix);
  std::string cartesian = "chain\nmolecular\ngeometry\n4\n";
  for (int i = 0; i < 4; ++i) {
    const Point3& p = fromZmatrix.cell.atoms[i].loc;
    cartesian += Sprintf("%d %s %.15f %.15f %.15f\n", i + 1, fromZmatrix.cell.atoms[i].symbol, p[0], p[1], p[2]);
  }
  cartesian += "electrons\n10\nprint\nnet charge\noverlap pop\nend_print\n";
  const EhtResult a = RunEhtJob(Lines(zmatrix), StandardEhtParameters(), {});
  const EhtResult b = RunEhtJob(Lines(cartesian), StandardEhtParameters(), {});
  ASSERT_TRUE(a.ok && b.ok);
  const std::string ra = Joined(a.report), rb = Joined(b.report);
  EXPECT_EQ(ra.substr(ra.find("; Number of orbitals")), rb.substr(rb.find("; Number of orbitals")));
  EXPECT_THAT(ra, HasSubstr("# Positions of atoms from Z-matrix\n0001 C   0.0000   0.0000   0.0000\n"));
}

TEST(Run, ElectrostaticEnergyOfTwoHydrogenAtoms) {
  // One s electron each: the pair term is 27.2 exp(-2 zeta R) (1 + zeta R) / R eV, R in bohr.
  EhtRun run = Solved("H2\nmolecular\nelectrostat\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 1.2\nelectrons\n2\n");
  run.orbitalOccups = {2, 0};
  EvalElectrostatics(run);
  const double r = 1.2 / 0.52918, zeta = 1.3;
  EXPECT_NEAR(run.electrostaticE, 27.2 * std::exp(-2 * zeta * r) * (1 + zeta * r) / r, 1e-12);
  EXPECT_NEAR(run.eHMOE, 2 * run.eigenset.val[0] - 2 * -13.6, 1e-12);
  EXPECT_DOUBLE_EQ(run.totalE, run.eHMOE + run.electrostaticE);
}

// Each message that ends a run, from one small job.
TEST(Run, EveryFailureEndsTheRunWithItsMessage) {
  const std::string geometry = "geometry\n2\n1 C 0 0 0\n2 H 0 0 1.1\n";
  const std::string head = "t\nmolecular\n" + geometry;
  const std::vector<std::pair<std::string, std::string>> jobs{
      {"t\nfat\ngeometry\n2\n1 C 0 0 0\n2 H 0 0 1.1\nlattice\n0\n1\n", "Silly dimensionality"},
      {"t\nfat\ngeometry\n3\n1 C 0 0 0\n2 H 0 0 1.1\n3 H 0 0 2\nlattice\n1\n1\n1 2\n", "HIGHEST numbered atoms. (1)"},
      {"t\nfat\ngeometry\n3\n1 C 0 0 0\n2 H 0 0 1.1\n3 H 0 0 2\nlattice\n1\n1\n3 3\n",
       "Begin and end of a translation"},
      {head + "projected dos\n1\norbital 1 1.0\n", "Invalid projected DOS type"},
      {head + "coop\n1\nbond 1 1 2 0 0 0\n", "Invalid COOP type"},
      {head + "fmo\n1\n5\n1,7\n", "Atom number larger than num_atoms in FMO"},
      {head + "fco\n1\n5\n1,7\n", "Atom number larger than num_atoms in FCO"},
      {"t\nmolecular\ngeometry\n3\n1 C 0 0 0\n2 H 0 0 1.1\n", "ends inside its GEOMETRY block"},
      {"t\nmolecular\ngeometry\n3\n1 C 0 0 0\n2 H 0 0 1.1\nelectrons\n5\n", "line 3 of it is no atom line"},
      {"t\nmolecular\ngeometry\n-2\n", "announces -2 entries"},
      {head + "electrons\n6\ngeom frag\n4\n1\n1 H 0 0 1\n", "GEOM FRAG: centre atom 4 is out of range"},
      {head + "electrons\n-2\n", "Negative number of electrons specified."},
      {head + "electrons\n20\n", "num_electrons is greater than twice the num_orbs"},
      {"t\nfat\n" + geometry + "electrons\n5\n", "You either forgot to specify the lattice parameters"},
      {head + "electrons\n5\nprojected dos\n1\norb 9 1.0\n", "Orbital projected DOS specified which is larger"},
      {head + "electrons\n5\nprojected dos\n1\natom 3 1.0\n", "Atom projected DOS specified which is larger"},
      {head + "electrons\n5\nprojected dos\n1\nfmo 1 1.0\n", "FMO projected DOS specified without an FMO"},
      {head + "electrons\n5\nprojected dos\n1\nfmo 9 1.0\n", "FMO projected DOS specified which is larger"},
      {head + "electrons\n5\ncoop\n1\nfmo 1 1 9 0 0 0\n", "FMO COOP contribution larger than num_orbs."},
      {head + "average properties\n", "You forgot to specify the number of electrons."},
      {"t\nfat\ngeometry\n3\n1 C 0 0 0\n2 H 0 0 1.1\n3 H 0 0 2\nlattice\n1\n1\n1 3\nelectrons\n5\n"
       "average properties\n",
       "No K points given for an extended average properties calculation."},
      // A d shell weighted by 3 without a second zeta: overlaps above 1, an S that is not positive definite.
      {"t\nmolecular\ngeometry\n2\n1 *D 0 0 0\n2 *D 0 0 0.3\nparameters\n"
       "*D 26 2 0 0 0 0 0 0 3 1.0 -10.0 3.0 0 0 0 0 0 0 0 0\nelectrons\n4\n",
       "Problems in the diagonalization, try more overlaps."},
      {head + "electrons\n5\ncoop\n1\norb 1 1 9 0 0 0\n", "Orbital COOP contribution larger than num_orbs."},
      {head + "electrons\n5\ncoop\n1\natom 1 1 3 0 0 0\n", "Atom COOP contribution larger than num_atoms."},
      {head + "electrons\n5\ncoop\n1\nfmo 1 1 2 0 0 0\n", "FMO COOP specified without an FMO specification."},
      {head + "electrons\n5\njust average\nprint\nwave func\nend_print\n", "bad printing option combined"},
      {head + "electrons\n5\njust average\nfmo\n1\n5\n1\n", "Can't do FMO analysis with Just Average"},
      {head + "electrons\n5\njust average\ncoop\n1\natom 1 1 2 0 0 0\n", "Can't do COOPs with Just Average"},
      {head + "electrons\n5\njust average\nprojected dos\n1\natom 1 1.0\n", "Can't do projected DOS with Just"},
      {"t\nmolecular\ngeometry\n2\n1 Ar 0 0 0\n2 H 0 0 1.1\nelectrons\n9\n", "parameters for the element AR"},
      {"t\nmolecular\ngeometry\n2\n1 Xx 0 0 0\n2 H 0 0 1.1\nelectrons\n1\n", "parameters for the element XX"},
      {"t\nmolecular\ngeometry\n2\n1 *Q 0 0 0\n2 H 0 0 1.1\nelectrons\n1\n", "custom atom type *Q has no"},
      // A custom shell of exponent 0 overlapped nothing and ran; one below 0 was blamed on the overlaps.
      {"t\nmolecular\ngeometry\n2\n1 *Q 0 0 0\n2 H 0 0 0.74\nparameters\n"
       "*Q 1 1 1 0 -13.6 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nelectrons\n2\n",
       "s shell the Slater exponent 0;"},
      {"t\nmolecular\ngeometry\n2\n1 *Q 0 0 0\n2 H 0 0 0.74\nparameters\n"
       "*Q 1 1 1 1.3 -13.6 0 0 0 3 2 -10 0.6 -1 0.6 0 0 0 0 0 0\nelectrons\n2\n",
       "d shell the Slater exponent -1;"},
      {"t\nmolecular\ngeometry z-matrix\n3\n1 C 0 0 0 0 0 0\n2 H 1 1.1 0 0 0 0\n3 H 3 1.1 1 100 0 0\n"
       "electrons\n6\n",
       "Invalid angle reference in Z matrix for atom 3."},
      {"t\nmolecular\ngeometry z-matrix\n3\n1 C 0 0 0 0 0 0\n2 H 1 1.1 0 0 0 0\n3 H 1 1.1 3 100 0 0\n"
       "electrons\n6\n",
       "Invalid angle reference in Z matrix for atom 3."},
      {"t\nmolecular\ngeometry z-matrix\n4\n1 C 0 0 0 0 0 0\n2 H 1 1.1 0 0 0 0\n3 H 1 1.1 2 100 0 0\n"
       "4 H 1 1.1 5 100 2 30\nelectrons\n6\n",
       "angle reference 5 of atom 4"},
      {"t\nmolecular\ngeometry z-matrix\n5\n1 C 0 0 0 0 0 0\n2 C 1 1.5 0 0 0 0\n3 H 2 1.1 1 100 0 0\n"
       "4 C 2 1.5 1 180 3 0\n5 H 4 1.1 2 100 1 60\nelectrons\n14\n",
       "atom 5 in the Z-matrix lie on one line"},
      // An earlier 180 degree angle leaves its atoms on one line but for round-off.
      {"t\nmolecular\ngeometry z-matrix\n5\n1 C 0 0 0 0 0 0\n2 C 1 1.0 0 0 0 0\n3 C 2 1.2 1 109.47 0 0\n"
       "4 C 3 1.4 2 180 1 0\n5 H 4 1.5 3 100 2 30\nelectrons\n17\n",
       "atom 5 in the Z-matrix lie on one line"},
      // Orbital occupations are numbered from 0.
      {head + "electrons\n5\norbital occupations\n1\n5 2\n", "ORBITAL OCCUPATIONS: orbital 5 is out of range (0 to 4)"},
      {head + "electrons\n5\norbital occupations\n1\n-1 2\n", "ORBITAL OCCUPATIONS: orbital -1 is out of range"},
      {head + "electrons\n5\nzero overlaps\n1\natom 1 3\n", "ZERO OVERLAPS: partner 3 is out of range"},
      // Alternate fillings the cell's five orbitals cannot hold, and a count that would run for hours.
      {head + "electrons\n5\naverage properties\nalternate occupations\n6\n1\n", "reaches 11 electrons a cell"},
      {head + "electrons\n5\naverage properties\nalternate occupations\n2\n-3\n", "reaches -1 electrons a cell"},
      {head + "electrons\n5\naverage properties\nalternate occupations\n100000000\n0\n", "asks for 100000000"},
      // Iterations, Walsh series and fragments: numbers that name nothing.
      {head + "electrons\n5\ncharge iteration\nvary\n1\nend_charge\n", "no PARAM line gives its charge"},
      {head + "electrons\n5\ncharge iteration\nvary\n3\nend_charge\n", "CHARGE ITER VARY: atom 3 does not"},
      {head + "electrons\n5\ncharge iteration\nvary\n1\nmax it\n0\nparam\n1\nC 0 0 -21.4 0 0 -11.4 0 0 0\n"
              "end_charge\n",
       "MAX IT is 0"},
      {head + "electrons\n5\nmuller parms\n1\n1,4\n", "MULLER PARMS: atom 4 does not exist"},
      {"t\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 H 0 0 2000\nelectrons\n5\nwalsh\n1 2\n!1,2\n",
       "refers to Walsh variable 2, but the job has 1"},
      {head + "electrons\n5\nwalsh\n1 2\n!1,2\nprint\ndist walsh\natom 1 3\nend_print\n",
       "WALSH print: atom 3 is out of range"},
      {head + "electrons\n5\nwalsh\n1 2\n!1,2\nprint\nreduced charge mat walsh\natom 6 1\nend_print\n",
       "WALSH print: molecular orbital 6 is out of range (1 to 5)"},
      {head + "electrons\n5\nwalsh\n1 2\n!1,2\nprint\nreduced charge mat walsh\natom 5 3\nend_print\n",
       "WALSH print: atom 3 is out of range (1 to 2)"},
      {head + "electrons\n5\nfmo\n1\n4\n1\n", "atom 2 (H) is in 0 fragments"},
      {head + "electrons\n5\nfmo\n2\n4,1\n1,2\n2\n", "atom 2 (H) is in 2 fragments"},
      {"t\nmolecular\ngeometry crystallographic\n1\n1 H 0 0 0\nelectrons\n1\n", "CRYSTAL SPEC: the cell lengths"},
      // A later geometry with fewer atoms than the lattice names; a crystal whose k points were taken away.
      {"t\nfat\ngeometry\n3\n1 C 0 0 0\n2 H 0 0 1.1\n3 H 0 0 2\nlattice\n1\n1\n1 3\ngeometry\n1\n1 H 0 0 0\n"
       "electrons\n1\n",
       "A GEOMETRY block follows the LATTICE block"},
      {"t\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 0.7\n3 H 0 0 1.4\nlattice\n1\n1\n1 3\nelectrons\n2\n"
       "muller iteration\nkpoints\n0\n",
       "No K points given"},
      {"t\nfat\ngeometry\n1\n1 H 0 0 0\nlattice\n2\n3\n1\n1\n", "HIGHEST numbered atoms. (1)"},
      {"t\nfat\ngeometry\n2\n1 H 0 0 0\n2 H 1 0 0\nlattice\n2\n3 3\n1 2\n1 2\n", "at least one atom of the cell"},
      {"t\nfat\ngeometry\n3\n1 C 0 0 0\n2 H 0 0 1.1\n3 H 0 0 2\nlattice\n1\n1\n1 3\nlattice\n1\n1\n1 2\n",
       "a second LATTICE block"},
      // Numbers beyond every integer, which were once counted from 1 or taken as quantum numbers unchecked.
      {head + "electrons\n5\nmo print\n1\n-2147483648\n", "MO PRINT: orbital"},
      {head + "electrons\n5\ngeom frag\n1\n1000000\n1 H 0 0 1\n", "announces 1000000 atoms, but the job has fewer"},
      // A fragment copied onto far more centres than the job could hold, refused before any copy is made.
      {head + "electrons\n5\ngeom frag\n1-100000\n1\n1 H 0 0 1\n", "place 100000 fragment atoms"},
      // Angles beyond every number place atoms nowhere: refused before any overlap is computed from them.
      {"t\nmolecular\ngeometry z-matrix\n3\n1 H\n2 H 1 0.74\n3 H 1 0.74 2 1e308\nelectrons\n3\n",
       "Atom 3 lies at no finite position"},
      {"t\nmolecular\nwalsh\n1 2\n90,1e308\ngeometry z-matrix\n3\n1 H\n2 H 1 0.74\n3 H 1 0.74 2 1000\n"
       "electrons\n3\n",
       "Atom 3 lies at no finite position"},
      // Far but finite coordinates overflow in the weighted centre that the symmetry analysis shifts the atoms by.
      {"T\nmolecular\nsymmetry\nprincipal axes\ngeometry\n2\n1 O 0 0 0\n2 N 1e308 0 0\nelectrons\n11\n",
       "Atom 2 lies too far out (1e+308 0 0) for the centre of the molecule"},
      {"T\nmolecular\nsymmetry\ngeometry\n3\n1 O 0 0 -1e308\n2 N 1e308 0 0\n3 H 0 0 0\nelectrons\n11\n",
       "Atom 1 lies too far out"},
      {"t\nmolecular\nsymmetry\nprincipal axes\nwalsh\n1 2\n!1e308,1\ngeometry z-matrix\n2\n1 O\n2 N 1 1000\n"
       "electrons\n11\n",
       "Atom 2 lies too far out"},
      // A chain whose lattice vector ends where it begins has no reciprocal axis to place k points on.
      {"t\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 0.7\n3 H 0 0 0\nlattice\n1\n1\n1 3\nelectrons\n2\n"
       "k points auto\n8\n",
       "The lattice vector has no length"},
      // Steps of a range line cost nothing to ask for, but each is a whole calculation and report.
      {head + "electrons\n5\nwalsh\n1 46341\n!1.0,2.0\n", "asks for 46341 steps; a Walsh diagram takes at most"},
      {head + "electrons\n5\nfmo\n1\n5\n2147483647--5\n", "FMO: a fragment lists no atoms."},
      {"t\nmolecular\ngeometry\n2\n1 *Q 0 0 0\n2 H 0 0 0.8\nparameters\n"
       "*Q 1 1 2147483647 1.3 -13.6 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nelectrons\n2\n",
       "give its s shell the principal quantum number 2147483647"},
      {"t\nmolecular\ngeometry\n2\n1 *Q 0 0 0\n2 H 0 0 0.8\nparameters\n"
       "*Q 1 1 1 1.3 -13.6 1 1.3 -10 0 0 0 0 0 0 0 0 0 0 0 0\nelectrons\n2\n",
       "give its p shell the principal quantum number 1"},
      {"t\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 1e16\nelectrons\n2\nwalsh\n1 2\n!1,2\n",
       "refers to Walsh variable 1000000000, but the job has 1"},
      // Two atoms at one place: the Coulomb terms of the pair would be infinite, their overlaps left out. Dummies
      // may stand anywhere; a Walsh step is judged at its own geometry; in a crystal the neighbouring cells count.
      {"t\nmolecular\nelectrostat\ngeometry\n3\n1 H 0 0 0\n2 & 0 0 0\n3 H 0 0 0\nelectrons\n2\n",
       "Atoms 1 and 3 are at the same place (0 Angstrom apart)"},
      {"t\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 H 0 0 0.05\nelectrons\n5\n", "Atoms 1 and 2 are at the same place"},
      {"t\nmolecular\nelectrostat\ngeometry z-matrix\n2\n1 H\n2 H 1 1000\nelectrons\n2\nwalsh\n1 2\n0.74,0\n",
       "Atoms 1 and 2 are at the same place"},
      {"t\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 1.4\n3 H 0 0 1.4\nlattice\n1\n1\n1 3\nelectrons\n2\nk points\n1\n"
       "0 0 0 1\n",
       "Atom 2 and atom 1 of the cell (1 0 0) are at the same place"},
      // Parameters that overflow H gave levels and a Fermi level of -inf, and a run that succeeded.
      {"t\nfat\ngeometry crystallographic\n3\n1 *Q 0 0 0\n2 & 1 0 0\n3 & 0 1 0\nlattice\n2\n3 3\n1 2\n1 3\n"
       "crystal spec\n2.2 2.2 10\n90 90 90\nparameters\n*Q 1 1 1 1.3 -1.7e308 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
       "electrons\n1\nk points\n2\n0 0 0 1\n0.5 0.5 0 1\naverage properties\n",
       "at k point 1 lies at"},
      // A band structure bounded a line but not in all: 1,999 special points of 100,000 points for a few levels.
      {"t\nfat\ngeometry\n2\n1 H 0 0 0\n2 & 0 0 1\nlattice\n1\n2\n1 2\nelectrons\n1\nband\n100000\n1999\n" +
           [] {
             std::string points;
             for (int i = 0; i < 1999; ++i) points += i % 2 ? "X 0.5 0 0\n" : "G 0 0 0\n";
             return points;
           }(),
       "BAND: 1999 special points of 100000 points a line make 199800001 k points of 1 levels each"},
      // A crystal without k points would end after its distances with nothing computed.
      {"t\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 0.7\n3 H 0 0 1.4\nlattice\n1\n1\n1 3\nelectrons\n2\n",
       "The crystal job has no k points"},
      {"t\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 0.7\n3 H 0 0 1.4\nlattice\n1\n1\n1 3\nelectrons\n2\nk points\n0\n",
       "The crystal job has no k points"},
      // Without an orbital the run would report a total energy of 0 as a result: no geometry, atoms under a word that
      // is no keyword, none but dummy atoms.
      {"t\nmolecular\nelectrons\n0\n", "The job has no atoms with orbitals"},
      {"t\nmolecular\natoms\n1\n1 C 0 0 0\n", "The job has no atoms with orbitals"},
      {"t\nmolecular\ngeometry\n1\n1 & 0 0 0\n", "The job has no atoms with orbitals"},
  };
  for (const auto& [job, message] : jobs) {
    SCOPED_TRACE(job);
    CapturedMessages messages;
    const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(messages.texts, testing::Contains(HasSubstr(message)));
  }
}

// Cut off after any line, or with any one word replaced by an absurd number, a job fails with a message or runs
// and reports numbers.
TEST(Run, CutAndGarbledJobsEndCleanly) {
  const std::vector<std::string> job = Lines(
      "t\nmolecular\ngeometry z-matrix\n3\n1 C 0 0 0 0 0 0\n2 H 1 1.1 0 0 0 0\n3 H 1 1.1 2 109 0 0\n"
      "electrostatics\nzero overlaps\n1\norbital 1 5\norbital occupations\n1\n2 1.5\nelectrons\n6\n"
      "print\noverlap pop\nreduced overlap pop\nmod net charge\ncharge mat\nwave func transp\nend_print\n");
  CapturedMessages messages;
  for (std::size_t cut = 0; cut <= job.size(); ++cut)
    RunEhtJob(std::span(job).first(cut), StandardEhtParameters(), {});
  for (std::size_t line = 0; line < job.size(); ++line) {
    const auto words = SplitWords(job[line]);
    for (std::size_t w = 0; w < words.size(); ++w) {
      for (const char* absurd : {"-7", "0", "99999", "1e300", "nan"}) {
        std::vector<std::string> garbled = job;
        std::vector<std::string> pieces(words.begin(), words.end());
        pieces[w] = absurd;
        garbled[line] = Join(pieces, " ");
        const EhtResult result = RunEhtJob(garbled, StandardEhtParameters(), {});
        EXPECT_THAT(messages.texts, testing::Not(testing::Contains(std::string{kEhtInconsistentJob})));
        if (result.ok) {
          EXPECT_THAT(Joined(result.report), HasSubstr("#Num_Orbitals:"));
          // A number that is none, such as the Coulomb term of two atoms at one place, is never reported.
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

// A molecule asked for a k-point mesh is told that it has none and keeps its one point.
TEST(Run, MoleculeWithAutomaticKPointsKeepsItsPoint) {
  CapturedMessages messages;
  const std::string job = std::string{kHydrogen} + "average properties\n";
  const EhtResult plain = RunEhtJob(Lines(job), StandardEhtParameters(), {});
  const EhtResult meshed = RunEhtJob(Lines(job + "k points auto\n4 4 4\n"), StandardEhtParameters(), {});
  ASSERT_TRUE(meshed.ok);
  EXPECT_THAT(messages.texts, testing::ElementsAre("check_for_orthogonal_basis called for a molecule."));
  EXPECT_EQ(Levels(Joined(meshed.report)), Levels(Joined(plain.report)));
  EXPECT_THAT(Joined(meshed.report), HasSubstr("#Fermi_Energy:"));
}

// The reduced matrices leave out dummy atoms; printed, they hold the rows of the atoms with orbitals.
TEST(Run, ReducedMatricesOfAMoleculeWithADummyAtom) {
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(
      Lines("t\nmolecular\ngeometry\n3\n1 H 0 0 0\n2 & 0 0 0.37\n3 H 0 0 0.74\nelectrons\n2\nprint\n"
            "reduced overlap pop\nend_print\n"),
      StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string report = Joined(result.report);
  const auto at = report.find("Reduced Mulliken Overlap Population Matrix");
  ASSERT_NE(at, std::string::npos);
  EXPECT_THAT(report.substr(at), HasSubstr("\n   2   "));
  EXPECT_THAT(report.substr(at), testing::Not(HasSubstr("\n   3   ")));
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Which reports a molecule's passes and its converged state write, switch by switch: the energy partition in every
// pass of a charge iteration, the DOS, the Fermi level and the averages once at the end.
TEST(Run, SwitchesDecideWhichReportsThePassesWrite) {
  const std::string co = "CO\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 O 0 0 1.13\nelectrons\n10\n";
  const std::string iteration = "charge iteration\nvary\n1-2\ntoler\n0.0001\nparam\n2\n"
                                "C 0 -11.9 -21.4 0 -9.9 -11.4 0 0 0\nO 0 -14 -32.3 0 -12 -14.8 0 0 0\nend_charge\n";
  struct Case {
    std::string switches;
    int energies, partitions, dos, fermi, averages;
  };
  const std::vector<Case> cases{
      {"", 1, 0, 0, 0, 0},
      {"electrostatics\n", 1, 1, 0, 0, 0},
      {"electrostatics\njust average\n", 0, 1, 0, 0, 0},
      {"average properties\n", 1, 0, 1, 1, 1},
      {"average properties\nno total\n", 1, 0, 1, 1, 1},
      {"average properties\nno total\njust average\n", 0, 0, 0, 1, 1},
      {"average properties\njust matrices\n", 0, 0, 0, 0, 0},
      {"average properties\nelectrostatics\njust geometry\n", 0, 0, 0, 0, 0},
  };
  std::string partitionTotal;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    CapturedMessages messages;
    const EhtResult result = RunEhtJob(Lines(co + c.switches), StandardEhtParameters(), {});
    ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
    const std::string report = Joined(result.report);
    EXPECT_EQ(Count(report, "Energies (in eV)"), c.energies);
    EXPECT_EQ(Count(report, "; Energy Partitioning:\n"), c.partitions);
    EXPECT_EQ(Count(report, "# END OF DOS\n"), c.dos);
    EXPECT_EQ(Count(report, "#Fermi_Energy:  "), c.fermi);
    EXPECT_EQ(Count(report, "#Average Energy:"), c.averages);
    // With or without the level reports, the partition weighs the same levels by the same occupations.
    if (c.partitions) {
      const std::string total = report.substr(report.find("Total Energy:"), 40);
      if (partitionTotal.empty()) partitionTotal = total.substr(0, total.find('\n'));
      EXPECT_EQ(total.substr(0, total.find('\n')), partitionTotal);
    }
  }
  CapturedMessages messages;
  const std::string report = Joined(
      RunEhtJob(Lines(co + "electrostatics\naverage properties\n" + iteration), StandardEhtParameters(), {}).report);
  const int passes = Count(report, ";Charge Iteration Step");
  EXPECT_GT(passes, 2);
  EXPECT_EQ(Count(report, "; Energy Partitioning:\n"), passes);
  EXPECT_EQ(Count(report, "Energies (in eV)"), passes);
  EXPECT_EQ(Count(report, "# END OF DOS\n"), 1);
  EXPECT_EQ(Count(report, "#Fermi_Energy:  "), 1);
  // The converged reports follow the last pass, in their order.
  const auto last = report.rfind("; Energy Partitioning:\n");
  const auto parameters = report.find("# ******** Extended Hueckel Parameters", last);
  const auto dos = report.find("# END OF DOS\n", last);
  const auto fermi = report.find("#Fermi_Energy:  ", last);
  const auto averages = report.find("#Average Energy:", last);
  EXPECT_LT(parameters, dos);
  EXPECT_LT(dos, fermi);
  EXPECT_LT(fermi, averages);
  EXPECT_NE(averages, std::string::npos);
}

TEST(Run, RecordsThatCannotBeMadeEndTheRunBeforeItsReport) {
  const std::vector<std::string> job = Lines(kHydrogen);
  const EhtParameterTable& table = StandardEhtParameters();
  CapturedMessages messages;
  failNextAllocation = true;
  const EhtResult result = RunEhtJob(job, table, {});
  failNextAllocation = false;
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.report.empty());
  EXPECT_THAT(messages.texts, testing::ElementsAre("Can't allocate initial memory."));
}

TEST(Run, FailedParseIsAborted) {
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines("t\nmolecular\ncoop\n1\nbond 1 1 2 0 0 0\n"), StandardEhtParameters(), {});
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(messages.texts, testing::ElementsAre("Invalid COOP type in input file.\nAborting because of error!"));
}

TEST(Run, ZeroedOverlapsAndMatricesOnly) {
  const std::string job = "t\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 H 0 0 1.1\nelectrons\n5\nzero overlaps\n1\n"
                          "atom 1 2\njust matrices\nprint\noverlap\nhamil\nend_print\n";
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok);
  const std::string report = Joined(result.report);
  EXPECT_THAT(report, HasSubstr(";\t\t --- Overlap Matrix S(R) ---\n"));
  EXPECT_THAT(report, HasSubstr(";\t\t --- Hamiltonian H(R) ---\n"));
  EXPECT_THAT(report, testing::Not(HasSubstr("Energies (in eV)")));
  const EhtRun run = Solved(job);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(run.overlap[j * 5 + 4], 0.0);  // C against H, switched off
}

}  // namespace
}  // namespace osprey
