// The job language, the line reader and the parameter table.
#include <cmath>
#include <set>

#include "base/text.h"
#include "eht/engine.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : Split(text, '\n')) lines.emplace_back(line);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

TEST(InputLines, DeliversTrimmedLinesAndReportsTheLastWithMinusOne) {
  std::size_t cursor = 0;
  std::string line;
  const std::vector<std::string> four{"  x  ", "; comment", "", "y\n"};
  EXPECT_EQ(GetNextInputLine(four, line, cursor), 0);
  EXPECT_EQ(line, "x");
  EXPECT_EQ(GetNextInputLine(four, line, cursor), -1);
  EXPECT_EQ(line, "y");
  EXPECT_EQ(cursor, 4u);
  EXPECT_EQ(GetNextInputLine(four, line, cursor), -1);
  EXPECT_EQ(line, "y");
  const std::vector<std::string> trailing{"a", "  ; c"};
  cursor = 0;
  GetNextInputLine(trailing, line, cursor);
  EXPECT_EQ(GetNextInputLine(trailing, line, cursor), -1);
  EXPECT_EQ(line, "; c");
  const std::vector<std::string> none;
  cursor = 0;
  EXPECT_EQ(GetNextInputLine(none, line, cursor), -1);
  EXPECT_EQ(cursor, 0u);
}

EhtRun Parsed(const std::string& job, CapturedMessages* messages = nullptr) {
  EhtRun run;
  const std::vector<std::string> lines = Lines(job);
  ParseEhtInput(run, lines, StandardEhtParameters());
  (void)messages;
  return run;
}

const std::string kAtoms = "geometry\n2\n1 c 0 0 0\n2 h 0 0 1.1\n";

TEST(Parser, KeywordsAreFoundInUpperCaseAnywhereInTheLineInTheirOrder) {
  CapturedMessages messages;
  EhtRun run = Parsed("Title MOLECULE\nmolecular\nelectrostatics\nthe constant 2.0\nsparsify 1e-6\nsymm tol 0.01\n" +
                      kAtoms + "line width 120\nfoo\nnonweighted");
  EXPECT_EQ(run.details.title, "Title MOLECULE");
  EXPECT_EQ(run.details.executionMode, ExecutionMode::Molecular);
  ASSERT_EQ(run.details.kpoints.size(), 1u);
  EXPECT_TRUE(run.details.doElecStat);
  EXPECT_EQ(run.cell.numElectrons, 0);  // ELECTROSTATICS reads no electron count
  EXPECT_EQ(run.details.theConst, 2.0);
  EXPECT_EQ(run.details.sparsifyValue, 1e-6);
  EXPECT_EQ(run.details.symmTol, 0.01);
  EXPECT_FALSE(run.details.useSymmetry);
  EXPECT_EQ(run.details.lineWidth, 120);
  // The keyword on the last line is examined too.
  EXPECT_FALSE(run.details.weightedHij);
  EXPECT_THAT(messages.texts, ElementsAre("Bad input line: FOO"));
  EXPECT_EQ(run.cell.atoms[0].symbol, "C");
  CapturedMessages twoBlanks;
  EXPECT_EQ(Parsed("t\nthe  const 2.0\n" + kAtoms).details.theConst, 1.75);
  EXPECT_THAT(twoBlanks.texts, ElementsAre("Bad input line: THE  CONST 2.0"));
}

TEST(Parser, ElectronsAndChargeReplaceEachOther) {
  // A count of 12.7 would run with 12: it is refused rather than cut.
  EXPECT_THAT([] { Parsed("t\n" + kAtoms + "electrons\n12.7\n"); }, FailsWith("\"12.7\" where a whole number belongs"));
  EhtRun run = Parsed("t\n" + kAtoms + "electrons\n12\n");
  EXPECT_EQ(run.cell.numElectrons, 12);
  run = Parsed("t\n" + kAtoms + "electrons\n12\ncharge\n1\n");
  EXPECT_EQ(run.cell.numElectrons, 4);  // C and H give 5 valence electrons, less the charge
  run = Parsed("t\n" + kAtoms + "charge\n1\nelectrons\n7\n");
  EXPECT_EQ(run.cell.charge, -1000);
  EXPECT_EQ(run.cell.numElectrons, 7);
  // A charge given before MULLER PARMS, which fills the parameters, still gives the electron count.
  run = Parsed("t\n" + kAtoms + "charge\n1\nmuller parms\n1\n2\nH 1 0.0 -10.0 -13.6\n0.0 0.1 1.3\n");
  EXPECT_EQ(run.cell.numElectrons, 4);
  // Atoms read after PARAMETERS get their parameters too, and the charge its electrons: C (s, p) and H make five
  // orbitals, where they ran without any as an energy of 0.
  CapturedMessages order;
  run = Parsed("t\nparameters\n" + kAtoms + "charge\n1\n");
  EXPECT_EQ(run.numOrbs, 5);
  EXPECT_EQ(run.cell.numElectrons, 4);
  EXPECT_THAT(order.texts, ElementsAre("You must specify the Geometry before the Parameters."));
  run = Parsed("t\n" + kAtoms + "parameters\ngeometry\n1\n1 N 0 0 0\n");
  EXPECT_EQ(run.numOrbs, 4);
  EXPECT_EQ(run.cell.atoms[0].numValence, 5);
}

TEST(Parser, Blocks) {
  EhtRun run = Parsed(
      "t\n" + kAtoms +
      "k points\n2\n0.5 0.25 0 1\n0 0 0 0.5\nzero overlaps\n2\natom 1 2\norbital 1 5 inter\n"
      "projected dos\n1\natom 1 1.0,2 0.5\ncoop\n3\natom 1 1 2 0 0 0\norb 1 1 5 1 0 0\nh-atom 2 1 1 0 0 1\n"
      "print\noverlap pop walsh\natom 1 2\nwave func transp\nmod net charge\nend_print\n"
      "walsh\n1 3\n!1.0,2.0\nband\n10\n2\nGamma 0 0 0\nX 0.5 0 0\norbital occupations\n1\n2 1.0\n");
  const EhtJob& job = run.details;
  ASSERT_EQ(job.kpoints.size(), 2u);
  EXPECT_EQ(job.kpoints[0].loc, (Point3{0.5, 0.25, 0}));
  EXPECT_EQ(job.kpoints[0].weight, 1.0);
  ASSERT_EQ(job.overlapsOff.size(), 2u);
  EXPECT_EQ(job.overlapsOff[0].type, ContributionKind::Atom);
  EXPECT_FALSE(job.overlapsOff[0].interCell);
  EXPECT_EQ(job.overlapsOff[1].type, ContributionKind::Orbital);
  EXPECT_TRUE(job.overlapsOff[1].interCell);
  EXPECT_EQ(job.overlapsOff[1].which2, 4);
  ASSERT_EQ(job.projDos.size(), 1u);
  EXPECT_THAT(job.projDos[0].contributions, ElementsAre(0, 1));
  EXPECT_EQ(job.projDos[0].weightSum, 1.5);
  ASSERT_EQ(job.coops.size(), 2u);
  EXPECT_EQ(job.coops[0].terms.size(), 2u);
  EXPECT_TRUE(job.coops[1].terms[0].hamilWeighted);
  EXPECT_EQ(job.printOPMat, 1);
  EXPECT_EQ(job.printWavefunctions, 1 | kTransposedBit);
  EXPECT_EQ(job.printModNetChgs, 1);
  ASSERT_EQ(job.walshPrintItems.size(), 1u);
  EXPECT_EQ(job.walshPrintItems[0].type, 0);
  EXPECT_EQ(job.walshPrintItems[0].kind, ContributionKind::Atom);
  EXPECT_EQ(job.walshPrintItems[0].which2, 1);
  EXPECT_THAT(job.walshValues, ElementsAre(1.0, 1.5, 2.0));
  EXPECT_THAT(Parsed("t\n" + kAtoms + "walsh\n1 3\n!,2.0\n").details.walshValues, ElementsAre(0.0, 1.0, 2.0));
  ASSERT_TRUE(job.bandInfo);
  EXPECT_EQ(job.bandInfo->specialPoints[1].name, "X");
  // Orbital occupations are read only for a molecule.
  EXPECT_TRUE(job.orbitalOccups.empty());
  EXPECT_EQ(Parsed("t\nmolecular\n" + kAtoms + "orbital occupations\n1\n2 1.0\n").details.orbitalOccups[0].orbital, 2);
  // A molecule keeps its one point of weight 1, which its levels' shares are taken against, whatever points it is given.
  CapturedMessages points;
  const EhtJob molecule = Parsed("t\nmolecular\n" + kAtoms + "k points\n2\n0 0 0 1\n0.5 0 0 3\n").details;
  ASSERT_EQ(molecule.kpoints.size(), 1u);
  EXPECT_EQ(molecule.kpoints[0].loc, (Point3{0, 0, 0}));
  EXPECT_EQ(molecule.kpoints[0].weight, 1.0);
  EXPECT_EQ(Parsed("t\nmolecular\n" + kAtoms + "kpoints\n0\n").details.kpoints.size(), 1u);
  EXPECT_THAT(points.texts, ElementsAre(HasSubstr("the K POINTS block is ignored"), HasSubstr("is ignored")));
}

// Text where a number belongs would read as 0 and run as if typed: the job is refused, quoting the line. A value left
// off the end of a block line still reads as 0.
TEST(Parser, GarbledNumbersAreRefusedWithTheirLine) {
  const std::string crystal = "t\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 0.7\n3 H 0 0 1.4\nlattice\n1\n1\n1 3\n";
  const std::vector<std::pair<std::string, std::string>> jobs{
      {"t\nthe const=2.0\n" + kAtoms, "\"THE CONST=2.0\" has no number where its value belongs"},
      {"t\nnearest neighbor distance 2.2\n" + kAtoms, "has \"DISTANCE\" where a number belongs"},
      {"t\n" + kAtoms + "electrons\ntwelve\n", "\"twelve\" has \"twelve\" where a number belongs"},
      {"t\n" + kAtoms + "electrons\n2.5\n", "\"2.5\" has \"2.5\" where a whole number belongs"},
      {"t\n" + kAtoms + "electrons\n4x\n", "\"4x\" has \"4x\" where a number belongs"},
      {"t\ngeometry\n2\n1 C 0 0 0\n2 H 0 0 1/0\n", "\"2 H 0 0 1/0\" has \"1/0\""},
      // The numbers of a custom atom type are read whole too.
      {"t\ngeometry\n1\n1 *C 0 0 0\nparameters\n*C 6 4 2 1.7 -20.0 2 1.6 -11.0x 0 0 0 0 0 0 0 0 0 0 0 0\n",
       "has \"-11.0x\" where a number belongs"},
      {"t\ngeometry\n1\n1 *C 0 0 0\nparameters\n*C 6 four 2 1.7 -20.0 2 1.6 -11.0 0 0 0 0 0 0 0 0 0 0 0 0\n",
       "has \"four\" where a number belongs"},
      {"t\n" + kAtoms + "charge\n\nline width 100\n", "\"line width 100\" has \"line\""},
      {"t\ngeometry\n2\n1 C 0 0 0\n2 H 0 0 1.l\n", "\"2 H 0 0 1.l\" has \"1.l\""},
      {"t\ngeometry\nabc\n", "\"abc\" has \"abc\""},
      {"t\nfat\ngeometry\n3\n1 H 0 0 0\n2 H 0 0 0.7\n3 H 0 0 1.4\nlattice\none\n", "\"one\""},
      {crystal + "k points\n1\n0 0 0 abc\n", "\"0 0 0 abc\" has \"abc\""},
      {crystal + "k points\n2\n0 0 0 1.5\n0.5 0 0 -0.5\n", "\"0.5 0 0 -0.5\" gives a negative weight"},
      {crystal + "crystal spec\nabc 2 4\n90 90 90\n", "\"abc 2 4\" has \"abc\""},
      {"t\n" + kAtoms + "walsh\nabc 5\n!1,2\n", "\"abc 5\" has \"abc\""},
      {"t\n" + kAtoms + "walsh\n1 3\n,!2.0\n", "\",!2.0\" has \"!2.0\""},
      {"t\n" + kAtoms + "walsh\n1 3\n1.0,x,2.0\n", "\"x\""},
      {"t\n" + kAtoms + "projected dos\n1\natom 1 one\n", "\"atom 1 one\" has \"one\""},
      {"t\n" + kAtoms + "coop\n1\natom 1 1 two 0 0 0\n", "has \"two\""},
      {"t\n" + kAtoms + "mo print\n1\nHOMO\n", "\"HOMO\""},
      {"t\n" + kAtoms + "fmo\n2\n4,6\n1\nC\n", "\"C\" has \"C\""},
      // A fragment without its electron count would hold none and show them all as its charge.
      {"t\n" + kAtoms + "fmo\n2\n4\n1\n2\n", "2 fragments, but its electron line \"4\" gives 1 count"},
      {"t\n" + kAtoms + "fco\n2\n4,6\n1\n2\n", "gives 1 count; the counts stand apart by blanks"},
      {"t\n" + kAtoms + "muller parms\n1\n2\nH 1 0.0 -10.O -13.6\n0.0 0.1 1.3\n", "has \"-10.O\""},
      {"t\n" + kAtoms + "charge iter\nlambda\nO.2\nend_charge\n", "\"O.2\" has \"O.2\""},
      {"t\n" + kAtoms + "charge iter\nmax it\nten\nend_charge\n", "\"ten\""},
      {"t\n" + kAtoms + "charge iter\nparam\n1\nC 0 0 -21.4 0 0 -11.4 0 0 x\nend_charge\n", "has \"X\""},
  };
  for (const auto& [job, message] : jobs) {
    SCOPED_TRACE(job);
    EXPECT_THAT([&] { Parsed(job); }, ThrowsMessage<Error>(HasSubstr(message)));
  }
  // Values left off the end of a line: the z coordinate and the k point's cell vector components.
  EXPECT_EQ(Parsed("t\ngeometry\n2\n1 C 0 0 0\n2 H 0 1.1\n").cell.atoms[1].loc, (Point3{0, 1.1, 0}));
  EXPECT_EQ(Parsed(crystal + "k points\n1\n0.5 0 0 1\n").details.kpoints[0].weight, 1.0);
  EXPECT_EQ(Parsed(crystal + "k points\n1\n0.5\n").details.kpoints[0].weight, 0.0);
  // A doubled blank does not shift the weight off the line; a fraction of a cell may be typed as one.
  EXPECT_EQ(Parsed(crystal + "k points\n1\n0.5  0 0 2\n").details.kpoints[0].weight, 2.0);
  EXPECT_DOUBLE_EQ(Parsed(crystal + "k points\n1\n1/3 0 0 1\n").details.kpoints[0].loc[0], 1.0 / 3);
}

TEST(Parser, LatticeAndFragments) {
  EhtRun run = Parsed("t\nfat\ngeometry\n5\n1 C 0 0 0\n2 C 0 0 1\n3 C 0 0 2\n4 H 2 0 0\n5 H 0 2 0\n"
                      "lattice\n2\n2 1\n1 4\n1 5\n");
  EXPECT_EQ(run.cell.numAtoms, 3);
  EXPECT_EQ(run.cell.overlaps, (std::array<int, 3>{2, 1, 0}));
  EXPECT_EQ(run.cell.tvects[1], (std::array<int, 2>{0, 4}));
  run = Parsed("t\nmolecular\n" + kAtoms + "geom frag\n1,2\n1\n1 H 0 0 1\nfco\n1\n3\n1-2\nfmo\n2\n4,6\n1\n2\n");
  ASSERT_EQ(run.cell.geomFrags.size(), 2u);
  EXPECT_EQ(run.cell.geomFrags[1].centreAtom, 1);
  EXPECT_EQ(run.details.numFcoFrags, 0);
  EXPECT_EQ(run.details.numFmoFrags, 2);
  EXPECT_EQ(run.details.fmoFrags[1].numElectrons, 6);
  ProcessGeomFrags(run);
  EXPECT_EQ(run.cell.numAtoms, 4);
  EXPECT_EQ(run.cell.atoms[3].loc, (Point3{0, 0, 2.1}));
  // A fragment read after PARAMETERS gets its parameters too: C (s, p), H and the fragment's H make six orbitals.
  run = Parsed("t\nmolecular\n" + kAtoms + "parameters\ngeom frag\n1\n1\n1 H 0 0 1.1\n");
  EXPECT_EQ(run.cell.geomFrags[0].atoms[0].shell(ShellKind::S).n, 1);
  EXPECT_EQ(run.numOrbs, 4 + 1 + 1);
  // A chain of thirty carbons, each decorated with a methyl group: four fragment atoms a line of the job still pass.
  std::string chain = "t\nmolecular\ngeometry\n30\n";
  for (int i = 0; i < 30; ++i) chain += Sprintf("%d C %d 0 0\n", i + 1, i);
  run = Parsed(chain + "geom frag\n1-30\n4\n1 C 0 0 1.5\n2 H 0 1 2\n3 H 1 0 2\n4 H -1 0 2\n");
  ProcessGeomFrags(run);
  EXPECT_EQ(run.cell.numAtoms, 150);
}

TEST(Parser, IntegerLists) {
  EXPECT_THAT(ParseIntegerString("1-3,7,10-8"), ElementsAre(1, 2, 3, 7));
  EXPECT_THAT(ParseIntegerString("2, 5"), ElementsAre(2, 5));
  EXPECT_THAT(ParseIntegerString(",,4,"), ElementsAre(4));
  EXPECT_THAT(ParseIntegerString("-3"), ElementsAre(0, 1, 2, 3));
}

// The parameter table as written: its layout, and what the coefficients and anchors must satisfy.
TEST(Parameters, TableIsConsistent) {
  const EhtParameterTable& table = StandardEhtParameters();
  EXPECT_EQ(table.lines[0], ";EHParameters");
  EXPECT_EQ(table.lines[1], ";numberOfBasisFunctions: 300");
  int lastZ = 0;
  std::set<int> elements;
  for (const std::string& line : table.lines) {
    if (line.starts_with(";")) continue;
    SCOPED_TRACE(line);
    EXPECT_TRUE(line.ends_with(" "));
    const auto f = SplitWords(line);
    ASSERT_EQ(f.size(), 11u);
    const int z = std::stoi(std::string{f[1]}), n = std::stoi(std::string{f[4]});
    EXPECT_TRUE(z == lastZ || z == lastZ + 1);
    lastZ = z;
    elements.insert(z);
    const int l = std::string_view{"spdf"}.find(f[5][0]);
    EXPECT_GT(n, l);
    const double hii = std::stod(std::string{f[6]}), z1 = std::stod(std::string{f[7]});
    if (hii == 0) continue;
    EXPECT_GT(z1, 0);
    if (f[3] != "2") continue;
    const double z2 = std::stod(std::string{f[8]}), c1 = std::stod(std::string{f[9]}), c2 = std::stod(std::string{f[10]});
    const double s = std::pow(4 * z1 * z2 / ((z1 + z2) * (z1 + z2)), n + 0.5);
    EXPECT_NEAR(std::sqrt(c1 * c1 + c2 * c2 + 2 * s * c1 * c2), 1.0, 1e-3);
  }
  EXPECT_EQ(elements.size(), 104u);
  EXPECT_EQ(table.lines.back(), "UNQ 104 4 2 5 f -10.620 4.9430 2.1060 0.7844 0.3908 ");
  for (const char* given : {"H 1 1 1 1 s -13.600 1.3000 0.0000 1.0000 0.0000 ",
                            "C 6 4 1 2 p -11.400 1.6250 0.0000 1.0000 0.0000 ",
                            "FE 26 8 2 3 d -12.600 5.3500 2.0000 0.5505 0.6260 ",
                            "PT 78 10 2 5 d -12.590 6.0130 2.6960 0.6334 0.5513 ",
                            "U 92 6 2 5 f -10.620 4.9430 2.1060 0.7844 0.3908 ",
                            "AR 18 8 1 3 s -0.0000 0.0000 0.0000 1.0000 0.0000 ",
                            "N 7 5 1 2 s -26.000 1.9500 0.0000 1.0000 0.0000 ",
                            "O 8 6 1 2 p -14.800 2.2750 0.0000 1.0000 0.0000 ",
                            "F 9 7 1 2 s -40.000 2.4250 0.0000 1.0000 0.0000 "})
    EXPECT_THAT(table.lines, testing::Contains(std::string{given}));
}

TEST(Parameters, GivenDoubleZetaRowsNormaliseClosely) {
  for (auto [n, z1, z2, c1, c2] : {std::array<double, 5>{3, 5.35, 2.0, 0.5505, 0.6260},
                                   std::array<double, 5>{5, 6.013, 2.696, 0.6334, 0.5513},
                                   std::array<double, 5>{5, 4.943, 2.106, 0.7844, 0.3908}}) {
    double a = c1, b = c2;
    NormaliseDoubleZeta(int(n), z1, z2, a, b);
    EXPECT_NEAR(a, c1, 1e-4);
    EXPECT_NEAR(b, c2, 1e-4);
  }
  double a = 0.6, b = 0.6;
  NormaliseDoubleZeta(5, 5.0, 2.0, a, b);
  EXPECT_DOUBLE_EQ(a, 0.6 / std::sqrt(0.72 + 0.72 * std::pow(40.0 / 49.0, 5.5)));
}

TEST(Parameters, FillingByWholeSymbolsCustomLinesAndDummies) {
  EhtRun run = Parsed("t\ngeometry\n4\n1 c 0 0 0\n2 Cl 0 0 1.8\n3 & 0 1 0\n4 *C 1 0 0\nparameters\n"
                      "*C 6 4 2 1.7 -20.0 2 1.6 -11.0 0 0 0 0 0 0 0 0 0 0 0 0\n",
                      nullptr);
  const auto& atoms = run.cell.atoms;
  EXPECT_EQ(atoms[0].symbol, "C");
  EXPECT_EQ(atoms[0].shell(ShellKind::P).hii, -11.4);
  EXPECT_EQ(atoms[1].shell(ShellKind::S).hii, -26.3);  // chlorine, not the custom "C"
  EXPECT_EQ(atoms[2].atNumber, -1);
  EXPECT_EQ(atoms[3].shell(ShellKind::S).hii, -20.0);
  EXPECT_EQ(atoms[3].loc, (Point3{1, 0, 0}));
  // A table of one's own is read whole as well.
  std::vector<EhtAtom> hydrogen(1);
  hydrogen[0].symbol = "H";
  for (const char* garbled : {"H 1 1 1 1 s -13.6x 1.3", "H 1 one 1 1 s -13.6 1.3"}) {
    const EhtParameterTable table{{garbled}};
    EXPECT_THAT([&] { FillAtomicParms(run, hydrogen, 1, table); },
                ThrowsMessage<Error>(HasSubstr(Sprintf("line \"%s\" has", garbled))));
  }
  EXPECT_THAT(run.orbitalLookup, ElementsAre(0, 4, -1, 8));
  EXPECT_EQ(run.numOrbs, 12);
  // Uranium's only given row is its f shell, with 6 valence electrons.
  run = Parsed("t\ngeometry\n1\n1 U 0 0 0\n");
  EXPECT_EQ(run.cell.atoms[0].numValence, 6);
  EXPECT_EQ(run.cell.atoms[0].shell(ShellKind::S).n, 0);
  EXPECT_EQ(run.cell.atoms[0].shell(ShellKind::F).n, 5);
  EXPECT_NEAR(run.cell.atoms[0].shell(ShellKind::F).c1, 0.7844, 1e-4);
  const std::string report = Join(run.out.report, "");
  EXPECT_THAT(report, HasSubstr("ATOM: U   Atomic number: 92  # Valence Electrons: 6\n\t5F:   -10.6200"));
}

}  // namespace
}  // namespace osprey
