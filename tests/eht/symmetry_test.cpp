// Symmetry elements and characters, fragment orbitals and Walsh series, judged by invariants: rotated d functions,
// characters that do not depend on the axis the molecule is turned to, charge-matrix rows that sum to 1, and Walsh
// rows equal to separate runs.
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "base/text.h"
#include "eht/symmetry.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  return lines;
}

// The five d functions (dx2-y2, dz2, dxy, dxz, dyz) with their common normalisation left out.
std::array<double, 5> DFunctions(const Point3& p) {
  const double x = p[0], y = p[1], z = p[2], s3 = std::sqrt(3.0);
  return {s3 / 2 * (x * x - y * y), 0.5 * (3 * z * z - x * x - y * y - z * z), s3 * x * y, s3 * x * z, s3 * y * z};
}

TEST(Symmetry, DMatricesRotateTheDFunctions) {
  // The function sum c_m d_m turned by R is sum c_m d_m(R^T r); the d matrix must give its coefficients.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int axis = 0; axis < 3; ++axis)
    for (double theta : {0.3, 2 * M_PI / 3, 2 * M_PI / 5, 2 * M_PI / 7}) {
      std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
      std::array<double, 25> d{};
      for (int i = 0; i < 5; ++i) d[i * 6] = 1;
      MakeRotationMatrix(axis, theta, m, d);
      std::array<double, 5> c{};
      for (double& x : c) x = u(random);
      for (int trial = 0; trial < 5; ++trial) {
        const Point3 r{u(random), u(random), u(random)};
        const Point3 back{m[0] * r[0] + m[3] * r[1] + m[6] * r[2], m[1] * r[0] + m[4] * r[1] + m[7] * r[2],
                          m[2] * r[0] + m[5] * r[1] + m[8] * r[2]};
        const auto f = DFunctions(back), g = DFunctions(r);
        double turned = 0, predicted = 0;
        for (int i = 0; i < 5; ++i) {
          turned += c[i] * f[i];
          double dc = 0;
          for (int j = 0; j < 5; ++j) dc += d[i * 5 + j] * c[j];
          predicted += dc * g[i];
        }
        EXPECT_NEAR(turned, predicted, 1e-12) << "axis " << axis << " angle " << theta;
      }
    }
}

// A molecule parsed and solved, with its symmetry analysis and characters.
EhtRun Analysed(const std::string& job) {
  EhtRun run;
  ParseEhtInput(run, Lines(job), StandardEhtParameters());
  FindSymOps(run);
  BuildMolecularOverlap(run);
  BuildMolecularHamiltonian(run);
  EXPECT_TRUE(SolveGeneralizedEigenproblem(run.hamiltonian, run.overlap, run.numOrbs, run.eigenset));
  FindMOSymmetries(run, run.eigenset);
  return run;
}

TEST(Symmetry, WaterHasTheIdentityATwofoldAxisAndTwoMirrors) {
  const EhtRun run = Analysed(
      "water\nmolecular\ngeometry\n3\n1 O 0 0 0\n2 H 0 0.757 0.587\n3 H 0 -0.757 0.587\nelectrons\n8\n");
  std::vector<std::string> found;
  for (const EhtSymElement& e : run.symOps) found.push_back(DescribeSymElement(e));
  EXPECT_THAT(found, testing::ElementsAre("2-Fold Rotation about (0.000,0.000,1.000)\n",
                                          "Mirror Plane with normal: (1.000,0.000,0.000)\n",
                                          "Mirror Plane with normal: (0.000,1.000,0.000)\n", "Identity.\n"));
  // Every orbital of a C2v molecule is symmetric or antisymmetric under each element; the identity gives 1.
  for (int k = 0; k < run.numOrbs; ++k)
    for (std::size_t op = 0; op < run.symOps.size(); ++op)
      EXPECT_NEAR(std::abs(run.details.characters[op * run.numOrbs + k]), 1.0, 1e-6) << k << " " << op;
  const std::string report = Join(run.out.report, "");
  EXPECT_THAT(report, HasSubstr("\n4 Elements are present. They are:\n"));
  EXPECT_THAT(report, HasSubstr("   Equivalent Atoms: 1 -> 1, 2 -> 3, 3 -> 2, \n"));
}

// Every element found carries each atom j onto the place of atom equivAtom[j] (within a lattice translation of at most
// one vector along each axis in a crystal). The pinwheels have four-fold axes with no mirror, so their atoms go round
// in one sense only; the ammonia-like molecule has a three-fold axis with mirrors through it.
TEST(Symmetry, ElementsFoundCarryTheStructureOntoItself) {
  const std::string pinwheel = "1 C 0 0 0\n2 H 1 0.3 0\n3 H -0.3 1 0\n4 H -1 -0.3 0\n5 H 0.3 -1 0\n";
  const struct {
    const char* name;
    std::string job;
    int elements;  // count in the report
  } cases[] = {
      {"pinwheel layer", "p\nfat\ngeometry\n7\n" + pinwheel + "6 C 5 0 0\n7 C 0 5 0\nlattice\n2\n1 1\n1 6\n1 7\n", 6},
      {"pinwheel molecule", "p\nmolecular\ngeometry\n5\n" + pinwheel, 6},
      {"ammonia-like", "n\nmolecular\ngeometry\n4\n1 N 0 0 0.38\n2 H 0.94 0 0\n3 H -0.47 0.8140637 0\n"
                       "4 H -0.47 -0.8140637 0\n", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EhtRun run;
    ParseEhtInput(run, Lines(c.job + "electrons\n8\nsymmetry\n"), StandardEhtParameters());
    FindSymOps(run);
    const EhtCell& cell = run.cell;
    const std::span<const EhtAtom> atoms = std::span(cell.atoms).first(cell.numAtoms);
    std::vector<Point3> at(atoms.size());
    for (std::size_t j = 0; j < atoms.size(); ++j)
      for (int k = 0; k < 3; ++k) at[j][k] = atoms[j].loc[k] + (cell.dim == 0 ? cell.centringTranslation[k] : 0.0);
    std::vector<Point3> lattice;
    for (int k = 0; k < cell.dim; ++k) lattice.push_back(CellLatticeVector(cell, k));
    ASSERT_EQ(int(run.symOps.size()), c.elements);
    for (const EhtSymElement& e : run.symOps) {
      SCOPED_TRACE(DescribeSymElement(e));
      ASSERT_EQ(e.equivAtom.size(), atoms.size());
      for (std::size_t j = 0; j < atoms.size(); ++j) {
        const int i = e.equivAtom[j];
        ASSERT_GE(i, 0);
        EXPECT_EQ(atoms[i].atNumber, atoms[j].atNumber);
        const std::array<double, 9>& m = e.matrix;
        const Point3& p = at[j];
        const Point3 image{m[0] * p[0] + m[1] * p[1] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2],
                           m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
        double best = 1e9;
        for (int ka = -1; ka <= 1; ++ka)
          for (int kb = -1; kb <= 1; ++kb) {
            const int t[2] = {ka, kb};
            double gap = 0;
            for (int x = 0; x < 3; ++x) {
              double shifted = image[x];
              for (int v = 0; v < cell.dim; ++v) shifted += t[v] * lattice[v][x];
              gap = std::max(gap, std::abs(shifted - at[i][x]));
            }
            best = std::min(best, gap);
          }
        EXPECT_LT(best, 1e-6) << "atom " << j + 1 << " said to go to atom " << i + 1;
      }
    }
  }
}

// A trigonal molecule with d shells turned so that its threefold axis lies along x, y or z: the sum of the characters
// over each level (degenerate ones together) under each element is the same for every axis.
TEST(Symmetry, TrigonalDShellCharactersDoNotDependOnTheAxis) {
  const std::array<Point3, 4> atoms{{{0, 0, 0}, {1.7, 0, 0}, {-0.85, 1.4722432, 0}, {-0.85, -1.4722432, 0.0}}};
  std::vector<std::map<std::string, std::vector<double>>> perAxis;
  for (int turn = 0; turn < 3; ++turn) {
    std::string job = "ML3\nmolecular\ngeometry\n4\n";
    for (int a = 0; a < 4; ++a) {
      Point3 p = atoms[a];
      for (int t = 0; t < turn; ++t) p = {p[2], p[0], p[1]};
      job += Sprintf("%d %s %.7f %.7f %.7f\n", a + 1, a == 0 ? "*M" : "H", p[0], p[1], p[2]);
    }
    job += "parameters\n*M 28 10 4 2.1 -9.17 4 2.1 -5.15 3 5.75 -13.49 0.5683 2.0 0.6292 0 0 0 0 0 0\n"
           "electrons\n12\n";
    const EhtRun run = Analysed(job);
    EXPECT_EQ(run.symOps.size(), 10u);  // D3h about the axes: C3, S3, sigma_h, E and the generated 3 C2, 3 sigma_v
    std::map<std::string, std::vector<double>> sums;
    for (std::size_t op = 0; op < run.symOps.size(); ++op) {
      EhtSymElement e = run.symOps[op];
      // The element's axis turned back to the z setting, up to its sign.
      Point3 axis = e.axis;
      for (int t = 0; t < (3 - turn) % 3; ++t) axis = {axis[2], axis[0], axis[1]};
      if (axis[0] < -1e-6 || (std::abs(axis[0]) < 1e-6 && (axis[1] < -1e-6 || (std::abs(axis[1]) < 1e-6 && axis[2] < 0))))
        axis = {-axis[0], -axis[1], -axis[2]};
      e.axis = {std::round(axis[0] * 1000) / 1000 + 0.0, std::round(axis[1] * 1000) / 1000 + 0.0,
                std::round(axis[2] * 1000) / 1000 + 0.0};
      const std::string key = DescribeSymElement(e);
      std::vector<double> levels;
      for (int k = 0; k < run.numOrbs;) {
        int end = k + 1;
        while (end < run.numOrbs && std::abs(run.eigenset.val[end] - run.eigenset.val[k]) < 1e-5) ++end;
        double sum = 0;
        for (int j = k; j < end; ++j) sum += run.details.characters[op * run.numOrbs + j];
        levels.push_back(sum);
        k = end;
      }
      ASSERT_FALSE(sums.contains(key)) << key;
      sums[key] = levels;
    }
    perAxis.push_back(std::move(sums));
  }
  for (int turn = 1; turn < 3; ++turn) {
    ASSERT_EQ(perAxis[turn].size(), perAxis[0].size());
    for (const auto& [key, levels] : perAxis[0]) {
      ASSERT_TRUE(perAxis[turn].contains(key)) << key;
      const std::vector<double>& other = perAxis[turn].at(key);
      ASSERT_EQ(other.size(), levels.size()) << key;
      for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(other[i], levels[i], 1e-4) << key << " level " << i;
    }
  }
}

// The rows of the fragment charge matrix after "; charge matrix".
std::vector<std::vector<double>> ChargeRows(const std::vector<std::string>& fmo, std::vector<double>* energies) {
  const std::string text = Join(fmo, "");
  std::istringstream in(text);
  std::vector<std::vector<double>> rows;
  bool inMatrix = false, inFragment = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("; charge matrix")) inMatrix = true;
    else if (line.starts_with("; Fragment")) inFragment = true;
    else if (line.starts_with(";")) inFragment = false;
    else if (inMatrix) {
      std::istringstream words(line);
      std::vector<double> row;
      for (double v; words >> v;) row.push_back(v);
      rows.push_back(row);
    } else if (inFragment && energies) {
      energies->push_back(std::stod(line));
    }
  }
  return rows;
}

TEST(Fragments, ChargeMatrixRowsSumToOneWhateverTheAtomOrder) {
  const std::string head =
      "H4\nmolecular\ngeometry\n4\n1 H 0 0 0\n2 H 0 0 0.74\n3 H 0 0 2.0\n4 H 0 0 2.74\nelectrons\n4\n";
  std::vector<std::vector<double>> first;
  std::vector<double> firstEnergies;
  for (const char* fragments : {"fmo\n2\n2,2\n1,2\n3,4\n", "fmo\n2\n2,2\n2,1\n4,3\n"}) {
    SCOPED_TRACE(fragments);
    CapturedMessages messages;
    const EhtResult result = RunEhtJob(Lines(head + fragments), StandardEhtParameters(), {});
    ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
    std::vector<double> energies;
    const auto rows = ChargeRows(result.fmo, &energies);
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), 4u);
      double sum = 0;
      for (double v : row) sum += v;
      EXPECT_NEAR(sum, 1.0, 1e-3);
    }
    // Each fragment is an H2 at 0.74 A: bonding and antibonding levels, the same in both orders.
    ASSERT_EQ(energies.size(), 4u);
    EXPECT_NEAR(energies[0], energies[2], 1e-9);
    EXPECT_LT(energies[0], -13.6);
    if (first.empty()) {
      first = rows;
      firstEnergies = energies;
    } else {
      for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(energies[i], firstEnergies[i], 1e-4);
      for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t b = 0; b < 4; ++b) EXPECT_NEAR(rows[k][b], first[k][b], 2e-3);
    }
    EXPECT_THAT(Join(result.report, ""), HasSubstr("#NUM_FRAGMENTS: 2\n"));
  }
  // Two one-atom fragments of H2: each MO is half on each atom's orbital.
  CapturedMessages messages;
  const EhtResult h2 = RunEhtJob(
      Lines("H2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 0.74\nelectrons\n2\nfmo\n2\n1,1\n2\n1\n"),
      StandardEhtParameters(), {});
  const auto rows = ChargeRows(h2.fmo, nullptr);
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    EXPECT_NEAR(row[0], 0.5, 1e-3);
    EXPECT_NEAR(row[0] + row[1], 1.0, 1e-3);
  }
}

// The rows of the packed triangle printed after `heading` (a blank line and the column numbers come first).
std::vector<std::vector<double>> TriangleUnder(const std::string& report, const std::string& heading) {
  const auto at = report.find(heading);
  EXPECT_NE(at, std::string::npos) << heading;
  std::vector<std::vector<double>> rows;
  if (at == std::string::npos) return rows;
  std::istringstream in(report.substr(at));
  std::string line;
  for (int skip = 0; skip < 3; ++skip) std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::istringstream words(line);
    for (double v; words >> v;) row.push_back(v);
    if (row.size() < 2) break;
    rows.emplace_back(row.begin() + 1, row.end());
  }
  return rows;
}

std::vector<double> FragmentFixture(const std::string& what, int row = 0) {
  std::ifstream file(FixturePath("eht/fragments.txt"));
  for (std::string line; std::getline(file, line);) {
    std::istringstream in(line);
    std::string name, kind;
    in >> name >> kind;
    int index = 0;
    if (kind != what || (row > 0 && !(in >> index && index == row))) continue;
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
  }
  return {};
}

// Two CH2 halves of an ethylene without symmetry: the fragment levels and the charge matrix over the fragment
// orbitals as NumPy finds them from the definitions (scripts/eht_judge.py fragments), with the fragment orbitals'
// coefficients solved from the molecular orbitals rather than projected as the engine does.
TEST(Fragments, EthyleneHalvesMatchTheNumPyJudge) {
  const std::string job =
      "ethylene\nmolecular\ngeometry\n6\n1 C 0 0 0\n2 C 1.34 0.05 0.02\n3 H -0.55 0.93 0.1\n4 H -0.6 -0.9 -0.05\n"
      "5 H 1.9 0.95 -0.08\n6 H 1.88 -0.92 0.12\nelectrons\n12\nfmo\n2\n6,6\n1,3,4\n2,5,6\n"
      "print\nreduced overlap pop\nend_print\n";
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  std::vector<double> levels;
  const auto rows = ChargeRows(result.fmo, &levels);
  const std::vector<double> expected = FragmentFixture("fragment_levels");
  ASSERT_EQ(expected.size(), 12u);
  ASSERT_EQ(levels.size(), expected.size());
  for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], expected[i], 1e-4) << i;
  ASSERT_EQ(rows.size(), 12u);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::vector<double> row = FragmentFixture("charge_row", int(k) + 1);
    ASSERT_EQ(rows[k].size(), row.size()) << k;
    for (std::size_t b = 0; b < row.size(); ++b) EXPECT_NEAR(rows[k][b], row[b], 1e-4) << k << " " << b;
  }
  // Over a basis of each fragment's own orbitals the overlap populations between and within fragments are those of
  // their atoms added up.
  const std::string report = Join(result.report, "");
  const auto atoms = TriangleUnder(report, ";   Reduced Mulliken Overlap Population Matrix");
  const auto fragments = TriangleUnder(report, ";   Reduced FMO Mulliken Overlap Population Matrix");
  ASSERT_EQ(atoms.size(), 6u);
  ASSERT_EQ(fragments.size(), 2u);
  const int owner[6] = {0, 1, 0, 0, 1, 1};
  double summed[2][2] = {};
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b <= a; ++b) summed[std::max(owner[a], owner[b])][std::min(owner[a], owner[b])] += atoms[a][b];
  EXPECT_NEAR(fragments[0][0], summed[0][0], 5e-4);
  EXPECT_NEAR(fragments[1][0], summed[1][0], 5e-4);
  EXPECT_NEAR(fragments[1][1], summed[1][1], 5e-4);
  EXPECT_GT(fragments[1][0], 0.5);  // the C=C bond
}

// The level tables of a report, in order: those of the fragments ("Fragment Energies") and the system's own.
void LevelTables(const std::string& report, std::vector<std::vector<double>>& fragments,
                 std::vector<std::vector<double>>& system) {
  std::istringstream in(report);
  std::vector<double>* table = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Fragment Energies (in eV)") != std::string::npos) table = &fragments.emplace_back();
    else if (line.find("******* Energies (in eV)") != std::string::npos) table = &system.emplace_back();
    else if (table && line.find(":--->") != std::string::npos) table->push_back(std::stod(line.substr(line.find('>') + 1)));
    else table = nullptr;
  }
}

// An H2 placed by a GEOM FRAG block far from a CO: the fragment blocks name its atoms after the cell's own (3 and 4).
// Its fragment orbitals are then an H2's own, and the overlap populations in their basis split into the
// fragments' electrons with nothing between them. FCO in a molecule solves the same fragments once.
TEST(Fragments, GeometryFragmentAtomsJoinTheFragments) {
  const std::string job =
      "CO and H2\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 O 0 0 1.13\ngeom frag\n1\n2\n"
      "1 H 0 0 -30\n2 H 0 0.74 -30\nelectrons\n12\nprint\nreduced overlap pop\nend_print\n";
  CapturedMessages messages;
  const EhtResult h2 = RunEhtJob(Lines("H2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0.74 0\nelectrons\n2\n"),
                                 StandardEhtParameters(), {});
  ASSERT_TRUE(h2.ok);
  std::vector<std::vector<double>> unused, molecule;
  LevelTables(Join(h2.report, ""), unused, molecule);
  ASSERT_EQ(molecule.size(), 1u);
  ASSERT_EQ(molecule[0].size(), 2u);
  for (const char* block : {"fmo\n2\n10,2\n1-2\n3,4\n", "fco\n2\n10 2\n1-2\n3,4\n"}) {
    messages.texts.clear();
    const EhtResult result = RunEhtJob(Lines(job + block), StandardEhtParameters(), {});
    ASSERT_TRUE(result.ok) << block << (messages.texts.empty() ? "" : messages.texts.back());
    const std::string report = Join(result.report, "");
    std::vector<std::vector<double>> fragments, system;
    LevelTables(report, fragments, system);
    ASSERT_EQ(fragments.size(), 2u) << block;
    ASSERT_EQ(fragments[0].size(), 8u) << block;
    ASSERT_EQ(fragments[1].size(), 2u) << block;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(fragments[1][i], molecule[0][i], 1e-4) << block << i;
    const auto reduced = TriangleUnder(report, block[1] == 'm' ? ";   Reduced FMO Mulliken Overlap Population Matrix"
                                                               : ";   Reduced FCO Mulliken Overlap Population Matrix");
    ASSERT_EQ(reduced.size(), 2u) << block;
    ASSERT_EQ(reduced[1].size(), 2u) << block;
    EXPECT_NEAR(reduced[0][0], 10.0, 1e-3) << block;
    EXPECT_NEAR(reduced[1][0], 0.0, 1e-3) << block;
    EXPECT_NEAR(reduced[1][1], 2.0, 1e-3) << block;
  }
}

// A chain of H2 units: one fragment holding the whole cell. FCO solves it at every k point from S(k) and H(k), so its
// levels are the chain's own there; FMO solves it once from the home cell, which is an H2 molecule.
TEST(Fragments, CrystalFragmentsAtEveryKPointOrOnceFromTheHomeCell) {
  const std::string chain =
      "H2 chain\ngeometry\n3\n1 H 0 0 0\n2 H 0.74 0 0\n3 H 2.0 0 0\nlattice\n1\n4\n1 3\nelectrons\n2\n"
      "k points\n3\n0 0 0 1\n0.25 0 0 1\n0.5 0 0 1\nprint\nlevels\nend_print\n";
  CapturedMessages messages;
  const EhtResult fco = RunEhtJob(Lines(chain + "fco\n1\n2\n1,2\n"), StandardEhtParameters(), {});
  ASSERT_TRUE(fco.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  std::vector<std::vector<double>> fragments, system;
  LevelTables(Join(fco.report, ""), fragments, system);
  ASSERT_EQ(fragments.size(), 3u);
  ASSERT_EQ(system.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    ASSERT_EQ(fragments[k].size(), 2u);
    ASSERT_EQ(system[k].size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(fragments[k][i], system[k][i], 1e-4) << k << " " << i;
  }
  // The chain's levels do move with k, so the comparison above is not between copies of one table.
  EXPECT_GT(std::abs(system[0][0] - system[2][0]), 0.01);

  const EhtResult fmo = RunEhtJob(Lines(chain + "fmo\n1\n2\n1,2\n"), StandardEhtParameters(), {});
  ASSERT_TRUE(fmo.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const EhtResult h2 = RunEhtJob(Lines("H2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0.74 0 0\nelectrons\n2\n"),
                                 StandardEhtParameters(), {});
  ASSERT_TRUE(h2.ok);
  std::vector<std::vector<double>> once, chainLevels, unused, molecule;
  LevelTables(Join(fmo.report, ""), once, chainLevels);
  LevelTables(Join(h2.report, ""), unused, molecule);
  ASSERT_EQ(once.size(), 1u);
  ASSERT_EQ(molecule.size(), 1u);
  ASSERT_EQ(once[0].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(once[0][i], molecule[0][i], 1e-4) << i;
  EXPECT_EQ(chainLevels.size(), 3u);
  EXPECT_THAT(Join(fmo.report, ""), HasSubstr("#NUM_FRAGMENTS: 1\n"));
}

std::vector<double> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

double After(const std::string& report, const std::string& key) {
  const auto at = report.rfind(key);
  EXPECT_NE(at, std::string::npos) << key;
  return at == std::string::npos ? 0 : std::stod(report.substr(at + key.size()));
}

// The "#BEGIN CURVE" blocks of a report in order, each a list of (height, energy).
std::vector<std::vector<std::pair<double, double>>> Curves(const std::string& report) {
  std::vector<std::vector<std::pair<double, double>>> curves;
  std::istringstream in(report);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "#BEGIN CURVE") curves.emplace_back(), inside = true;
    else if (line == "#END CURVE") inside = false;
    else if (inside) {
      const std::vector<double> v = Numbers(line);
      if (v.size() == 2) curves.back().emplace_back(v[0], v[1]);
    }
  }
  return curves;
}

// The number after `key` on the line that follows the line holding `heading`.
double NumberUnder(const std::string& report, const std::string& heading, const std::string& key) {
  const auto at = report.find(heading);
  EXPECT_NE(at, std::string::npos) << heading;
  const auto line = report.find("\n" + key, at);
  EXPECT_NE(line, std::string::npos) << key;
  return at == std::string::npos || line == std::string::npos ? 0 : std::stod(report.substr(line + 1 + key.size()));
}

// A square-planar PtCl4 2- in two fragments, Pt and the four Cl. The fragment orbitals of each fragment span its
// atomic orbitals, so their projections add up to the atoms': Pt's nine fragment orbitals give Pt's projected DOS
// and occupation, and the overlap populations of all fragment-orbital pairs give those of the atom pairs.
TEST(Fragments, ProjectionsOnFragmentOrbitalsAddUpToTheirAtoms) {
  std::string job =
      "PtCl4\nmolecular\ngeometry\n5\n1 Pt 0 0 0\n2 Cl 2.3 0 0\n3 Cl -2.3 0 0\n4 Cl 0 2.3 0\n5 Cl 0 -2.3 0\n"
      "charge\n-2\naverage properties\nfmo\n2\n10,30\n1\n2-5\nprojected dos\n2\n"
      "fmo 1 1.0,2 1.0,3 1.0,4 1.0,5 1.0,6 1.0,7 1.0,8 1.0,9 1.0\natom 1 1.0\ncoop\n148\n";
  for (int cl = 2; cl <= 5; ++cl) job += Sprintf("atom 1 1 %d 0 0 0\n", cl);
  for (int p = 1; p <= 9; ++p)
    for (int q = 10; q <= 25; ++q) job += Sprintf("fmo 2 %d %d 0 0 0\n", p, q);
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string report = Join(result.report, "");
  const auto curves = Curves(report);
  ASSERT_EQ(curves.size(), 5u);  // total, fragment orbitals, Pt, Pt-Cl, fragment-orbital pairs
  const auto& fmo = curves[1];
  const auto& atom = curves[2];
  ASSERT_EQ(fmo.size(), atom.size());
  double largest = 0;
  for (std::size_t i = 0; i < fmo.size(); ++i) {
    EXPECT_NEAR(fmo[i].first, atom[i].first, 2e-6) << fmo[i].second;
    largest = std::max(largest, atom[i].first);
  }
  EXPECT_GT(largest, 0.05);
  // A curve is divided by its number of members: 4 atom pairs, 144 fragment-orbital pairs.
  const auto& atomPairs = curves[3];
  const auto& fmoPairs = curves[4];
  ASSERT_EQ(fmoPairs.size(), atomPairs.size());
  double strongest = 0;
  for (std::size_t i = 0; i < fmoPairs.size(); ++i) {
    EXPECT_NEAR(fmoPairs[i].first * 144, atomPairs[i].first * 4, 1e-4 + 1e-4 * std::abs(atomPairs[i].first * 4));
    strongest = std::max(strongest, std::abs(atomPairs[i].first));
  }
  EXPECT_GT(strongest, 0.01);
  EXPECT_NEAR(NumberUnder(report, "; Average Values of COOP's", "(2) Between fmo's 1 and 10:"), 0, 1);
  // Pt was given its 10 valence electrons: the fragment's net charge is the atom's.
  EXPECT_THAT(report, HasSubstr("# Fragment MO Occupations\n;Fragment: 1\n1 "));
  EXPECT_NEAR(NumberUnder(report, "# AVERAGE FRAGMENT NET CHARGES", "1 "),
              NumberUnder(report, "# AVERAGE NET CHARGES", "1 PT "), 2e-4);
}

TEST(Walsh, StretchedHydrogenRowsEqualSeparateRuns) {
  const std::string job =
      "H2 stretched\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 1000\nelectrons\n2\nwalsh\n1 5\n!0.6,1.0\n"
      "print\ndist walsh\natom 1 2\norbital energy walsh\norb 1 1\nenergies walsh\norb 1 1\nend_print\n";
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string walsh = Join(result.walsh, "");
  // One key, then five rows: variable, total energy, first level, distance (the key runs against the input).
  EXPECT_EQ(std::count(walsh.begin(), walsh.end(), '\n'), 2 + 1 + 3 + 5);
  EXPECT_THAT(walsh, HasSubstr("# Walsh output for job: H2 stretched\n"));
  EXPECT_THAT(walsh, HasSubstr("# 2 Total Energy.\n# 3 Energy of Orbital: 1.\n# 4 Distance between atoms 1 and 2\n"));
  std::istringstream in(walsh);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("#")) rows.push_back(Numbers(line));
  ASSERT_EQ(rows.size(), 5u);
  for (int s = 0; s < 5; ++s) {
    const double r = 0.6 + 0.1 * s;
    ASSERT_EQ(rows[s].size(), 4u);
    EXPECT_NEAR(rows[s][0], r, 1e-9);
    EXPECT_NEAR(rows[s][3], r, 1e-6);
    const EhtResult single = RunEhtJob(
        Lines(Sprintf("H2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 %.6f\nelectrons\n2\n", r)),
        StandardEhtParameters(), {});
    const std::string report = Join(single.report, "");
    EXPECT_NEAR(rows[s][1], After(report, "Total_Energy:"), 1e-4) << r;
    EXPECT_NEAR(rows[s][2], After(report, "1:--->"), 1e-4) << r;
  }
  EXPECT_THAT(Join(result.report, ""), HasSubstr("Elements are present throughout the Walsh distortion.\n"));
}

// A rectangular net of one atom per cell, stretched along a: its own atoms alone would let every candidate pass, but
// the Walsh list keeps only what carries the lattice onto itself too (D2h: no four-fold axis, which the k points
// would otherwise be reduced by).
TEST(Walsh, CrystalElementsCarryTheLatticeOntoItself) {
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(
      Lines("net\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 1000 0 0\n3 H 0 6 0\nlattice\n2\n1 1\n1 2\n1 3\nelectrons\n1\n"
            "k points\n1\n0.1 0.1 0 1\nwalsh\n1 3\n!3.0,3.5\n"),
      StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string report = Join(result.report, "");
  EXPECT_THAT(report, HasSubstr("\n8 Elements are present throughout the Walsh distortion.\n"));
  EXPECT_THAT(report, testing::Not(HasSubstr("4-Fold")));
}

// A water molecule away from the origin, bent step by step, with its positions moved to its centre: the elements are
// found about that centre at every step, and each step's atoms are moved by the translation of step 0, once.
TEST(Walsh, PrincipalAxesCentreEveryStepOnce) {
  // The hydrogens' z at step 0 sets the centre, (8 x 3 + 2 z) / 10; the oxygen then stands at 3 minus that.
  const struct {
    const char* steps;
    double oxygenZ;  // at the last step
  } cases[] = {{"1 1\n1.1\n", 3 - (24 + 2.2) / 10}, {"1 3\n!1.0,1.2\n", 3 - (24 + 2.0) / 10}};
  for (const auto& [steps, oxygenZ] : cases) {
    SCOPED_TRACE(steps);
    CapturedMessages messages;
    const EhtResult result = RunEhtJob(
        Lines(std::string("water\nmolecular\ngeometry\n3\n1 O 1 2 3\n2 H 1 2.757 1000\n3 H 1 1.243 1000\n"
                          "electrons\n8\nprincipal axes\nwalsh\n") + steps),
        StandardEhtParameters(), {});
    ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
    const std::string report = Join(result.report, "");
    EXPECT_THAT(report, HasSubstr("\n4 Elements are present throughout the Walsh distortion.\n"));
    EXPECT_THAT(report, HasSubstr("2-Fold Rotation about (0.000,0.000,1.000)\n"));
    // The last step's oxygen, on the two-fold axis.
    const auto at = report.rfind("\n1 O ");
    ASSERT_NE(at, std::string::npos);
    const std::vector<double> o = Numbers(report.substr(at + 5, report.find('\n', at + 1) - at - 5));
    ASSERT_EQ(o.size(), 3u);
    EXPECT_NEAR(o[0], 0, 1e-4);
    EXPECT_NEAR(o[1], 0, 1e-4);
    EXPECT_NEAR(o[2], oxygenZ, 1e-4);
  }
}

// Without steps the run computes nothing and its report ends with the orbital count.
// Also when fragments take up the atoms of a geometry fragment, which no step has placed.
TEST(Walsh, NoStepsEndTheReportAfterTheOrbitalCount) {
  const std::string h2 = "H2\nmolecular\ngeometry\n2\n1 H 0 0 0\n2 H 0 0 1000\nelectrons\n2\nwalsh\n1 0\n!0.6,1.0\n";
  const std::pair<std::string, int> jobs[] = {
      {h2, 2}, {h2 + "geom frag\n1\n1\n1 H 0 1 0\nelectrons\n3\nfmo\n2\n2,1\n1,2\n3\n", 3}};
  for (const auto& [job, orbitals] : jobs) {
    CapturedMessages messages;
    const EhtResult result = RunEhtJob(Lines(job), StandardEhtParameters(), {});
    ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
    EXPECT_THAT(Join(result.report, ""),
                testing::EndsWith(Sprintf("; Number of orbitals\n#Num_Orbitals: %d\n", orbitals)));
    EXPECT_TRUE(result.walsh.empty());
  }
}

// A chain given as a Z-matrix whose period is the Walsh variable, with a fragment atom on each chain atom: the
// fragment atom is stored before the lattice-vector end atom, and every step's lattice is still the step's own.
TEST(Walsh, ZmatrixChainWithFragmentStretchesItsLatticeAtEveryStep) {
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(
      Lines("chain\nfat\ngeometry z-matrix\n2\n1 H 0 0 0 0 0 0\n2 H 1 1000 0 0 0 0\nlattice\n1\n1\n1 2\n"
            "geom frag\n1\n1\n1 H 0 0 0.74\nelectrons\n2\nk points\n1\n0.1 0 0 1\nwalsh\n1 2\n!3.0,4.0\n"),
      StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string report = Join(result.report, "");
  for (const char* a : {"(a) 0.000000 0.000000 3.000000\n", "(a) 0.000000 0.000000 4.000000\n"})
    EXPECT_THAT(report, HasSubstr(a));
}

// Each block of the report's charge matrix, folded onto atoms: share[mo][atom] over the atom's orbitals, from the
// labelled columns ("C(  1) 2s").
std::vector<std::map<int, std::map<int, double>>> ChargeSharesOnAtoms(const std::string& report) {
  std::vector<std::map<int, std::map<int, double>>> blocks;
  std::istringstream in(report);
  std::vector<int> columns;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(";  Complete Charge Matrix")) {
      inside = true;
      blocks.emplace_back();
    } else if (!inside) {
      continue;
    } else if (line.find('(') != std::string::npos) {
      columns.clear();
      for (std::size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1))
        columns.push_back(std::stoi(line.substr(at + 1)));
    } else {
      const std::vector<double> v = Numbers(line);
      if (v.empty()) inside = false;
      for (std::size_t c = 1; c < v.size() && c <= columns.size(); ++c)
        blocks.back()[int(v[0])][columns[c - 1]] += v[c];
    }
  }
  return blocks;
}

// A reduced charge-matrix column follows one molecular orbital's share on an atom, numbered beyond the atoms (the
// fifth of CO's eight): the charge matrix summed over the atom's orbitals, at each step, the two shares adding up to
// the one electron of the normalised orbital.
TEST(Walsh, ReducedChargeColumnsFollowAnOrbitalOnAnAtom) {
  CapturedMessages messages;
  const EhtResult result = RunEhtJob(
      Lines("CO stretched\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 O 0 0 1000\nwalsh\n1 2\n1.13,1.3\nelectrons\n10\n"
            "print\ncharge mat\nreduced charge mat walsh\natom 5 1\nreduced charge mat walsh\natom 5 2\nend_print\n"),
      StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string walsh = Join(result.walsh, "");
  EXPECT_THAT(walsh, HasSubstr("# 2 Reduced charge matrix element between atoms 5 and 2\n"
                               "# 3 Reduced charge matrix element between atoms 5 and 1\n"));
  std::istringstream in(walsh);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("#")) rows.push_back(Numbers(line));
  const auto shares = ChargeSharesOnAtoms(Join(result.report, ""));
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(shares.size(), 2u);
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(rows[s].size(), 3u);
    EXPECT_NEAR(rows[s][1], shares[s].at(5).at(2), 2e-4) << s;
    EXPECT_NEAR(rows[s][2], shares[s].at(5).at(1), 2e-4) << s;
    EXPECT_NEAR(rows[s][1] + rows[s][2], 1.0, 1e-5) << s;
  }
  EXPECT_GT(std::abs(rows[0][1] - rows[1][1]), 1e-3);  // the share moves with the bond, step by step
}

// A column may follow a fragment atom: the table names it in the numbering of the whole geometry, fragment atoms
// after the cell's own.
TEST(Walsh, ColumnsMayNameFragmentAtoms) {
  CapturedMessages messages;
  const EhtResult result =
      RunEhtJob(Lines("CO and H\nmolecular\ngeometry\n2\n1 C 0 0 0\n2 O 0 0 1.13\ngeom frag\n1\n1\n1 H 0 1000 0\n"
                      "walsh\n1 2\n1.0,1.1\nelectrons\n11\nprint\ndist walsh\natom 1 3\nend_print\n"),
                StandardEhtParameters(), {});
  ASSERT_TRUE(result.ok) << (messages.texts.empty() ? "" : messages.texts[0]);
  const std::string walsh = Join(result.walsh, "");
  EXPECT_THAT(walsh, HasSubstr("# 2 Distance between atoms 1 and 3\n"));
  std::istringstream in(walsh);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("#")) rows.push_back(Numbers(line));
  ASSERT_EQ(rows.size(), 2u);
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(rows[s].size(), 2u);
    EXPECT_NEAR(rows[s][1], 1.0 + 0.1 * s, 1e-6);  // the fragment H stands on the carbon's y axis
  }
}

}  // namespace
}  // namespace osprey
