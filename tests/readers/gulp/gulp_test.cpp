#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "readers/gulp/gulp.h"
#include "readers/gulp/gulp_job.h"
#include "readers/open_text.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

using testing::AllOf;
using testing::AnyOf;
using testing::ElementsAre;
using testing::HasSubstr;

int CountKind(const molData& record, AtomKind kind) {
  return static_cast<int>(std::ranges::count_if(
      record.atoms, [&](const AtomRecord& atom) { return atom.kind == kind && !atom.isLatticeImage; }));
}

int CountShown(const molData& record) {
  return static_cast<int>(std::ranges::count_if(
      record.atoms, [&](const AtomRecord& atom) { return !atom.isLatticeImage && atom.IsShown(record.Frame()); }));
}

// Rutile in P4_2/mnm with shells on the oxygens: 2 Ti, 4 O cores and 4 O shells in the cell.
constexpr const char* kRutile =
    "opti conp\n"
    "title\nrutile with a cell that is no option: cell 1 1 1 90 90 90\nend\n"
    "cell\n  4.594 4.594 2.959 90 90 90\n"
    "fractional\n"
    "Ti core 0.0    0.0    0.0 2.196\n"
    "O  core 0.3053 0.3053 0.0 0.86902 1.0\n"
    "O  shel 0.3060 0.3060 0.0\n"
    "space\n136\n"
    "species 2\nO shel -1.96702\nTi 2.196\n"
    "buck\nTi core O shel 2549.4 0.2989 0.0 0.0 10.0\n";

TEST(GulpInput, CrystalIsExpandedWithShellsPairedAndCharges) {
  const molData record = OpenText("rutile.gin", kRutile);
  ASSERT_TRUE(record.cell);
  EXPECT_NEAR(record.cell->Constants().c, 2.959, 1e-12);
  EXPECT_EQ(record.cell->setting.number, 136);
  EXPECT_EQ(CountKind(record, AtomKind::Core), 6);
  EXPECT_EQ(CountKind(record, AtomKind::Shell), 4);
  EXPECT_EQ(CountShown(record), 6);  // shells are hidden
  for (const AtomRecord& atom : record.atoms) {
    if (atom.isLatticeImage) continue;
    if (atom.kind == AtomKind::Shell) {
      EXPECT_NEAR(atom.GetCharge(0), -1.96702, 1e-12);  // from the species block, at full precision
      continue;
    }
    EXPECT_NEAR(atom.GetCharge(0), atom.element == 8 ? 0.86902 : 2.196, 1e-12);
    if (atom.element != 8) continue;
    // Each core's shell is its own, 0.0045 angstrom away.
    const auto shell = std::ranges::find(record.atoms, atom.partner, &AtomRecord::id);
    ASSERT_NE(shell, record.atoms.end());
    EXPECT_LT((shell->GetPosition(0) - atom.GetPosition(0)).Length(), 0.01);
  }
  EXPECT_THAT(record.source.infoText, HasSubstr("Spcgrp P4_2/mnm"));
  EXPECT_TRUE(record.values.hasCharge1);  // Display offers the charges
  EXPECT_EQ(record.values.charge1Name, "Elementar Charge");
}

// pymatgen lists every atom of the cell beside its group: each image of a site that another site of its label and kind
// already gives is that atom, not a second one on the same place. Cores and shells, and two species sharing a site, stay.
TEST(GulpInput, SitesListedWithTheirImagesGiveEachAtomOnce) {
  const molData whole = OpenText("rutile.gin",
                                 "opti conp\ncell\n4.594 4.594 2.959 90 90 90\nfrac\n"
                                 "Ti core 0.0 0.0 0.0\nTi core 0.5 0.5 0.5\n"
                                 "O core 0.305 0.305 0.0\nO shel 0.305 0.305 0.0\n"
                                 "O core 0.695 0.695 0.0\nO shel 0.695 0.695 0.0\n"
                                 "O core 0.805 0.195 0.5\nO shel 0.805 0.195 0.5\n"
                                 "O core 0.195 0.805 0.5\nO shel 0.195 0.805 0.5\nspace\n136\n");
  EXPECT_EQ(CountKind(whole, AtomKind::Core), 6);
  EXPECT_EQ(CountKind(whole, AtomKind::Shell), 4);
  EXPECT_EQ(CountShown(whole), 6);
  for (const AtomRecord& atom : whole.atoms) {
    if (!atom.isLatticeImage && atom.kind == AtomKind::Core && atom.element == 8) {
      EXPECT_NE(atom.partner, AtomId::None);  // each oxygen keeps its own shell
    }
  }

  const molData shared = OpenText("mixed.gin",
                                  "opti\ncell\n4 4 4 90 90 90\nfrac\nNa core 0 0 0 1.0 0.5\nK core 0 0 0 1.0 0.5\n"
                                  "Cl core 0.5 0.5 0.5\nspace\n221\n");
  EXPECT_EQ(CountKind(shared, AtomKind::Core), 3);
}

TEST(GulpInput, LoneShellIsShownAndASecondBlockUnderOneCellIsPassedOver) {
  const molData molecule = OpenText("co.gin", "opti\ncart\nC core 0 0 0\nC shel 0.01 0 0\nO shel 1.128 0 0\n");
  ASSERT_EQ(molecule.atoms.size(), 3u);
  EXPECT_FALSE(molecule.atoms[1].IsShown(0));  // the carbon's own shell
  EXPECT_TRUE(molecule.atoms[2].IsShown(0));   // no core: the oxygen's only atom
  EXPECT_FALSE(molecule.values.hasCharge1);

  const Documents documents =
      OpenAll("two.gin", "opti\ncell 4 4 4 90 90 90\nfrac\nNa 0 0 0\nfrac\nCl 0.5 0.5 0.5\nspace\n1\n");
  ASSERT_EQ(documents.size(), 1u);
  const molData& first = documents[0]->Current();
  EXPECT_EQ(Symbols(first), "Na");
  EXPECT_THAT(first.source.infoText, HasSubstr("second block of coordinates"));
}

TEST(GulpInput, RecordKeepsTheJob) {
  const std::string text = ReplaceAll(kRutile, "opti conp\n", "# rutile\nsingle conp  # no fit\n") +
                           "library /home/me/my libs/bush.lib  # the Ti-O set\n"
                           "OUTPUT xyz final\noutp cif out.cif\nspecies\nTi core 2.5\n";
  const molData record = OpenText("rutile.gin", text);
  const auto* job = std::any_cast<GulpJob>(&record.source.inputSettings);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->keywords, "single conp");
  EXPECT_EQ(job->type, GulpJobType::SinglePoint);
  EXPECT_EQ(job->library, "/home/me/my libs/bush.lib");
  EXPECT_EQ(job->outputLines, "OUTPUT xyz final\noutp cif out.cif\n");
  const std::vector<GulpSpecies> species{
      {"O", AtomKind::Shell, -1.96702}, {"Ti", AtomKind::Core, 2.196}, {"Ti", AtomKind::Core, 2.5}};
  EXPECT_EQ(job->species, species);
  EXPECT_TRUE(job->potentials.empty());  // a read input's potentials are the user's to enter again

  EXPECT_EQ(GulpJobTypeOfKeywords("md conv"), GulpJobType::MolecularDynamics);
  EXPECT_EQ(GulpJobTypeOfKeywords("conp OPTIMISE"), GulpJobType::Optimization);
  // Without a run keyword GULP computes a single point, as for a phonon or property run.
  EXPECT_EQ(GulpJobTypeOfKeywords("conp"), GulpJobType::SinglePoint);
  EXPECT_EQ(GulpJobTypeOfKeywords("conp prop phon"), GulpJobType::SinglePoint);
}

TEST(GulpInput, OptionsAreFirstWordsAndBlockEndsAreExamined) {
  struct Case {
    const char* text;
    int cores, shells;
    double a;  // 0: a molecule
    double occupancy;
  };
  const Case cases[] = {
      // "species" then directly "cell": the cell is not swallowed; CELL in capitals, no core/shel word.
      {"conp spec\nspecies\nNa 1.0\nCl -1.0\nCELL\n5.64 5.64 5.64 90 90 90\nfrac\nNa 0 0 0\nCl 0.5 0.5 0.5\nspace\n"
       "F M -3 M\n",
       8, 0, 5.64, 1},
      // A Cartesian block with a cell stays a crystal; the occupancy follows the charge.
      {"single\ncell 10 10 10 90 90 90\ncartesian 2\nNa core 1.0 1.0 1.0 1.0 0.5\nCl core 3.0 1.0 1.0 -1.0 0.5\n", 2, 0,
       10, 0.5},
      // The three optimisation flags at the end of a line are no charge and no occupancy.
      {"opti\ncell 10 10 10 90 90 90\nfrac\nBa core 0.1 0.2 0.3 2.000000 0 0 0\nO core 0.5 0.5 0.5 1 1 1\n", 2, 0, 10,
       1},
      // A molecule, fractions as coordinates elsewhere.
      {"opti\ncart\nC 0 0 0\nO 0 0 1.128\n", 2, 0, 0, 1},
      // Diamond in origin choice 2: the atoms at 1/8 1/8 1/8 still make eight.
      {"opti\ncell 3.567 3.567 3.567 90 90 90\nfrac\nC 1/8 1/8 1/8\nspace\n227\norigin 2\n", 8, 0, 3.567, 1},
      {"opti\ncell 3.567 3.567 3.567 90 90 90\nfrac\nC 0 0 0\nspace\n227\n", 8, 0, 3.567, 1},
  };
  for (const Case& c : cases) {
    const molData record = OpenText("case.gin", c.text);
    EXPECT_EQ(CountKind(record, AtomKind::Core), c.cores) << c.text;
    EXPECT_EQ(CountKind(record, AtomKind::Shell), c.shells) << c.text;
    if (c.a == 0) {
      EXPECT_FALSE(record.cell) << c.text;
    } else {
      ASSERT_TRUE(record.cell) << c.text;
      EXPECT_NEAR(record.cell->Constants().a, c.a, 1e-12) << c.text;
    }
    EXPECT_EQ(record.atoms[0].occupancy, c.occupancy) << c.text;
  }
}

TEST(GulpInput, OriginChoiceGivesTheTablesPositions) {
  // Fd-3m 8a of the International Tables, before the F centring: origin 1 (GULP's unless "origin 2") and origin 2.
  struct Case {
    const char* text;
    std::vector<Vector3> sites;
  };
  const Case cases[] = {
      {"opti\ncell 3.567 3.567 3.567 90 90 90\nfrac\nC 0 0 0\nspace\n227\n", {{0, 0, 0}, {0.75, 0.25, 0.75}}},
      {"opti\ncell 3.567 3.567 3.567 90 90 90\nfrac\nC 1/8 1/8 1/8\nspace\nF D -3 M\norigin 2\n",
       {{0.125, 0.125, 0.125}, {0.875, 0.375, 0.375}}},
  };
  const Vector3 centring[] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  for (const Case& c : cases) {
    const molData record = OpenText("diamond.gin", c.text);
    ASSERT_EQ(CountKind(record, AtomKind::Core), 8) << c.text;
    for (const Vector3& site : c.sites) {
      for (const Vector3& translation : centring) {
        const bool found = std::ranges::any_of(record.atoms, [&](const AtomRecord& atom) {
          Vector3 d = record.cell->ToFractional(atom.GetPosition(0)) - site - translation;
          for (double* v : {&d.x, &d.y, &d.z}) *v -= std::round(*v);
          return d.Length() < 1e-6;
        });
        EXPECT_TRUE(found) << c.text;
      }
    }
  }
}

TEST(GulpInput, BadInputIsReportedByName) {
  const std::pair<const char*, const char*> cases[] = {
      {"opti\nvectors\n4 0 0\n0 4 0\n0 0 4\nfrac\nNa 0 0 0\n", "\"vectors\""},
      {"opti\nfrac\nNa 0 0 0\n", "without a cell"},
      {"opti\ncell 4 4 4 90 90 90\nspace\n62\n", "no atoms"},
      {"opti\ncell 4 4\nfrac\nNa 0 0 0\n", "six constants"},
      // With a constant lost, a flag would be taken for gamma.
      {"opti\ncell\n4 4 4 90 90 1 1 1 1 1 1\nfrac\nNa 0 0 0\n", "bad.gin, line 3: A GULP cell is six constants and"},
      {"opti\ncell\n4 4 4 90 90 90 1 1 1 1 1 2\nfrac\nNa 0 0 0\n", "perhaps six flags of 0 or 1"},
      {"opti\ncell 4 4 4 90 90 90\nfrac\nNa 0 0 0\nspace\nQ 9 9\n", "not known"},
      // A symbol whose "space" is lost would leave the crystal in P 1.
      {"opti\ncell 4 4 4 90 90 90\nfrac\nNa 0 0 0\nP N M A\n",
       "bad.gin, line 5: The space group \"P N M A\" stands "
       "without \"space\" before it"},
      {"opti\ncell 4 4 4 90 90 90\nfrac\nNa 0 0 0\nbuck\nNa core Na core 100 0.3 0 0 10\np 21/c\n", "\"p 21/c\""},
      // A cell's constants that lost their "cell", or whose keyword line was lost so that "cell" was taken for it,
      // would leave Cartesian atoms without their cell.
      {"opti\n4 4 4 90 90 90\ncart\nNa 0 0 0\n", "bad.gin, line 2: The numbers \"4 4 4 90 90 90\" follow the keyword"},
      {"cell\n4 4 4 90 90 90\ncart\nNa 0 0 0\n", "follow the keyword line"},
      // So would its number, on the line after the atoms.
      {"opti\ncell 4 4 4 90 90 90\nfrac\nNa 0 0 0\n\n225\n", "bad.gin, line 6: The space group \"225\" stands"},
      // A malformed atom line is named, not taken for the end of its block.
      {"opti\ncell 4 4 4 90 90 90\nfrac\nNa 0 0 0\nCl 0.5 0,5 0.5\nK 0 0.5 0\n", "\"Cl 0.5 0,5 0.5\""},
      {"opti\ncart\nO core 0 0 0\nH core 0.96 0\nH core 0 0.96 0\n", "\"H core 0.96 0\""},
      // A garbled charge or occupancy is named, not taken for none; so is a species line whose charge is garbled,
      // which would otherwise end the block and lose the species after it.
      {"opti\ncell 4 4 4 90 90 90\nfrac\nNa core 0 0 0 1.x\nCl core 0.5 0.5 0.5 -1\n", "holds \"1.x\" where a number"},
      {"opti\ncart\nO core 0 0 0 -0.8 1,0\n", "holds \"1,0\" where a number"},
      // Flags damaged or cut leave a 0 where the occupancy belongs, or a word after the radius.
      {"opti\ncart\nNa core 0 0 0 1.0 0 **** 0\n", "holds \"0\" where a number"},
      {"opti\ncart\nNa core 0 0 0 1.0 0 0\n", "holds \"0\" where a number"},
      {"opti\ncart\nNa core 0 0 0 1.0 1 **** 0\n", "holds \"****\" where a number"},
      {"opti\ncart\nNa core 0 0 0 1.0 1 0.5 0 1\n", "holds \"0\" where a number"},
      {"opti\ncart\nNa 0 0 0\nspecies\nNa core 0,9\nCl core -1\n", "\"Na core 0,9\""},
      {"opti\ncart\nNa 0 0 0\nspecies\nNa 1.x\n", "\"Na 1.x\""},
      // The line is named, and an origin that is no number is not taken for the first.
      {"opti\ncell 4 4 4 90 90 90\nfrac\nNa 0 **** 0\n", "bad.gin, line 4: An atom line"},
      {"opti\ncell 4 4 4 90 90 90\nfrac\nNa 0 0 0\nspace\n227\norigin 2x\n", "bad.gin, line 7: The origin \"2x\""},
      // A line of a block that gives its count, lost, given twice or cut off, makes another structure.
      {"opti\ncell 4 4 4 90 90 90\nfrac 2\nNa 0 0 0\nspace\n225\n",
       "bad.gin, line 3: The block counts 2 atom lines, but 1"},
      {"opti\ncell 4 4 4 90 90 90\nfractional 1\nNa 0 0 0\nNa 0 0 0\n", "counts 1 atom lines, but 2 follow"},
      {"opti\ncart 2\nO core 0 0 0\n", "bad.gin, line 2: The block counts 2 atom lines"},
      {"opti\ncart\nNa 0 0 0\nspecies 2\nNa core 1\nbuck\n", "bad.gin, line 4: The block counts 2 species lines"},
      // A count that does not read whole is no block without one.
      {"opti mole defe bulk c6\ncell\n   8.849359   5.511278   7.122216  90.000000  90.000000  90.000000 0 0 0 0 0 0\n"
       "fractional    8x\nBa   core  0.18403159   0.25000000   0.15871720    2.000000 0 0 0\n",
       "bad.gin, line 4: The count of the block \"8x\" is not a whole number"},
      {"opti\ncart\nNa 0 0 0\nspecies 1.5\nNa core 1\n", "bad.gin, line 4: The count of the block \"1.5\" is not"},
      // A word after the cell's constants is no flag, and not passed over.
      {"opti\ncell 4 4 4 90 90 90 x\ncart\nNa 0 0 0\n", "bad.gin, line 2: The cell constant \"x\" is not a number"},
  };
  for (const auto& [text, message] : cases) {
    try {
      OpenText("bad.gin", text);
      ADD_FAILURE() << text;
    } catch (const Error& problem) {
      EXPECT_THAT(problem.what(), HasSubstr(message)) << text;
    }
  }
}

// The layout of a GULP output around the parts that are read.
std::string GulpOutput(std::string_view group, int total, std::string_view constants, std::string_view sites,
                       std::string_view final = "") {
  return Sprintf(
      "*                       GENERAL UTILITY LATTICE PROGRAM                        *\n"
      "*  Input for Configuration =   1                                               *\n"
      "  Total number atoms/shells =      %d\n"
      "  Space group (noncentrosymmetric)    :  %s\n"
      "%s\n"
      "  Fractional coordinates of asymmetric unit :\n\n"
      "--------------------------------------------------------------------------------\n"
      "   No.  Atomic       x           y          z         Charge      Occupancy\n"
      "        Label      (Frac)      (Frac)     (Frac)        (e)         (Frac)  \n"
      "--------------------------------------------------------------------------------\n"
      "%s"
      "--------------------------------------------------------------------------------\n"
      "*  Output for configuration   1                                                *\n"
      "%s"
      "  Job Finished at 17:15.50 18th April      2013\n",
      total, std::string{group}, std::string{constants}, std::string{sites}, std::string{final});
}

constexpr const char* kRutileConstants =
    "  Cell parameters (Angstroms/Degrees):\n\n  a =       4.5940    alpha =  90.0000\n"
    "  b =       4.5940    beta  =  90.0000\n  c =       2.9590    gamma =  90.0000\n";
constexpr const char* kRutileSites =
    "      1 Ti    c    0.000000    0.000000    0.000000     2.19600    1.000000    \n"
    "      2 O     c    0.305300 *  0.305300 *  0.000000     0.86902    0.500000    \n"
    "      3 O     s    0.306000 *  0.306000 *  0.000000    -1.96702    1.000000    \n";
constexpr const char* kRutileFinal =
    "  Final fractional coordinates of atoms :\n\n"
    "--------------------------------------------------------------------------------\n"
    "   No.  Atomic        x           y          z          Radius\n"
    "        Label       (Frac)      (Frac)     (Frac)       (Angs) \n"
    "--------------------------------------------------------------------------------\n"
    "     1  Ti    c     0.000000    0.000000    0.000000    0.000000\n"
    "     2  O     c     0.303000    0.303000    0.000000    0.000000\n"
    "     3  O     s     0.304000    0.304000    0.000000    0.000000\n"
    "--------------------------------------------------------------------------------\n";

TEST(GulpOutput, FinalSitesAreExpandedAndKeepTheInputsCharges) {
  const molData record =
      OpenText("rutile.gout", GulpOutput("P 42/M N M", 10, kRutileConstants, kRutileSites, kRutileFinal));
  EXPECT_EQ(CountKind(record, AtomKind::Core), 6);
  EXPECT_EQ(CountKind(record, AtomKind::Shell), 4);
  const AtomRecord& oxygen = record.atoms[2];
  EXPECT_EQ(oxygen.element, 8);
  EXPECT_NEAR(record.cell->ToFractional(oxygen.GetPosition(0)).x, 0.303, 1e-9);  // the final position
  EXPECT_NEAR(oxygen.GetCharge(0), 0.86902, 1e-12);
  EXPECT_EQ(oxygen.occupancy, 0.5);
  EXPECT_EQ(record.atoms[0].occupancy, 1);
}

// A cluster's final tables are the steps of its run, each at its own positions, with the input's charges and its
// shells hidden; a crystal's last table replaces its sites (above).
TEST(GulpOutput, AClustersFinalTablesAreItsSteps) {
  const auto final = [](std::string_view x) {
    return Sprintf(
        "  Final cartesian coordinates of atoms :\n\n"
        "--------------------------------------------------------------------------------\n"
        "   No.  Atomic        x           y          z          Radius\n"
        "        Label       (Angs)      (Angs)     (Angs)       (Angs) \n"
        "--------------------------------------------------------------------------------\n"
        "     1  Na    c     0.000000    0.000000    0.000000    0.000000\n"
        "     2  Cl    c     %s    0.000000    0.000000    0.000000\n"
        "     3  Cl    s     %s    0.000000    0.000000    0.000000\n"
        "--------------------------------------------------------------------------------\n",
        std::string{x}, std::string{x});
  };
  const std::string input =
      "*  Input for Configuration =   1                                               *\n"
      "  Total number atoms/shells =      3\n"
      "  Dimensionality = 0               :  Cluster\n"
      "  Cartesian coordinates of cluster :\n\n"
      "--------------------------------------------------------------------------------\n"
      "   No.  Atomic       x           y          z         Charge      Occupancy\n"
      "        Label      (Angs)      (Angs)     (Angs)        (e)         (Frac)  \n"
      "--------------------------------------------------------------------------------\n"
      "      1 Na    c    0.000000    0.000000    0.000000     1.00000    1.000000    \n"
      "      2 Cl    c    2.500000    0.000000    0.000000     1.00000    1.000000    \n"
      "      3 Cl    s    2.500000    0.000000    0.000000    -2.00000    1.000000    \n"
      "--------------------------------------------------------------------------------\n"
      "*  Output for configuration   1                                                *\n";
  const std::string end = "  Job Finished at 17:15.50 18th April      2013\n";
  const struct {
    std::vector<std::string> finals;
    std::vector<double> chlorine;  // x of each step
  } cases[] = {{{}, {2.5}},
               {{"2.400000"}, {2.4}},
               {{"2.400000", "2.300000"}, {2.4, 2.3}},
               {{"2.400000", "2.350000", "2.300000"}, {2.4, 2.35, 2.3}}};
  for (const auto& [finals, chlorine] : cases) {
    std::string text = input;
    for (const std::string& x : finals) text += final(x);
    const molData record = OpenText("nacl.gout", text + end);
    SCOPED_TRACE(finals.size());
    EXPECT_FALSE(record.cell);
    ASSERT_EQ(record.NumberOfSteps(), std::ssize(chlorine));
    for (int frame = 0; frame < record.NumberOfSteps(); ++frame) {
      EXPECT_THAT(record.atoms[1].GetPosition(frame), IsNear({chlorine[frame], 0, 0}));
      EXPECT_EQ(record.atoms[1].GetCharge(frame), 1);
      EXPECT_EQ(record.atoms[2].GetCharge(frame), -2);
      // The shell is paired with its core and hidden in every step.
      EXPECT_TRUE(record.atoms[1].IsShown(frame));
      EXPECT_FALSE(record.atoms[2].IsShown(frame));
    }
  }
}

// The constants are printed with four decimals, the lattice vectors before them with six: a primitive cell takes the
// vectors' digits. A centred cell's vectors are those of its primitive cell, and other vectors are another cell.
TEST(GulpOutput, CellTakesTheDigitsOfItsLatticeVectors) {
  const auto vectors = [](std::string_view a, std::string_view c) {
    return Sprintf(
        "  Cartesian lattice vectors (Angstroms) :\n\n        %s    0.000000    0.000000\n"
        "        0.000000    %s    0.000000\n        0.000000    0.000000    %s\n\n",
        std::string{a}, std::string{a}, std::string{c});
  };
  const std::string rutile = vectors("4.594012", "2.959049") + kRutileConstants;
  EXPECT_NEAR(OpenText("rutile.gout", GulpOutput("P 42/M N M", 10, rutile, kRutileSites)).cell->Constants().a, 4.594012,
              1e-9);
  const std::string other = vectors("4.604012", "2.959049") + kRutileConstants;
  EXPECT_NEAR(OpenText("rutile.gout", GulpOutput("P 42/M N M", 10, other, kRutileSites)).cell->Constants().a, 4.594,
              1e-9);
  const std::string first = "4.594012    0.000000    0.000000";
  const std::pair<std::string, const char*> damages[] = {
      {"4.594012    0.000000", "rutile.gout, line 7: A lattice vector \"\" is not a number"},
      {"4.594012    0.000000    0.0000.00", "rutile.gout, line 7: A lattice vector \"0.0000.00\" is not a number"},
      {first + "\n" + first, "rutile.gout, line 10: The lattice has a fourth vector"}};
  for (const auto& [row, message] : damages) {
    const std::string damaged = ReplaceAll(rutile, first, row);
    EXPECT_THAT([&] { OpenText("rutile.gout", GulpOutput("P 42/M N M", 10, damaged, kRutileSites)); },
                FailsWith(message))
        << row;
  }
  const std::string cubic = vectors("4.594012", "4.594012") +
                            "  Full cell parameters :\n\n  a =       4.5940    alpha =  90.0000\n"
                            "  b =       4.5940    beta  =  90.0000\n  c =       4.5940    gamma =  90.0000\n";
  const molData centred = OpenText(
      "nacl.gout", GulpOutput("F M -3 M", 8, cubic,
                              "      1 Na    c    0.000000    0.000000    0.000000     1.00000    1.000000    \n"
                              "      2 Cl    c    0.500000    0.500000    0.500000    -1.00000    1.000000    \n"));
  EXPECT_NEAR(centred.cell->Constants().a, 4.594, 1e-9);

  // Vectors without constants are the cell; a centred cell's are only its primitive one.
  const auto alone = [](std::string_view group, std::string_view text) {
    return OpenText(
        "vectors.gout",
        GulpOutput(group, 1, text, "      1 Na    c    0.000000    0.000000    0.000000     1.00000    1.000000\n"));
  };
  const molData fromVectors =
      alone("P 1",
            "  Cartesian lattice vectors (Angstroms) :\n\n        4.000000    0.000000    0.000000\n"
            "        0.000000    5.000000    0.000000\n        0.000000    0.000000    6.000000\n");
  ASSERT_TRUE(fromVectors.cell);
  const CellConstants constants = fromVectors.cell->Constants();
  EXPECT_NEAR(constants.a, 4, 1e-9);
  EXPECT_NEAR(constants.b, 5, 1e-9);
  EXPECT_NEAR(constants.c, 6, 1e-9);
  EXPECT_NEAR(constants.alpha, 90, 1e-9);
  EXPECT_NEAR(constants.beta, 90, 1e-9);
  EXPECT_NEAR(constants.gamma, 90, 1e-9);
  EXPECT_THAT([&] { alone("F M -3 M", vectors("4.594012", "4.594012")); }, FailsWith("without a cell"));
}

TEST(GulpOutput, CentredCellCountsLatticePointsAndWrongCountsShowTheAsymmetricUnit) {
  // Corundum: 10 atoms in the primitive cell, 30 in the hexagonal one (12c and 18e).
  const char* constants =
      "  Full cell parameters :\n\n  a =       4.7602    alpha =  90.0000\n  b =       4.7602    beta  =  90.0000\n"
      "  c =      12.9933    gamma = 120.0000\n";
  const char* sites =
      "      1 Al    c    0.000000    0.000000    0.352160     3.00000    1.000000    \n"
      "      2 O     c    0.306240    0.000000    0.250000    -2.00000    1.000000    \n";
  const molData corundum = OpenText("corundum.gout", GulpOutput("R -3 C", 10, constants, sites));
  EXPECT_EQ(Symbols(corundum).size(), std::string{"Al "}.size() * 12 + std::string{"O "}.size() * 18 - 1);
  EXPECT_EQ(corundum.cell->setting.number, 167);

  // A wrong count, also one whose multiple by the lattice points overflows an int.
  for (const int count : {7, -2147483647}) {
    const molData wrong = OpenText("wrong.gout", GulpOutput("R -3 C", count, constants, sites));
    EXPECT_EQ(Symbols(wrong), "Al O") << count;
    EXPECT_THAT(wrong.source.infoText, HasSubstr("Only the asymmetric unit is shown")) << count;
  }
}

TEST(GulpOutput, CentredCrystalTakesTheFullCellBesideThePrimitiveAndItsFinalCell) {
  // Corundum optimised in R -3 c: the input section gives the primitive constants and the full ones side by side,
  // the output the primitive final cell and then the full final cell. The record takes the full (hexagonal) cell.
  const char* constants =
      "  Primitive cell parameters :            Full cell parameters :\n\n"
      "  a =   5.1295    alpha =  55.2915       a =   4.7602    alpha =  90.0000\n"
      "  b =   5.1295    beta  =  55.2915       b =   4.7602    beta  =  90.0000\n"
      "  c =   5.1295    gamma =  55.2915       c =  12.9933    gamma = 120.0000\n";
  const char* sites =
      "      1 Al    c    0.000000    0.000000 *  0.352160 *   3.00000    1.000000    \n"
      "      2 O     c    0.306240 *  0.000000    0.250000    -2.00000    1.000000    \n";
  const char* final =
      "  Final asymmetric unit coordinates :\n\n"
      "--------------------------------------------------------------------------------\n"
      "   No.  Atomic        x           y          z          Radius\n"
      "        Label       (Frac)      (Frac)     (Frac)       (Angs) \n"
      "--------------------------------------------------------------------------------\n"
      "     1  Al    c     0.000000    0.000000    0.353000    0.000000\n"
      "     2  O     c     0.307000    0.000000    0.250000    0.000000\n"
      "--------------------------------------------------------------------------------\n\n"
      "  Final cell parameters and derivatives :\n\n"
      "--------------------------------------------------------------------------------\n"
      "       a            5.175800 Angstrom     dE/de1(xx)     0.000000 eV/strain\n"
      "       b            5.175800 Angstrom     dE/de2(yy)     0.000000 eV/strain\n"
      "       c            5.175800 Angstrom     dE/de3(zz)     0.000000 eV/strain\n"
      "       alpha       55.369500 Degrees      dE/de4(yz)     0.000000 eV/strain\n"
      "       beta        55.369500 Degrees      dE/de5(xz)     0.000000 eV/strain\n"
      "       gamma       55.369500 Degrees      dE/de6(xy)     0.000000 eV/strain\n"
      "--------------------------------------------------------------------------------\n\n"
      "  Non-primitive lattice parameters :\n\n"
      "  a    =     4.809400  b   =     4.809400  c    =    13.103700\n"
      "  alpha=    90.000000  beta=    90.000000  gamma=   120.000000\n";
  const std::string input = GulpOutput("R -3 C", 10, constants, sites);
  const molData start = OpenText("corundum.gout", input);
  ASSERT_TRUE(start.cell);
  EXPECT_NEAR(start.cell->Constants().c, 12.9933, 1e-9);
  EXPECT_NEAR(start.cell->Constants().alpha, 90, 1e-9);

  const molData optimised = OpenText("corundum.gout", GulpOutput("R -3 C", 10, constants, sites, final));
  ASSERT_TRUE(optimised.cell);
  const CellConstants cell = optimised.cell->Constants();
  EXPECT_NEAR(cell.a, 4.8094, 1e-9);
  EXPECT_NEAR(cell.c, 13.1037, 1e-9);
  EXPECT_NEAR(cell.gamma, 120, 1e-9);
  EXPECT_EQ(optimised.cell->setting.number, 167);
  EXPECT_EQ(CountKind(optimised, AtomKind::Core), 30);
  const auto aluminium = std::ranges::find(optimised.atoms, 13, &AtomRecord::element);
  ASSERT_NE(aluminium, optimised.atoms.end());
  EXPECT_NEAR(optimised.cell->ToFractional(aluminium->GetPosition(0)).z, 0.353, 1e-9);

  // Without the full final cell, whether cut before it or its heading lost, the final coordinates have no cell of
  // their own: the input's geometry is shown, and the loss said.
  const std::string whole = GulpOutput("R -3 C", 10, constants, sites, final);
  const std::string heading = "  Non-primitive lattice parameters :\n";
  const std::pair<std::string, const char*> losses[] = {
      {whole.substr(0, whole.find(heading)),
       "The file ends inside the final cell, which is left out with the final "
       "coordinates; the input's geometry is shown."},
      {ReplaceAll(whole, heading, ""),
       "The final cell does not read whole and is left out with the final "
       "coordinates; the input's geometry is shown."}};
  for (const auto& [text, message] : losses) {
    const CapturedMessages messages;
    const molData shown = OpenText("corundum.gout", text);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(message)));
    ASSERT_TRUE(shown.cell);
    EXPECT_NEAR(shown.cell->Constants().c, 12.9933, 1e-9);
    const auto input = std::ranges::find(shown.atoms, 13, &AtomRecord::element);
    ASSERT_NE(input, shown.atoms.end());
    EXPECT_NEAR(shown.cell->ToFractional(input->GetPosition(0)).z, 0.35216, 1e-9);
  }
}

TEST(GulpOutput, RecordKeepsTheKeywordsOfTheBanner) {
  const std::string banner =
      "*  optimise     - perform optimisation run                                     *\n"
      "*  conp         - constant pressure calculation                                *\n"
      "********************************************************************************\n"
      "*  rutile  - a title that reads like a keyword                                 *\n"
      "********************************************************************************\n";
  const molData record = OpenText("rutile.gout", banner + GulpOutput("P 42/M N M", 10, kRutileConstants, kRutileSites));
  const auto* job = std::any_cast<GulpJob>(&record.source.inputSettings);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->keywords, "optimise conp");
  EXPECT_EQ(job->type, GulpJobType::Optimization);
  EXPECT_TRUE(job->library.empty());
}

TEST(GulpOutput, EveryConfigurationOpensOnce) {
  std::string text = GulpOutput("P 42/M N M", 10, kRutileConstants, kRutileSites);
  std::string second = GulpOutput("P 1", 3, kRutileConstants, kRutileSites);
  second = ReplaceAll(second, "Configuration =   1", "Configuration =   2");
  const Documents documents = OpenAll("two.gout", text + second);
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(CountKind(documents[0]->Current(), AtomKind::Core), 6);
  EXPECT_EQ(CountKind(documents[1]->Current(), AtomKind::Core), 2);
}

// The input cell's vectors come right above its parameters: without their heading the rows are passed over, and the
// cell would be the parameters' to four decimals, unsaid.
TEST(GulpOutput, CellVectorsThatLostTheirHeadingAreSaidToBeLeftOut) {
  const std::string heading = "  Cartesian lattice vectors (Angstroms) :\n\n";
  const std::string vectors =
      "        4.594000    0.000000    0.000000\n        0.000000    4.594000    0.000000\n"
      "        0.000000    0.000000    2.958000\n\n";
  const std::string text = GulpOutput("P 1", 3, heading + vectors + kRutileConstants, kRutileSites);
  {
    const CapturedMessages messages;
    OpenText("run.gout", text);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  const CapturedMessages messages;
  OpenText("run.gout", ReplaceAll(text, heading, ""));
  EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("run.gout, line 9: "),
                                                HasSubstr("The cell's vectors have lost their heading"))));
}

TEST(GulpOutput, CutOffOrGarbledTableFails) {
  const std::string text = GulpOutput("P 1", 3, kRutileConstants, kRutileSites);
  const std::string cut = text.substr(0, text.find("      2 O"));
  EXPECT_THROW(OpenText("cut.gout", cut), Error);
  // A garbled charge would have been taken for none.
  EXPECT_THAT([&] { OpenText("bad.gout", ReplaceAll(text, "0.86902", "0.869O2")); },
              testing::ThrowsMessage<Error>(HasSubstr("0.869O2")));
  // A charge cut out would leave the occupancy to be taken for it, and a number cut out the label.
  EXPECT_THAT([&] { OpenText("bad.gout", ReplaceAll(text, "      2 O     c", "        O     c")); },
              FailsWith("bad.gout, line 18: An atom line of the GULP output is not understood"));
  EXPECT_THAT([&] { OpenText("bad.gout", ReplaceAll(text, "2.19600    1.000000", "1.000000")); },
              FailsWith("bad.gout, line 17: An atom line of the GULP output is not understood"));
  EXPECT_THAT([&] { OpenText("bad.gout", ReplaceAll(text, "b =       4.5940", "b =       ****")); },
              FailsWith("bad.gout, line 8: The cell constant \"****\" is not a number"));
  EXPECT_THAT([&] { OpenText("bad.gout", ReplaceAll(text, "shells =      3", "shells =      ***")); },
              FailsWith("bad.gout, line 3: The number of atoms and shells \"***\" is not a whole number"));
  // A coordinate of the final table that overflowed, is no number or is cut.
  const std::string final = GulpOutput("P 42/M N M", 10, kRutileConstants, kRutileSites, kRutileFinal);
  for (const char* damaged : {"**********", "abc", "1.2.3", ""}) {
    const std::string text =
        ReplaceAll(final, "0.303000    0.000000    0.000000", Sprintf("0.303000    %s    0.000000", damaged));
    EXPECT_THAT([&] { OpenText("bad.gout", text); }, FailsWith("bad.gout, line")) << damaged;
  }
  // A run cut before its closing line may lack its final coordinates, and says so; one that stopped on an error has
  // ended.
  const std::string finished = "  Job Finished at 17:15.50 18th April      2013\n";
  const std::string unfinished = text.substr(0, text.size() - finished.size());
  for (const auto& [output, said] :
       {std::pair{text, false}, {unfinished, true}, {unfinished + "  !! ERROR : optimisation failed\n", false}}) {
    const CapturedMessages messages;
    EXPECT_EQ(Symbols(OpenText("run.gout", output)), "Ti O O");
    if (said) {
      EXPECT_THAT(messages.texts,
                  testing::ElementsAre("run.gout: The file ends inside the rest of the output, which is left out."));
    } else {
      EXPECT_THAT(messages.texts, testing::ElementsAre());
    }
  }
  // A final table of other sites than the input's shows the input's geometry, and says so.
  const CapturedMessages messages;
  OpenText("bad.gout", ReplaceAll(final, "     3  O     s     0.304000    0.304000    0.000000    0.000000\n", ""));
  EXPECT_THAT(messages.texts, testing::ElementsAre(HasSubstr("bad.gout: The final coordinates hold 2 sites for the "
                                                             "input's 3 and are not shown; the input's geometry is.")));
}

// The final cell of an optimisation at constant pressure, as GULP prints it after the final coordinates.
constexpr const char* kRutileFinalCell =
    "\n  Final cell parameters and derivatives :\n\n"
    "--------------------------------------------------------------------------------\n"
    "       a            4.600000 Angstrom     dE/de1(xx)     0.000000 eV/strain\n"
    "       b            4.600000 Angstrom     dE/de2(yy)     0.000000 eV/strain\n"
    "       c            2.970000 Angstrom     dE/de3(zz)     0.000000 eV/strain\n"
    "       alpha       90.000000 Degrees      dE/de4(yz)     0.000000 eV/strain\n"
    "       beta        90.000000 Degrees      dE/de5(xz)     0.000000 eV/strain\n"
    "       gamma       90.000000 Degrees      dE/de6(xy)     0.000000 eV/strain\n"
    "--------------------------------------------------------------------------------\n";

// A run cut inside its final tables shows the last geometry that was read whole, and says what it left out: the
// input's while the final coordinates or the final cell they belong to are cut, never a half table or a cell that
// does not go with its coordinates.
TEST(GulpOutput, RunCutInsideItsFinalTablesShowsTheLastWholeGeometry) {
  const std::string finalCell = kRutileFinalCell;
  const std::string text =
      GulpOutput("P 42/M N M", 10, kRutileConstants, kRutileSites, std::string{kRutileFinal} + finalCell);
  const std::size_t finalStart = text.find("  Final fractional");
  const std::size_t tableClosed = text.find(finalCell) - 81 + 4;  // enough of its closing dashes
  const std::size_t cellHeading = text.find("  Final cell parameters") + 23;
  const std::size_t cellWhole = text.find("\n", text.find("       gamma")) + 1;
  const std::size_t jobEnd = text.find("  Job Finished");
  enum class Shown { Input, FinalInInputCell, Final };
  for (std::size_t cut = finalStart; cut < jobEnd; ++cut) {
    const Shown expected = cut < tableClosed   ? Shown::Input
                           : cut < cellHeading ? Shown::FinalInInputCell
                           : cut < cellWhole   ? Shown::Input
                                               : Shown::Final;
    SCOPED_TRACE(text.substr(0, cut).substr(text.rfind('\n', cut - 1) + 1));
    const CapturedMessages messages;
    const molData record = OpenText("run.gout", text.substr(0, cut));
    ASSERT_TRUE(record.cell);
    const double a = record.cell->Constants().a;
    const double x = record.cell->ToFractional(record.atoms[2].GetPosition(0)).x;
    ASSERT_EQ(messages.texts.size(), 1u);
    const std::string& said = messages.texts.front();
    switch (expected) {
      case Shown::Input:
        EXPECT_NEAR(a, 4.594, 1e-9);
        EXPECT_NEAR(x, 0.3053, 1e-9);
        EXPECT_THAT(said, AnyOf(HasSubstr("The file ends inside a table of final coordinates, which is left out."),
                                HasSubstr("The file ends inside the rest of the output, which is left out."),
                                HasSubstr("The file ends inside the final cell, which is left out with the final "
                                          "coordinates; the input's geometry is shown.")));
        break;
      case Shown::FinalInInputCell:
        EXPECT_NEAR(a, 4.594, 1e-9);
        EXPECT_NEAR(x, 0.303, 1e-9);
        EXPECT_THAT(said, HasSubstr("the final coordinates are shown in the input's cell"));
        break;
      case Shown::Final:
        EXPECT_NEAR(a, 4.6, 1e-9);
        EXPECT_NEAR(record.cell->Constants().gamma, 90, 1e-9);
        EXPECT_NEAR(x, 0.303, 1e-9);
        EXPECT_THAT(said, HasSubstr("The file ends inside the rest of the output, which is left out."));
        break;
    }
  }
  // The same of a row cut short at a blank, whose line still ends: the last line of the file, so the table is cut.
  {
    const std::string row = "     2  O     c     0.303000    0.303000";
    ASSERT_TRUE(Contains(text, row + "    0.000000"));
    const CapturedMessages messages;
    const molData record = OpenText("run.gout", text.substr(0, text.find(row)) + row + "\n");
    EXPECT_NEAR(record.cell->ToFractional(record.atoms[2].GetPosition(0)).x, 0.3053, 1e-9);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The file ends inside a table of final coordinates")));
  }
  // A run of two configurations cut inside the second's final cell: the first keeps its final coordinates, which no
  // final cell follows at constant volume; the second shows its input.
  const std::string finished = "  Job Finished at 17:15.50 18th April      2013\n";
  const std::string first =
      ReplaceAll(GulpOutput("P 42/M N M", 10, kRutileConstants, kRutileSites, kRutileFinal), finished, "");
  const std::string second =
      ReplaceAll(ReplaceAll(text.substr(0, text.find("       gamma")), "Configuration =   1", "Configuration =   2"),
                 "configuration   1", "configuration   2");
  const CapturedMessages messages;
  const Documents documents = OpenAll("two.gout", first + second);
  ASSERT_EQ(documents.size(), 2u);
  const auto oxygenX = [&](int document) {
    const molData& record = documents[document]->Current();
    return record.cell->ToFractional(record.atoms[2].GetPosition(0)).x;
  };
  EXPECT_NEAR(oxygenX(0), 0.303, 1e-9);
  EXPECT_NEAR(oxygenX(1), 0.3053, 1e-9);
  EXPECT_NEAR(documents[1]->Current().cell->Constants().a, 4.594, 1e-9);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The file ends inside the final cell")));
  // The input's own table cut leaves nothing whole.
  EXPECT_THAT([&] { OpenText("run.gout", text.substr(0, text.find("      3 O     s"))); },
              FailsWith("The GULP output ends inside a table of atoms."));
}

// An optimisation prints its final coordinates after its final energy, and at constant pressure its final cell after
// them: coordinates that lost their heading are left out with that cell, and said, so that the input's coordinates are
// not shown in the final cell.
TEST(GulpOutput, FinalCoordinatesThatLostTheirHeadingLeaveTheInputsGeometryAndAreSaid) {
  const std::string finalCell = kRutileFinalCell;
  const std::string energy = "  Final energy =    -149.46253307 eV\n  Final Gnorm  =       0.00000000\n\n";
  const std::string fractional = "  Final fractional coordinates of atoms :\n";
  const std::string asymmetric = "  Final asymmetric unit coordinates :\n";
  // At constant volume GULP prints the same atoms in Cartesian coordinates after them, with a heading of their own.
  const std::string cartesian =
      "\n  Final Cartesian coordinates :\n\n"
      "--------------------------------------------------------------------------------\n"
      "   No.  Atomic        x           y          z          Radius\n"
      "        Label       (Angs)      (Angs)     (Angs)       (Angs) \n"
      "--------------------------------------------------------------------------------\n"
      "     1  Ti    c     0.000000    0.000000    0.000000    0.000000\n"
      "     2  O     c     1.391982    1.391982    0.000000    0.000000\n"
      "     3  O     s     1.396576    1.396576    0.000000    0.000000\n"
      "--------------------------------------------------------------------------------\n";
  for (const std::string& heading : {fractional, asymmetric}) {
    for (const std::string& cell : {finalCell, std::string{}, cartesian}) {
      const std::string text = GulpOutput("P 42/M N M", 10, kRutileConstants, kRutileSites,
                                          energy + ReplaceAll(kRutileFinal, fractional, heading) + cell);
      SCOPED_TRACE(heading + cell);
      {
        const CapturedMessages none;
        const molData record = OpenText("run.gout", text);
        EXPECT_NEAR(record.cell->Constants().a, cell == finalCell ? 4.6 : 4.594, 1e-9);
        EXPECT_NEAR(record.cell->ToFractional(record.atoms[2].GetPosition(0)).x, 0.303, 1e-9);
        EXPECT_TRUE(none.texts.empty());
      }
      const CapturedMessages messages;
      const molData record = OpenText("run.gout", ReplaceAll(text, heading, ""));
      EXPECT_NEAR(record.cell->Constants().a, 4.594, 1e-9);
      EXPECT_NEAR(record.cell->ToFractional(record.atoms[2].GetPosition(0)).x, 0.3053, 1e-9);
      EXPECT_THAT(messages.texts,
                  ElementsAre(HasSubstr("run.gout, line 22: The final coordinates after the final energy have lost "
                                        "their heading")));
    }
  }
}

// The real files of the samples beside the checkout: BaSO4 in Pnma with shells on the oxygens (Ba, S and two O on 4c,
// one O on 8d: 24 cores and 16 shells, by the multiplicities of the International Tables), its output, and LiMg3O4.
TEST(GulpSamples, OpenWithTheirSitesExpanded) {
  Path folder;
  for (const char* samples : {"../shared/samples", "../../shared/samples"}) {
    if (IsUsableFile(SourcePath(samples) / "gulp/example8.gin")) folder = SourcePath(samples) / "gulp";
  }
  if (folder.empty()) GTEST_SKIP() << "the samples are not at hand";
  for (const char* name : {"example8.gin", "example8.got"}) {
    const molData record = OpenAll(folder / name, ReadWholeFile(folder / name)).at(0)->Current();
    ASSERT_TRUE(record.cell) << name;
    EXPECT_EQ(record.cell->setting.number, 62) << name;
    EXPECT_NEAR(record.cell->Constants().a, 8.849359, 1e-4) << name;
    EXPECT_EQ(CountKind(record, AtomKind::Core), 24) << name;
    EXPECT_EQ(CountKind(record, AtomKind::Shell), 16) << name;
    EXPECT_TRUE(record.values.hasCharge1) << name;
  }
  const molData spinel = OpenAll(folder / "example21.gout", ReadWholeFile(folder / "example21.gout")).at(0)->Current();
  EXPECT_EQ(CountKind(spinel, AtomKind::Core), 8);
  EXPECT_EQ(CountKind(spinel, AtomKind::Shell), 4);
}

// Written by ase.io.write(format="dmol-arc") from a rattled NaCl cell; the positions are those of ase.io.read.
constexpr const char* kArchive =
    "!BIOSYM archive 3\nPBC=ON\n\n!DATE     Dec 29 00:12:21 2026\n"
    "PBC   3.98808   3.98808   3.98808  60.00000  60.00000  60.00000\n"
    "Na1      -0.02080202     0.10155073     0.05816658 XXXX 1      xx      Na  0.000\n"
    "Cl2      -0.03818444     2.20743722     1.74730063 XXXX 1      xx      Cl  0.000\nend\nend\n\n"
    "!DATE     Dec 29 00:12:21 2026\n"
    "PBC   4.02796   4.02796   4.02796  60.00000  60.00000  60.00000\n"
    "Na1      -0.05698780     0.09617998     0.06289179 XXXX 1      xx      Na  0.000\n"
    "Cl2      -0.07179571     2.17219898     1.72988241 XXXX 1      xx      Cl  0.000\nend\nend\n";

TEST(CarFile, ArchiveFramesKeepTheirCartesianPositionsAndCells) {
  const molData record = OpenText("nacl.arc", kArchive);
  ASSERT_EQ(record.NumberOfSteps(), 2);
  ASSERT_EQ(std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage), 2);  // then images in the range
  EXPECT_EQ(record.atoms[1].element, 17);
  EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear(Vector3{-0.038184, 2.207437, 1.747301}, 1e-6));
  EXPECT_THAT(record.atoms[1].GetPosition(1), IsNear(Vector3{-0.071796, 2.172199, 1.729882}, 1e-6));
  EXPECT_NEAR(record.cell->Constants().alpha, 60, 1e-9);
  ASSERT_TRUE(record.steps[1].lattice);
  EXPECT_NEAR((*record.steps[1].lattice)[0].Length(), 4.02796, 1e-9);
  // An archive has no count of frames: one that ends after a frame's date or cell was cut inside the next frame.
  const std::string archive = kArchive;
  for (const char* last :
       {"!DATE     Dec 29 00:12:21 2026\n", "PBC   4.02796   4.02796   4.02796  60.00000  60.00000  60.00000\n"}) {
    const CapturedMessages messages;
    const molData cut = OpenText("nacl.arc", archive.substr(0, archive.rfind(last) + std::strlen(last)));
    EXPECT_EQ(cut.NumberOfSteps(), 1);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The file ends inside the last frame"))) << last;
  }
}

TEST(CarFile, TitlesGiveTheFramesEnergiesAndAGroupCompletesTheCell) {
  std::string archive = kArchive;
  archive = ReplaceAll(archive, "PBC=ON\n\n", "PBC=ON\nFrame 1                                  -12.625\n");
  archive = ReplaceAll(archive, "end\nend\n\n", "end\nend\nFrame 2                                  -12.500\n");
  const Documents documents = OpenAll("nacl.arc", archive);
  const molData& frames = documents[0]->Current();
  ASSERT_EQ(frames.NumberOfSteps(), 2);
  EXPECT_TRUE(frames.values.hasEnergy1);
  EXPECT_EQ(frames.values.energy1Name, "E(tot)");
  EXPECT_EQ(frames.steps[0].energy1, -12.625);
  EXPECT_EQ(frames.steps[1].energy1, -12.5);
  EXPECT_EQ(documents[0]->colourScaleMin, -12.625);  // the colours span the energies
  EXPECT_EQ(documents[0]->colourScaleMax, -12.5);

  // Rock salt with the two sites of its asymmetric unit, and once with all eight atoms listed: eight atoms each.
  const char* sites[] = {
      "Na1  0.0 0.0 0.0 XXXX 1 xx Na 1.000\nCl1  2.82 0.0 0.0 XXXX 1 xx Cl -1.000\n",
      "Na1 0 0 0 X 1 x Na 1\nNa2 0 2.82 2.82 X 1 x Na 1\nNa3 2.82 0 2.82 X 1 x Na 1\nNa4 2.82 2.82 0 X 1 x Na 1\n"
      "Cl1 2.82 0 0 X 1 x Cl -1\nCl2 0 2.82 0 X 1 x Cl -1\nCl3 0 0 2.82 X 1 x Cl -1\nCl4 2.82 2.82 2.82 X 1 x Cl -1\n",
  };
  for (const char* atoms : sites) {
    const molData salt =
        OpenText("nacl.car", std::string{"!BIOSYM archive 3\nPBC=ON\nMaterials Studio Generated CAR File\n"
                                         "!DATE Tue Sep 13 10:00:00 2011\n"
                                         "PBC    5.6400    5.6400    5.6400   90.0000   90.0000   90.0000 (FM-3M)\n"} +
                                 atoms + "end\nend\n");
    const auto inCell = [&](int element) {
      return std::ranges::count_if(salt.atoms, [&](const AtomRecord& atom) {
        return atom.element == element && !atom.isLatticeImage;  // the faces' images follow
      });
    };
    EXPECT_EQ(inCell(11), 4) << atoms;
    EXPECT_EQ(inCell(17), 4) << atoms;
    ASSERT_TRUE(salt.cell);
    EXPECT_EQ(salt.cell->setting.number, 225);
    EXPECT_FALSE(salt.values.hasEnergy1);  // the title ends in no number
  }
  EXPECT_THROW(OpenText("bad.car",
                        "!BIOSYM archive 3\nPBC=ON\n\n!DATE\nPBC 4 4 4 90 90 90 (QQ9)\nNa 0 0 0 X 1 x Na 0\n"
                        "end\nend\n"),
               Error);
}

// phonopy's animation of a mode (anime.arc) gives each frame the energy 0 in its title, right-aligned.
TEST(CarFile, AFrameThatLostItsTitleOrItsEnergyIsSaid) {
  const std::string title = std::string(72, ' ') + "0.000000\n";
  const std::string frame =
      "!DATE\nPBC     3.8403    3.8403    3.8403   60.0000   60.0000   60.0000\n"
      "Si       0.000000000    0.108942740    0.077034150 CORE    1 Si Si   0.0000    1\n"
      "Si       1.920148464    0.999655493    0.706863178 CORE    2 Si Si   0.0000    2\nend\nend\n";
  const std::string head = "!BIOSYM archive 3\nPBC=ON\n";
  const CapturedMessages clean;
  const molData whole = OpenText("anime.arc", head + title + frame + title + frame);
  EXPECT_EQ(whole.NumberOfSteps(), 2);
  EXPECT_TRUE(whole.values.hasEnergy1);
  EXPECT_THAT(clean.texts, testing::IsEmpty());
  const std::string cases[][2] = {
      {head + title + frame + frame, "Frame 2 gives no energy in its title, as the other frames do"},
      {head + frame + title + frame, "Frame 1 gives no energy"},
      {head + title + frame + ReplaceAll(title, "0.000000", "1.2.3") + frame, "Frame 2 gives no energy"},
      {head + title + frame + ReplaceAll(title, "0.000000", "********") + frame, "Frame 2 gives no energy"},
      // A file that ends after the next frame's title was cut there.
      {head + title + frame + title, "The file ends inside the last frame"}};
  for (const auto& [text, message] : cases) {
    const CapturedMessages messages;
    OpenText("anime.arc", text);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(message))) << text;
  }
}

// Open Babel's test2.car: a frame of two waters, each closed by "end", and the frame by a second "end"; its title ends
// in a frame index, no energy.
constexpr const char* kTwoWaters =
    "!BIOSYM archive 3\nPBC=%s\nConfigurations     : 3                  Configuration Index:  1\n"
    "!DATE Fri Jan 21 10:08:13 2000\n%s"
    "OH      16.921415329   21.073143005   11.147052765 OHH  1      o2*     O  -0.840\n"
    "HH1     17.083187103   22.015335083   11.234891891 OHH  1      h1o     H   0.420\n"
    "HH2     17.728298187   20.590099335   11.339980125 OHH  1      h1o     H   0.420\nend\n"
    "OH      20.267938614   27.747318268   20.321449280 OHH  1      o2*     O  -0.840\n"
    "HH1     20.818796158   27.070302963   20.721185684 OHH  1      h1o     H   0.420\n"
    "HH2     19.378934860   27.406221390   20.199258804 OHH  1      h1o     H   0.420\nend\n%s";

TEST(CarFile, FrameOfSeveralMoleculesEndsAtItsSecondEnd) {
  const molData molecule = OpenText("test2.car", Sprintf(kTwoWaters, "OFF", "", "end\n"));
  EXPECT_EQ(molecule.NumberOfSteps(), 1);
  EXPECT_EQ(Symbols(molecule), "O H H O H H");
  EXPECT_THAT(molecule.atoms[3].GetPosition(0), IsNear(Vector3{20.267938614, 27.747318268, 20.321449280}, 1e-9));
  EXPECT_FALSE(molecule.values.hasEnergy1);  // "Index:  1" is no energy
  // Under P4 each of the six atoms gives four; the group may be written in brackets with blanks, or with a blank.
  for (const char* group : {"P4", "( P4 )", "P 4", "(P 4)"}) {
    const molData crystal = OpenText(
        "test2.car", Sprintf(kTwoWaters, "ON",
                             Sprintf("PBC   34.1679   34.1679   34.1679   90.0000   90.0000   90.0000  %s\n", group),
                             "end\n"));
    EXPECT_EQ(std::ranges::count(crystal.atoms, false, &AtomRecord::isLatticeImage), 24) << group;
    ASSERT_TRUE(crystal.cell);
    EXPECT_EQ(crystal.cell->setting.number, 75) << group;
  }
  // Without the frame's own "end" a further molecule may have been lost.
  const CapturedMessages messages;
  EXPECT_EQ(OpenText("test2.car", Sprintf(kTwoWaters, "OFF", "", "")).atoms.size(), 6);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The file ends inside the last frame")));
}

TEST(CarFile, MoleculeTakesTheElementColumn) {
  const molData record =
      OpenText("protein.car",
               "!BIOSYM archive 3\nPBC=OFF\nMaterials Studio Generated CAR File\n!DATE Tue Sep 13 10:00:00 2011\n"
               "CA        1.16818100    -0.40038200     0.00000000 ALA  1      c       C   0.000\n"
               "N         0.00000000     0.55946200     0.00000000 ALA  1      n       N  -0.300\nend\nend\n");
  EXPECT_FALSE(record.cell);
  EXPECT_EQ(Symbols(record), "C N");
  EXPECT_THROW(OpenText("cut.car", "!BIOSYM archive 3\nPBC=ON\n\nC 0 0 0 X 1 c C 0\nend\n"), Error);
  // A garbled first atom is named: passed over as a title, it was lost and gave the frame the energy 0. So also under
  // the blank title that ASE writes: what follows the date is atoms.
  for (const char* title : {"water -76.5", ""}) {
    EXPECT_THAT(
        [&] {
          OpenText("bad.car", Sprintf("!BIOSYM archive 3\nPBC=OFF\n%s\n!DATE\nO1 0 0 0x W 1 o O 0\n"
                                      "H1 0.96 0 0 W 1 h H 0\nend\nend\n",
                                      title));
        },
        testing::ThrowsMessage<Error>(HasSubstr("\"O1 0 0 0x W 1 o O 0\"")))
        << title;
  }
}

}  // namespace
}  // namespace osprey
