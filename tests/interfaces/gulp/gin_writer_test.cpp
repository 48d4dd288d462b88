#include "interfaces/gulp/gin_writer.h"
#include "interfaces/gulp/gulp_species_table.h"

#include <algorithm>
#include <filesystem>

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "interfaces/gulp/run_gulp.h"
#include "loader/load_file.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::Not;

molData Open(std::string_view name, std::string_view text) {
  const TemporaryFolder folder;
  return LoadFile(folder.Write(Path{name}, text), {}).at(0)->Current();
}

// Of the atoms that are no lattice images: element, kind, charge and occupancy, and the fractional position, sorted.
std::vector<std::string> Contents(const molData& record) {
  std::vector<std::string> rows;
  for (const AtomRecord& atom : record.atoms) {
    if (atom.isLatticeImage) continue;
    Vector3 f = record.cell ? record.cell->ToFractional(atom.GetPosition(0)) : atom.GetPosition(0);
    if (record.cell) {
      for (double* v : {&f.x, &f.y, &f.z})
        *v = std::abs(*v - std::floor(*v + 1e-6)) < 1e-6 ? 0 : *v - std::floor(*v + 1e-6);
    }
    rows.push_back(Sprintf("%d %d %.5f %.3f %.4f %.4f %.4f", atom.element, static_cast<int>(atom.kind),
                           atom.GetCharge(0), atom.occupancy, f.x, f.y, f.z));
  }
  std::ranges::sort(rows);
  return rows;
}

void ExpectSameCell(const molData& first, const molData& second) {
  ASSERT_TRUE(first.cell && second.cell);
  const CellConstants a = first.cell->Constants(), b = second.cell->Constants();
  for (const auto& [x, y] : {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.alpha, b.alpha}, {a.gamma, b.gamma}})
    EXPECT_NEAR(x, y, 1e-6);
}

constexpr const char* kRutile =
    "opti\ncell\n4.594 4.594 2.959 90 90 90\nfractional\nTi core 0 0 0 2.196\n"
    "O core 0.3053 0.3053 0 0.86902 0.75\nO shel 0.3060 0.3060 0 -2.86902 0.75\nspace\n136\n";

TEST(GinWriter, CrystalsReadBackTheSame) {
  const char* crystals[] = {
      kRutile,
      // Origin 2, which a group number cannot say: every atom of the cell, in P1.
      "opti\ncell\n3.567 3.567 3.567 90 90 90\nfrac\nC 1/8 1/8 1/8 0.0\nspace\n227\norigin 2\n",
      // Triclinic, in P1, with odd angles.
      "single\ncell 5.1 6.2 7.3 81.234567 95.5 101.1\nfrac\nNa 0.1 0.2 0.3 0.4\nCl 0.6 0.7 0.8 -0.4 0.5\n",
  };
  for (const char* text : crystals) {
    const molData read = Open("in.gin", text);
    const std::string written = WriteGin(read, {}, {});
    const molData again = Open("out.gin", written);
    ExpectSameCell(read, again);
    EXPECT_EQ(Contents(again), Contents(read)) << written;
  }
  const std::string rutile = WriteGin(Open("in.gin", kRutile), {}, {});
  EXPECT_THAT(rutile, HasSubstr("space\n136\n"));
  EXPECT_THAT(rutile, HasSubstr("O core 0.305300 0.305300 0.000000 0.86902 0.75"));
  EXPECT_THAT(rutile, HasSubstr("O shel 0.306000 0.306000 0.000000 -2.86902 0.75"));
  // Beside the three atom lines: keyword, blank, "cell" and its constants, "space" and 136, "frac", and the empty
  // lines that end the atoms and the (empty) species block.
  EXPECT_EQ(std::ranges::count(rutile, '\n') - 9, 3);
  EXPECT_THAT(WriteGin(Open("in.gin", crystals[1]), {}, {}), HasSubstr("space\n1\n"));
}

TEST(GinWriter, MoleculeWithBondsSpeciesAndLibrary) {
  molData water = Open("water.xyz", "3\nwater\nO 0 0 0\nH 0.757 0.586 0\nH -0.757 0.586 0\n");
  water.atoms[0].label = "OW";
  GulpJob job{GulpJobType::SinglePoint, "/home/me/gulp libraries/water.lib", {}, "output xyz result\n"};
  job.species = {{"OW", AtomKind::Core, -0.8476}, {"H", AtomKind::Core, 0.4238}, {"H", AtomKind::Core, 9}};
  GulpSettings settings{FillGulpAtomTable(water, job.species)};
  ASSERT_EQ(settings.rows.size(), 3u);
  EXPECT_EQ(settings.rows[2].species, "0.4238/core");  // the first species of a label counts
  for (GulpAtomRow& row : settings.rows) row.charge = row.species.substr(0, row.species.find('/'));
  const std::string text = WriteGin(water, job, settings);
  EXPECT_THAT(text,
              testing::StartsWith("single \n\ncartesian\nOW core 0.000000 0.000000 0.000000 -0.8476 1 0.0 1 1 1\n"));
  EXPECT_THAT(text, HasSubstr("Species\nOW core -0.8476\nH core 0.4238\n\nconnect"));
  EXPECT_THAT(text, HasSubstr("connect 1 2 single 0 0 0\n"));
  EXPECT_THAT(text, HasSubstr("library /home/me/gulp libraries/water.lib\n"));
  EXPECT_THAT(text, testing::EndsWith("output xyz result\n"));
  const molData again = Open("back.gin", text);
  EXPECT_FALSE(again.cell);
  ASSERT_EQ(again.atoms.size(), 3u);
  EXPECT_NEAR(again.atoms[2].GetPosition(0).x, -0.757, 1e-9);
  EXPECT_NEAR(again.atoms[0].GetCharge(0), -0.8476, 1e-12);
  // The connect lines come back as the bonds, and only those: a bond to an atom that is not there is dropped.
  ASSERT_EQ(again.CurrentStep().bonds.size(), water.CurrentStep().bonds.size());
  EXPECT_EQ(water.CurrentStep().bonds.size(), 2u);
  const molData dangling = Open("dangling.gin", ReplaceAll(text, "connect 1 2", "connect 1 9"));
  EXPECT_EQ(dangling.CurrentStep().bonds.size(), 1u);

  // Potentials in place of a library; a rejected one is left out, the next still written.
  job.library.clear();
  job.potentials = {{2, 2, 5, {"0", "8", "4000", "0.3", ""}, {}, {"OW", "H"}},
                    {2, 4, 5, {"0", "1.2", "4.7", "2.1", "0.96"}, {1, 2}, {"OW", "H"}}};
  settings.rows[0].species = LibrarySpeciesText("O_2   core -0.8476 ");  // chosen from a library
  const std::string withPotentials = WriteGin(water, job, settings);
  EXPECT_THAT(withPotentials, HasSubstr("Species\nOW core -0.8476 O_2\nH core 0.4238\n\nconnect"));
  EXPECT_THAT(withPotentials, Not(HasSubstr("buckingham")));
  EXPECT_THAT(withPotentials, HasSubstr("morse intra\nOW H 4.700000 2.100000 0.960000 1.200000\n"));
  EXPECT_THAT(withPotentials, Not(HasSubstr("library")));
}

// The whole text of the smallest job: keyword, atoms, and the empty line of a species block without species.
TEST(GinWriter, TwoAtomsWithoutSpeciesBondsOrPotentials) {
  const molData pair = Open("pair.xyz", "2\npair\nHe 0 0 0\nNe 0 0 5.25\n");
  GulpSettings settings{FillGulpAtomTable(pair, {})};
  settings.rows[1].charge = "0.5";
  EXPECT_EQ(WriteGin(pair, {GulpJobType::SinglePoint}, settings),
            "single \n\ncartesian\n"
            "He core 0.000000 0.000000 0.000000 0 1 0.0 1 1 1\n"
            "Ne core 0.000000 0.000000 5.250000 0.5 1 0.0 1 1 1\n\n\n");
  // Typed charges and occupancies: a decimal comma as GULP reads it, a fraction kept; an empty or garbled one would
  // let the next number take its place, and is refused by its atom.
  settings.rows[0].charge = " 0,25";
  settings.rows[1].occupancy = "1/3";
  EXPECT_THAT(WriteGin(pair, {}, settings), HasSubstr("He core 0.000000 0.000000 0.000000 0.25 1 0.0 1 1 1\n"
                                                      "Ne core 0.000000 0.000000 5.250000 0.5 1/3 0.0 1 1 1\n"));
  settings.rows[1].charge = "";
  EXPECT_THAT([&] { WriteGin(pair, {}, settings); },
              testing::ThrowsMessage<Error>("The charge of atom 2 (Ne core) on the Elements page is empty."));
  settings.rows[1].charge = "0.5";
  settings.rows[0].occupancy = "1.O";
  EXPECT_THAT([&] { WriteGin(pair, {}, settings); },
              testing::ThrowsMessage<Error>(
                  "The occupancy of atom 1 (He core) on the Elements page is no number: \"1.O\"."));
  const molData rutile = Open("in.gin", kRutile);
  EXPECT_THAT(WriteGin(rutile, {GulpJobType::Optimization}, {}), HasSubstr(" 90.000000 1 1 1 1 1 1 \nspace\n"));
  EXPECT_THAT(WriteGin(rutile, {GulpJobType::MolecularDynamics}, {}),
              testing::AllOf(testing::StartsWith("md \n\ncell\n"), HasSubstr(" 90.000000\nspace\n136\nfrac\n")));
}

TEST(GinWriter, GuessedChargesFollowTheValenceElectrons) {
  const std::pair<int, double> cases[] = {{11, 1}, {14, 4}, {8, -2}, {17, -1}, {26, 0}, {31, 3}, {56, 2}, {1, 1}};
  for (const auto& [element, charge] : cases) EXPECT_EQ(GuessedGulpCharge(element), charge) << element;
  // A row whose element is not known keeps its charge.
  std::vector<GulpAtomRow> rows{{"Na", 11, AtomKind::Core, "0.9"}, {"O", 8, AtomKind::Shell, "-2.8"}, {"X", 0, AtomKind::Core, "-0.8"}};
  GuessGulpCharges(rows);
  EXPECT_EQ(rows[0].charge, "1.0");
  EXPECT_EQ(rows[1].charge, "-2.0");
  EXPECT_EQ(rows[2].charge, "-0.8");
}

// The rows are the atoms that the input lists: a crystal's asymmetric unit with its shells, each with its species.
TEST(GulpSpeciesTable, RowsOfTheListedAtomsAndTheSpeciesOfALibrary) {
  const molData rutile = Open("in.gin", std::string{kRutile} + "species\nO shel -2.86902\nTi core 2.196\n");
  const auto* job = std::any_cast<GulpJob>(&rutile.source.inputSettings);
  ASSERT_NE(job, nullptr);
  const std::vector<GulpAtomRow> rows = FillGulpAtomTable(rutile, job->species);
  ASSERT_EQ(rows.size(), 3u);  // Ti, O and its shell, not the ten atoms of the cell
  EXPECT_EQ(rows[0].species, "2.196/core");
  EXPECT_EQ(rows[1].species, "");  // no species for the oxygen core
  EXPECT_EQ(rows[2].species, "-2.86902/shel");
  EXPECT_EQ(rows[1].charge, "0.86902");  // at full precision
  EXPECT_EQ(rows[1].occupancy, "0.75");
  EXPECT_EQ(GulpAtomTypeChoices(rows), (std::vector<std::string>{"not selected", "Ti/core", "O/core", "O/shel"}));

  const TemporaryFolder folder;
  const Path library = folder.Write("my.lib", "# a library\nspecies 5\nC_3   core  0.0\nCa core 2.0\nC2 core\n"
                                               "Cl core -1.0\nbuck\n\nspecies\nC core 4.0\n");
  const std::vector<std::string> lines = ReadGulpLibrarySpecies(library);
  ASSERT_EQ(lines.size(), 5u);  // the first block, and the keyword line before the short line
  EXPECT_TRUE(ReadGulpLibrarySpecies(folder / "missing.lib").empty());
  EXPECT_EQ(LibrarySpeciesText(lines[0]), "C_3/core  0.0");
  EXPECT_EQ(PreselectedLibrarySpecies(lines, "Ca/core 2.0"), 2);
  EXPECT_EQ(PreselectedLibrarySpecies(lines, "Ca/shel 2.0"), 0);

  // Guess Types: the first line of the row's element; carbon is not calcium, chlorine not carbon.
  std::vector<GulpAtomRow> guessed{{"C"}, {"Ca"}, {"Cl"}, {"Si", 14, AtomKind::Core, "4", "1", {}, "kept/core"}};
  GuessGulpTypes(guessed, lines);
  EXPECT_EQ(guessed[0].species, "C_3/core  0.0");
  EXPECT_EQ(guessed[1].species, "Ca/core 2.0");
  EXPECT_EQ(guessed[2].species, "Cl/core -1.0");
  EXPECT_EQ(guessed[3].species, "kept/core");

  // In a shell-model library the oxygen shell takes the shell's line, not the core's that comes first, also where a
  // tab parts the words.
  std::vector<GulpAtomRow> shellModel{
      {"O"}, {"O", 8, AtomKind::Shell}, {"Ti", 22, AtomKind::Shell, "0", "1", {}, "kept/shel"}};
  GuessGulpTypes(shellModel, std::vector<std::string>{"Ti core 2.196", "O  core 0.86902", "O\tshel -2.86902"});
  EXPECT_EQ(shellModel[0].species, "O/core 0.86902");
  EXPECT_EQ(shellModel[1].species, "O/shel -2.86902");
  EXPECT_EQ(shellModel[2].species, "kept/shel");  // the library has no titanium shell
}

class StubGulp {
 public:
  explicit StubGulp(std::string_view script) {
    program = folder.Write("my gulp;rm -rf x/gulp", Sprintf("#!/bin/sh\n%s", std::string{script}));
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  TemporaryFolder folder;
  TemporaryFolder work;
  Path program;
};

constexpr const char* kOutput =
    "*                       GENERAL UTILITY LATTICE PROGRAM                        *\n"
    "*  Input for Configuration =   1                                               *\n"
    "  Total number atoms/shells =      2\n"
    "  Cartesian coordinates of cluster :\n\n"
    "--------------------------------------------------------------------------------\n"
    "   No.  Atomic       x           y          z         Charge      Occupancy\n"
    "        Label      (Angs)      (Angs)     (Angs)        (e)         (Frac)  \n"
    "--------------------------------------------------------------------------------\n"
    "      1 C     c    0.000000    0.000000    0.000000     0.00000    1.000000    \n"
    "      2 O     c    0.000000    0.000000    1.128000     0.00000    1.000000    \n"
    "--------------------------------------------------------------------------------\n";

TEST(GulpRun, InputGoesInOnStandardInputAndTheOutputOpens) {
  // The stub answers only when its standard input is the input it was given.
  const StubGulp stub{Sprintf("read first\n[ \"$first\" = single ] || exit 7\ncat <<'END'\n%sEND\n", kOutput)};
  const molData source = Open("co.xyz", "2\n\nC 0 0 0\nO 0 0 1.128\n");
  const std::string output =
      RunGulp(stub.program, WriteGin(source, {GulpJobType::SinglePoint}, {}), stub.work.path(), {});
  const std::unique_ptr<OspreyMolecule> opened = OpenGulpOutput(output, {}, 3);
  EXPECT_EQ(opened->Current().source.title, "GulpInternal_3");
  EXPECT_EQ(opened->Current().atoms.size(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(stub.work.path()));
}

TEST(GulpRun, FailuresAreReportedWithGulpsErrors) {
  const StubGulp failing{"cat > /dev/null\necho 'partial output'\necho 'Error: bad potential' >&2\nexit 1\n"};
  try {
    RunGulp(failing.program, "opti\n", failing.work.path(), {});
    ADD_FAILURE();
  } catch (const GulpRunFailure& failure) {
    EXPECT_THAT(failure.what(), HasSubstr("status 1"));
    EXPECT_THAT(failure.what(), HasSubstr("Error: bad potential"));
    EXPECT_EQ(failure.output, "partial output\n");
  }
  // Megabytes of errors: the message shows their end, and the whole text is kept beside the run.
  const StubGulp noisy{"cat > /dev/null\nseq 1 300000 >&2\nexit 2\n"};
  try {
    RunGulp(noisy.program, "opti\n", noisy.work.path(), {});
    ADD_FAILURE();
  } catch (const GulpRunFailure& failure) {
    EXPECT_LT(std::string_view{failure.what()}.size(), 5000u);
    EXPECT_THAT(failure.what(), HasSubstr("\n300000\n"));
    EXPECT_THAT(failure.what(), HasSubstr("gulp.stderr"));
    EXPECT_EQ(ReadWholeFile(noisy.work / "gulp.stderr").size(), RunProcess({{"seq", "1", "300000"}}).output.size() - 1);
  }
  const StubGulp silent{"cat > /dev/null\n"};
  EXPECT_THROW(RunGulp(silent.program, "opti\n", silent.work.path(), {}), GulpRunFailure);
  // No path set ("." from the preferences) names the setting; a vanished folder is named, not the program.
  for (const char* unset : {"", "."})
    EXPECT_THAT([&] { RunGulp(unset, "opti\n", {}, {}); }, testing::ThrowsMessage<Error>(HasSubstr("\"Path to GULP:\"")));
  EXPECT_THAT([&] { RunGulp(failing.program, "opti\n", failing.work / "gone", {}); },
              testing::ThrowsMessage<Error>(HasSubstr("The folder \"" + (failing.work / "gone").string())));
  EXPECT_THAT([&] { RunGulp(failing.folder / "none", "opti\n", {}, {}); },
              testing::ThrowsMessage<Error>(HasSubstr("does not exist")));
  // A cancel ends the program instead of waiting for it.
  const StubGulp slow{"sleep 30\n"};
  EXPECT_THROW(RunGulp(slow.program, "opti\n", slow.work.path(), [](double) { return false; }), Cancelled);
}

}  // namespace
}  // namespace osprey
