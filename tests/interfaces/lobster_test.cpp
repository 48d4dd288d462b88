#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <thread>

#include "base/error.h"
#include "base/text_file_reader.h"
#include "geometry/measure.h"
#include "interfaces/lobster/icohp_bond.h"
#include "interfaces/lobster/lobsterin.h"
#include "interfaces/lobster/results.h"
#include "loader/load_file.h"
#include "scene/camera.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::ElementsAre;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in{text};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

LobsterSettings ParseText(const std::string& text) { return ParseLobsterin(LinesOf(text)); }

TEST(Lobsterin, ReadsEveryKindOfLineAndKeepsTheRest) {
  const LobsterSettings settings = ParseLobsterin(LinesOf(ReadWholeFile(FixturePath("lobster/lobsterin"))));
  EXPECT_EQ(settings.Value("COHPstartEnergy"), "-10.5");
  EXPECT_EQ(settings.Value("COHPsteps"), "301");  // found despite its leading blanks
  EXPECT_EQ(settings.basisSet, "pbeVASPFit2015");
  EXPECT_EQ(settings.orbitals, LobsterOrbitals::IncludeOrbitals);
  EXPECT_THAT(settings.basis, ElementsAre(LobsterBasisRow{"basisfunctions", "Na 3s"},
                                          LobsterBasisRow{"includeorbitals", "s p"}));
  EXPECT_THAT(settings.bondRows,
              ElementsAre(LobsterBondRow{"cohpbetween", "atom 1", "atom 2", "orbitalwise "},
                          LobsterBondRow{"cohpgenerator", "from 1.5", "to 2.9", "type Ga type Sb"}));
  EXPECT_TRUE(settings.IsChecked("BWDFCOHP"));
  EXPECT_EQ(settings.Value("BWDF"), "0.02");
  EXPECT_TRUE(settings.rotateX && !settings.rotateY && settings.rotateZ);
  EXPECT_EQ(settings.degree, "45");
  EXPECT_EQ(settings.fatbandType + settings.fatbandOrbital, "Ga4s");
  EXPECT_EQ(settings.paw.kpoint, "1");
  EXPECT_EQ(settings.paw.atom1 + "|" + settings.paw.atom2, "1|2");
  EXPECT_TRUE(settings.paw.box && settings.paw.pointsPerAngstrom && settings.paw.bandlist);
  EXPECT_EQ(settings.paw.points + "|" + settings.paw.bands, "5|4 5 6");
  EXPECT_EQ(settings.lcao.position, LobsterPlotPosition::Coordinates);
  EXPECT_EQ(settings.lcao.start + "|" + settings.lcao.end + "|" + settings.lcao.points, "0.0 0.0 0.0|0.5 0.5 0.5|3");
  EXPECT_THAT(settings.otherLines,
              ElementsAre("! a comment LOBSTER skips", "createFatband Sb 5p", "someFutureKeyword 3 4"));
}

TEST(Lobsterin, WritesTheBlocksInTheirOrderAndThenTheKeptLines) {
  const LobsterSettings settings = ParseLobsterin(LinesOf(ReadWholeFile(FixturePath("lobster/lobsterin"))));
  EXPECT_EQ(WriteLobsterin(settings),
            "COHPstartEnergy -10.5\nCOHPendEnergy 5\nCOHPsteps 301\n\n"
            "gaussianSmearingWidth 0.05\n\n"
            "basisSet pbeVASPFit2015\nbasisfunctions Na 3s\nincludeorbitals s p\n\n"
            "cohpbetween atom 1 atom 2 orbitalwise \ncohpgenerator from 1.5 to 2.9 type Ga type Sb\n\n"
            "skipCOOP\n\n"
            "basisRotation 1 0 1 45\ncreateFatband Ga 4s\n\n"
            "BWDF 0.02\nBWDFCOHP \n\n"
            "printPAWRealSpaceWavefunction kpoint 1 atom 1 atom 2 box  pointsPerAngstrom 5 bandlist 4 5 6\n"
            "printLCAORealSpaceWavefunction kpoint 2 coordinates 0.0 0.0 0.0 coordinates 0.5 0.5 0.5 "
            "pointsPerAngstrom 3\n\n"
            "! a comment LOBSTER skips\ncreateFatband Sb 5p\nsomeFutureKeyword 3 4\n");
}

TEST(Lobsterin, EdgeCasesOfSingleLines) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"COHPSTARTENERGY -10", "COHPstartEnergy -10\n\n"},
      {"cohpstartenergy -", "COHPstartEnergy -\n\n"},
      {"cohpbetween atom 1 atom 2", "cohpbetween atom 1 atom 2 \n\n"},
      {"cohpbetween atom 1 and atom 2  orbitalwise", "cohpbetween atom 1 atom 2 orbitalwise \n\n"},
      {"cohpbetween atom 1", "cohpbetween atom 1\n"},  // no row: kept as it stands
      {"cohpBetween atom", "cohpBetween atom\n"},
      {"cohpgenerator 1 4", "cohpgenerator 1 4\n"},
      {"basisRotation 0 1 0 45 more", "basisRotation 0 1 0 45 more\n\n"},
      {"cohpGenerator from 1.0 to 4.0 ", "cohpgenerator from 1.0 to 4.0 \n\n"},
      {"useRecommendedBasisFunctions", "useRecommendedbasisfunctions\n"},
      {"basisRotation 1 1 0", "basisRotation 1 1 0 NoDegree!Please ADD!\n\n"},
      {"createFatband Ga", "createFatband Ga\n"},  // no orbital for the page: kept as it stands
      {"createFatband Ga 4s 4p", "createFatband Ga 4s 4p\n\n"},
      {"realspacehamiltonian", "realSpaceHamiltonian\n\n"},
      {"printPAWRealSpaceWavefunction kpoint 1 atom PLS_SET_ATOM atom PLS_SET_ATOM",
       "printPAWRealSpaceWavefunction kpoint 1 atom PLS_SET_ATOM atom PLS_SET_ATOM\n\n"},
      {"printPAWRealSpaceWavefunction kpoint 3", "printPAWRealSpaceWavefunction kpoint 3 atom PLS_SET_ATOM atom "
                                                 "PLS_SET_ATOM\n\n"},
      // A density the choice does not list is kept; a word where it belongs leaves the choice as it was.
      {"printPAWRealSpaceWavefunction kpoint 1 atom 1 atom 2 pointsPerAngstrom 20",
       "printPAWRealSpaceWavefunction kpoint 1 atom 1 atom 2 pointsPerAngstrom 20\n\n"},
      {"printPAWRealSpaceWavefunction kpoint 1 atom 1 atom 2 pointsPerAngstrom many",
       "printPAWRealSpaceWavefunction kpoint 1 atom 1 atom 2 pointsPerAngstrom 1\n\n"},
      {"noFFTforVisualization\nprintLCAORealSpaceWavefunction", "noFFTforVisualization\n\n"},
      {"basisSet noSuchBasis", "basisSet noSuchBasis\n"},
      // A decimal comma, which the number fields let through, as LOBSTER reads a decimal; other text as it stands.
      {"gaussianSmearingWidth 0,05\nCOHPendEnergy 2,5", "COHPendEnergy 2.5\n\ngaussianSmearingWidth 0.05\n\n"},
      {"BWDF 1,2,3", "BWDF 1,2,3\n\n"},
      {std::string(300, 'x'), std::string(300, 'x') + "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteLobsterin(ParseText(c.in)), c.out) << c.in;
}

// What is written reads back to the same text, so that saving twice changes nothing.
TEST(Lobsterin, WhatIsWrittenIsWrittenAgainAsItWas) {
  for (const char* text : {"basisRotation 1 0 1", "cohpBetween atom", "cohpBetween atom 1 and", "cohpGenerator from",
                           "cohpBetween atom 1 atom 2 cell 0 0 1", "printLCAORealSpaceWavefunction kpoint",
                           "printLCAORealSpaceWavefunction atom 5 -10.5  pointsPerAngstrom useBasisSet",
                           "createFatband bwdfcohp\ncreateFatband Ga 4s  4p Na"}) {
    const std::string written = WriteLobsterin(ParseText(text));
    EXPECT_EQ(WriteLobsterin(ParseText(written)), written) << text;
  }
  // Read as the window reads a file, which takes one carriage return before each line break as part of the break.
  auto readBack = [](const std::string& text) {
    std::vector<std::string> lines;
    TextFileReader reader = TextFileReader::FromText(text);
    while (reader.ReadNextLine()) lines.emplace_back(reader.Line());
    return WriteLobsterin(ParseLobsterin(lines));
  };
  for (const char* text : {"x\r\r\n", "x\r\r", "x\r\r\r\ny\r\n", "x\ry\r\r\n", "cohpGenerator from 1\r\r\nx \r\n",
                           "\r\r\n\r\nx\n"}) {
    const std::string written = readBack(text);
    EXPECT_EQ(readBack(written), written) << testing::PrintToString(std::string{text});
  }
}

TEST(Lobsterin, ANumberThatLobsterCannotReadIsNamed) {
  EXPECT_EQ(LobsterNumberRefusal("COHPsteps", "1-2e"), "COHPsteps: \"1-2e\" is not a whole number.");
  EXPECT_EQ(LobsterNumberRefusal("COHPsteps", "2.5"), "COHPsteps: \"2.5\" is not a whole number.");
  EXPECT_EQ(LobsterNumberRefusal("COHPstartEnergy", "****"), "COHPstartEnergy: \"****\" is not a number.");
  for (const char* fine : {"", "-10,5", "1e-2"}) EXPECT_EQ(LobsterNumberRefusal("COHPstartEnergy", fine), std::nullopt);
  EXPECT_EQ(LobsterNumberRefusal(ParseText("COHPstartEnergy ****")), "COHPstartEnergy: \"****\" is not a number.");
  EXPECT_EQ(LobsterNumberRefusal(ParseText("BWDF x\nCOHPsteps 400")), "BWDF: \"x\" is not a number.");
}

// What the window shows of a run's folder: its lobsterin with tabs as blanks, the defaults without one, and the defaults
// with the reason where it cannot be taken.
TEST(Lobsterin, TheFolderOfARunGivesItsLobsterinOrSaysWhyNot) {
  TemporaryFolder folder;
  EXPECT_EQ(ReadFolderLobsterin(folder.path()).settings, LobsterSettings{});
  EXPECT_EQ(ReadFolderLobsterin(folder.path()).problem, std::nullopt);
  folder.Write("lobsterin", "COHPstartEnergy\t-12\ncohpbetween atom 1 atom 2\n");
  const FolderLobsterin read = ReadFolderLobsterin(folder.path());
  EXPECT_EQ(read.text, "COHPstartEnergy -12\ncohpbetween atom 1 atom 2\n");
  EXPECT_EQ(read.settings.Value("COHPstartEnergy"), "-12");
  EXPECT_EQ(read.problem, std::nullopt);
  std::filesystem::remove(folder.path() / "lobsterin");
  std::filesystem::create_directory(folder.path() / "lobsterin");
  const FolderLobsterin notAFile = ReadFolderLobsterin(folder.path());
  EXPECT_THAT(notAFile.problem, testing::Optional(testing::HasSubstr("is a folder, not a lobsterin file")));
  EXPECT_EQ(notAFile.settings, LobsterSettings{});
}

TEST(Lobsterin, PreviewCutsOnlyVeryLongLines) {
  const std::string umlauts = [] {
    std::string text = "x";
    for (int i = 0; i < 1500; ++i) text += "\xC3\xA4";
    return text;
  }();
  EXPECT_EQ(ShownLobsterin("cohpstartenergy -12\n\n" + std::string(2000, 'a') + "\n"),
            "cohpstartenergy -12\n\n" + std::string(2000, 'a') + "\n");
  EXPECT_EQ(ShownLobsterin(std::string(2001, 'a') + "\nlast"), std::string(2000, 'a') + " ... (1 more characters)\nlast\n");
  // Cut before a character, not inside it: "x" and 999 of them shown, 501 (1002 bytes) not.
  EXPECT_EQ(ShownLobsterin(umlauts), umlauts.substr(0, 1999) + " ... (1002 more characters)\n");
}

TEST(Lobsterin, EditsOfTheDialogReachTheText) {
  LobsterSettings settings = ParseText("cohpstartenergy -12\ncohpendenergy 2.5");
  settings.values["COHPstartEnergy"] = "-10.5";
  settings.Check("gaussianSmearingWidth", true);
  settings.values["gaussianSmearingWidth"] = "0.1";
  settings.bondRows.push_back({"Cohpbetween", "atom 1", "atom 2", ""});  // an edited item is not written
  EXPECT_EQ(WriteLobsterin(settings),
            "COHPstartEnergy -10.5\nCOHPendEnergy 2.5\n\ngaussianSmearingWidth 0.1\n\n\n");
  settings.Check("gaussianSmearingWidth", false);
  EXPECT_FALSE(settings.IsChecked("gaussianSmearingWidth"));
}

TEST(Lobsterin, OrbitalwiseIsOneWordAmongTheOptions) {
  EXPECT_EQ(SetOrbitalwise("cell 0 0 1 orbitalwise ", false), "cell 0 0 1");
  EXPECT_EQ(SetOrbitalwise("cell 0 0 1", true), "cell 0 0 1 orbitalwise");
  EXPECT_EQ(SetOrbitalwise("orbitalwise", true), "orbitalwise");
  EXPECT_EQ(SetOrbitalwise("", true), "orbitalwise");
}

TEST(Lobsterin, EveryTableKeywordReadsBackFromWhatIsWritten) {
  for (const LobsterKeyword& entry : LobsterKeywords()) {
    if (entry.kind != LobsterKeywordKind::Switch && entry.kind != LobsterKeywordKind::SwitchedValue) continue;
    LobsterSettings settings;
    settings.Check(entry.keyword, true);
    if (entry.kind == LobsterKeywordKind::SwitchedValue) settings.values[std::string{entry.keyword}] = "0.1";
    EXPECT_EQ(ParseText(WriteLobsterin(settings)), settings) << entry.keyword;
  }
}

// pymatgen's reader is the judge of what we write: the same keys and values.
TEST(Lobsterin, PymatgenReadsWhatWeWrite) {
  TemporaryFolder folder;
  const Path written = folder.Write("lobsterin", WriteLobsterin(ParseLobsterin(
      LinesOf("cohpstartenergy -12\ncohpendenergy 2.5\nCOHPSteps 200\nbasisfunctions Na 3s\n"
              "basisfunctions Cl 3s 3p\nbasisset pbevaspfit2015\ncohpgenerator from 1.0 to 4.0 \nrmsp\n"))));
  const std::string printed = RunPython(R"(
import sys
from pymatgen.io.lobster import Lobsterin
l = Lobsterin.from_file(sys.argv[1])
print(l["cohpstartenergy"], l["cohpendenergy"], l["cohpsteps"], l["basisset"], l["basisfunctions"],
      l["cohpgenerator"], l["rmsp"]))",
                                        {written.string()});
  EXPECT_EQ(printed, "-12.0 2.5 200.0 pbeVASPFit2015 ['Na 3s', 'Cl 3s 3p'] from 1.0 to 4.0 True\n");
}

TEST(Icohplist, ReadsRowsWithTheirSpinAndTheTranslationRange) {
  TextFileReader reader{FixturePath("lobster/ICOHPLIST.lobster")};
  const IcohpList list = ReadIcohpList(reader);
  ASSERT_EQ(list.rows.size(), 6u);
  EXPECT_TRUE(list.hasTranslation);
  const IcohpRow& third = list.rows[2];
  EXPECT_EQ(third.number, 3);
  EXPECT_EQ(third.atomA + third.atomB, "Na1Na2");
  EXPECT_DOUBLE_EQ(third.distance, 3.99586);
  EXPECT_EQ(third.translation, (std::array{0, 1, -1}));
  EXPECT_DOUBLE_EQ(third.value, -0.02652);
  EXPECT_EQ(third.description, "for spin 1");
  EXPECT_EQ(list.rows[5].description, "for spin 2");
  EXPECT_EQ(list.least, (std::array{-1, 0, -1}));
  EXPECT_EQ(list.greatest, (std::array{1, 1, 1}));

  // pymatgen reads the same values
  const std::string printed = RunPython(R"(
import sys
from pymatgen.io.lobster import Icohplist
i = Icohplist(filename=sys.argv[1])
v = i.icohplist["3"]
print(v["length"], v["translation"], v["icohp"], len(i.icohplist)))",
                                        {FixturePath("lobster/ICOHPLIST.lobster").string()});
  EXPECT_THAT(printed, testing::StartsWith("3.99586 [0, 1, -1] {<Spin.up: 1>: -0.02652, <Spin.down: -1>: -0.02}"));
}

TEST(Icohplist, RefusesCutRowsAndOtherFiles) {
  auto read = [](const std::string& text) {
    TextFileReader reader = TextFileReader::FromText(text);
    return ReadIcohpList(reader);
  };
  const std::string header = "COHP# atomMU atomNU distance translation ICOHP (at) eF for spin 1\n";
  EXPECT_THAT([&] { read(header + "1 Na1 Cl5 2.8 0 0\n"); }, FailsWith("cut short"));
  EXPECT_THAT([&] { read(header + "1 Na1 Cl5 2.8 0 x 0 -0.3\n"); }, FailsWith("\"x\""));
  EXPECT_THAT([&] { read("1 Na1 Cl5 2.8 0 0 0 -0.3\n"); }, FailsWith("COHP#"));
  // The pairs are numbered from 1 in each block: a row lost or given twice would show a pair fewer or twice.
  const std::string rows = "1 Na1 Cl5 2.8 0 0 0 -0.3\n1 Na1_3s Cl5_3p 2.8 0 0 0 -0.2\n2 Na1 Na2 3.9 0 0 0 -0.1\n";
  EXPECT_EQ(read(header + rows + header + rows).rows.size(), 6u);
  EXPECT_THAT([&] { read(header + "2 Na1 Na2 3.9 0 0 0 -0.1\n"); }, FailsWith("Line 2: Pair 2 follows pair 0"));
  EXPECT_THAT([&] { read(header + rows + "2 Na1 Na2 3.9 0 0 0 -0.1\n"); }, FailsWith("Pair 2 follows pair 2"));
  EXPECT_THAT([&] { read(header + rows + rows); }, FailsWith("Line 5: Pair 1 follows pair 2"));
  const IcohpList old = read("COHP# atomMU atomNU distance ICOHP(at) eF for spin 1\n1 Ga1 Sb2 2.6 -1.5\n");
  ASSERT_EQ(old.rows.size(), 1u);
  EXPECT_FALSE(old.hasTranslation);
  EXPECT_DOUBLE_EQ(old.rows[0].value, -1.5);
  EXPECT_EQ(old.valueHeading + "|" + old.countHeading, "ICOHP(at) eF|");  // no average, and no count of bonds
}

// Later lists: a header of two lines, a value for each spin on one row; and the bond count of the oldest lists.
TEST(Icohplist, ReadsTwoLineHeadersValuesPerSpinAndBondCounts) {
  auto read = [](const std::string& text) {
    TextFileReader reader = TextFileReader::FromText(text);
    return ReadIcohpList(reader);
  };
  const IcohpList spins = read(
      "  COHP#  atomMU  atomNU  distance  translation  ICOHP (at) eF\n"
      "                                                for spin 1   for spin 2\n"
      "      1     Na1     Cl5   2.82550    -1  0  0   -0.30000   -0.29000\n"
      "      2     Na1     Na2   3.99586    -1 -1  0   -0.10000   -0.09000\n");
  ASSERT_EQ(spins.rows.size(), 4u);
  EXPECT_EQ(spins.rows[1].number, 2);
  EXPECT_DOUBLE_EQ(spins.rows[1].value, -0.1);
  EXPECT_EQ(spins.rows[1].description, "for spin 1");
  EXPECT_EQ(spins.rows[3].number, 2);
  EXPECT_DOUBLE_EQ(spins.rows[3].value, -0.09);
  EXPECT_EQ(spins.rows[3].description, "for spin 2");
  EXPECT_EQ(spins.least, (std::array{-1, -1, 0}));
  // one spin, with the description on the line above the columns
  const IcohpList one = read(" for spin  1\n COHP# atomMU atomNU distance translation ICOHP (at) eF\n"
                             " 1 Na1 Cl5 2.8255 -1 0 0 -0.3\n");
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0].description, "for spin 1");
  const IcohpList old = read("COHP# atomMU atomNU distance ICOHP(eF) avg. over # bonds for spin 1\n"
                             "1 Fe8 Fe7 2.83189 -0.10218 2\n");
  ASSERT_EQ(old.rows.size(), 1u);
  EXPECT_EQ(old.rows[0].bonds, 2);
  EXPECT_EQ(old.rows[0].description, "for spin 1");  // the value's heading is one word there: "ICOHP(eF)"
  EXPECT_EQ(old.valueHeading + "|" + old.countHeading, "ICOHP(eF) avg. over # bonds|# bonds");
  EXPECT_EQ(spins.valueHeading + "|" + spins.countHeading, "ICOHP (at) eF|");
  EXPECT_DOUBLE_EQ(old.rows[0].value, -0.10218);
  // a second header line is taken only beside the first: a word in place of a row's number is still refused
  EXPECT_THAT([&] { read("COHP# atomMU atomNU distance translation ICOHP (at) eF\n1 Na1 Cl5 2.8 0 0 0 -0.3\n"
                         "x Na1 Cl5 2.8 0 0 0 -0.3\n"); },
              FailsWith("\"x\""));
}

TEST(LobsterResults, ListsThePropertiesInTheirOrder) {
  TemporaryFolder folder;
  for (const char* name : {"COOPCAR.lobster", "DOSCAR.lobster", "FATBAND_Ga1_4s.lobster", "lobsterout",
                           "PAWWaveFunction_1.lobster", ".FATBAND_hidden.lobster"})
    folder.Write(name, "x");
  const LobsterResults results = ScanLobsterResults(folder.path());
  EXPECT_THAT(results.properties, ElementsAre("COOPCAR", "DOSCAR", "FATBAND"));
  EXPECT_TRUE(results.lobsterout && results.waveFunctions);
  EXPECT_FALSE(results.icohplist || results.icooplist);
  EXPECT_EQ(LobsterPropertyFile(results, folder.path(), "FATBAND"), folder / "FATBAND_Ga1_4s.lobster");
  EXPECT_TRUE(results.listed);
  const LobsterResults unlisted = ScanLobsterResults(folder / "missing");
  EXPECT_TRUE(unlisted.properties.empty());
  EXPECT_FALSE(unlisted.listed || unlisted.waveFunctions);
}

// The stub stands for LOBSTER: it reports where it runs and with how many threads, and fails.
TEST(LobsterRun, StartsWithoutAShellInTheFolderWithTheThreadCount) {
  TemporaryFolder root;
  const Path folder = root / "my run; rm -rf x";
  const Path stub = root.Write("bin dir/lobster", "#!/bin/sh\necho \"$PWD $OMP_NUM_THREADS\"\nexit 1\n");
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  MakeFolder(folder);
  const ProcessResult result = RunProcess(LobsterRunRequest(stub.string(), 4, folder));
  EXPECT_EQ(result.output, std::filesystem::canonical(folder).string() + " 4\n");
  EXPECT_EQ(result.status, 1);
  // a command that is no file is split into words
  EXPECT_THAT(LobsterRunRequest("mpirun -np 4 lobster", 2, folder).arguments, ElementsAre("mpirun", "-np", "4", "lobster"));
  EXPECT_THAT([&] { LobsterRunRequest(".", 2, folder); }, FailsWith("no path for LOBSTER executable"));
  // A missing program with a blank in its path is named whole; a vanished folder is named, not the program.
  const std::string missing = (root / "bin dir/lobster-5").string();
  EXPECT_THAT([&] { LobsterRunRequest(missing, 2, folder); }, FailsWith("\"" + missing + "\" does not exist"));
  EXPECT_THAT([&] { RunLobster(LobsterRunRequest(stub.string(), 2, root / "gone"), LobsterRunMode::Wait); },
              FailsWith("The folder \"" + (root / "gone").string()));
}

TEST(LobsterRun, AFailureShowsTheEndOfItsErrorsAndKeepsThemWhole) {
  const TemporaryFolder folder;
  const ProcessResult failed{3, "", std::string(10 << 20, 'e') + "\nERROR: no WAVECAR\n"};
  const std::string message = LobsterFailureMessage(failed, folder.path());
  EXPECT_LT(message.size(), 5000u);
  EXPECT_THAT(message, testing::HasSubstr("exit status 3"));
  EXPECT_THAT(message, testing::HasSubstr("ERROR: no WAVECAR"));
  EXPECT_EQ(ReadWholeFile(folder / "lobster.stderr").size(), (10u << 20) + 18);
}

// The stub writes its process number and then waits far longer than any test runs.
TEST(LobsterRun, BatchrunReturnsWhileLobsterStillRuns) {
  TemporaryFolder folder;
  const Path stub = folder.Write("lobster", "#!/bin/sh\necho $$ > pid.tmp\nmv pid.tmp pid\nexec sleep 30\n");
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  EXPECT_EQ(RunLobster(LobsterRunRequest(stub.string(), 1, folder.path()), LobsterRunMode::Batch), std::nullopt);

  // Waits for the stub to have started; a run that had been waited for would long have ended here.
  while (!FileExists(folder / "pid")) std::this_thread::yield();
  const pid_t id = static_cast<pid_t>(std::stol(ReadWholeFile(folder / "pid")));
  EXPECT_EQ(kill(id, 0), 0) << "LOBSTER no longer runs";
  kill(id, SIGTERM);
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

double BondLength(const molData& record, const BondRecord& bond) {
  const int frame = record.Frame();
  return (record.atoms.Find(bond.atom1)->GetPosition(frame) - record.atoms.Find(bond.atom2)->GetPosition(frame)).Length();
}

// Every row drawn as a bond has the row's distance, whether its partner lies in the cell or beyond it.
void ExpectBondsOfList(const Path& structure, const Path& icohplist) {
  molData record = LoadFile(structure, {}).at(0)->Current();
  TextFileReader reader{icohplist};
  const IcohpList list = ReadIcohpList(reader);
  ASSERT_FALSE(list.rows.empty());
  for (const IcohpRow& row : list.rows) {
    ShowIcohpBond(record, list, row);
    const std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
    ASSERT_EQ(bonds.size(), 1u) << row.number;
    EXPECT_NEAR(BondLength(record, bonds[0]), row.distance, 1e-4) << row.atomA << "-" << row.atomB;
    EXPECT_EQ(bonds[0].colour, Colour::FromBytes(255, 0, 0));
  }
}

TEST(IcohpBond, DrawsEachPairAtItsDistance) {
  ExpectBondsOfList(FixturePath("lobster/rocksalt/POSCAR"), FixturePath("lobster/rocksalt/ICOHPLIST.lobster"));
}

TEST(IcohpBond, DrawsThePairsOfTheRealSample) {
  const Path folder{"/work/shared/samples/vasp/NaCl-lobster"};
  if (!FileExists(folder / "CONTCAR")) GTEST_SKIP() << "no sample";
  ExpectBondsOfList(folder / "CONTCAR", folder / "ICOHPLIST.lobster");
}

// Lists of LOBSTER 4.1 and later give the translation of atom B itself (earlier ones that taking B back to A, as the
// rocksalt fixture does), and name orbitals after the atoms in orbital-wise rows.
TEST(IcohpBond, DrawsPairsWhoseTranslationMovesAtomBAndOrbitalRows) {
  const TemporaryFolder folder;
  const Path list = folder.Write("ICOHPLIST.lobster",
                                 "COHP#  atomMU  atomNU  distance  translation  ICOHP (at) eF  for spin 1\n"
                                 "  1        Na1      Cl5   2.82550   -1  0  0   -0.30000\n"
                                 "  1     Na1_3s   Cl5_3p   2.82550   -1  0  0   -0.20000\n"
                                 "  2        Na1      Na2   3.99586   -1 -1  0   -0.10000\n"
                                 "  3        Na1      Cl8   4.89391   -1 -1 -1   -0.06000\n"
                                 "  4     Fe1[3d_xy]  Cl8   4.89391   -1 -1 -1   -0.06000\n");
  molData record = LoadFile(FixturePath("lobster/rocksalt/POSCAR"), {}).at(0)->Current();
  TextFileReader reader{list};
  const IcohpList rows = ReadIcohpList(reader);
  for (size_t i = 0; i + 1 < rows.rows.size(); ++i) {
    ShowIcohpBond(record, rows, rows.rows[i]);
    const std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
    ASSERT_EQ(bonds.size(), 1u);
    EXPECT_NEAR(BondLength(record, bonds[0]), rows.rows[i].distance, 1e-4) << rows.rows[i].atomA;
  }
  // A suffix does not make an atom: "Fe1" is not in rock salt.
  EXPECT_THAT([&] { ShowIcohpBond(record, rows, rows.rows.back()); }, FailsWith("no atom Fe1[3d_xy]"));
}

// Whether every atom shown lies inside a square view of the record.
bool ShownWhole(const molData& record) {
  constexpr int kPixels = 800;
  const Camera camera = MakeCamera(record.view, record.view.extent, {kPixels, kPixels}, false);
  for (const AtomRecord& atom : record.atoms) {
    if (!atom.IsShown(record.Frame())) continue;
    const Pixel pixel = camera.Project(PositionInFrame(record, atom, record.Frame()));
    if (pixel.x < 0 || pixel.x > kPixels || pixel.y < 0 || pixel.y > kPixels) return false;
  }
  return true;
}

TEST(IcohpBond, TheExtendedCrystalIsShownWhole) {
  // The only translation beyond 0 .. 1 is 0 2 0: the crystal grows along b alone.
  IcohpList list{.hasTranslation = true, .greatest = {1, 2, 1}};
  list.rows.push_back({.number = 1, .atomA = "Na1", .atomB = "Cl5", .translation = {0, 2, 0}});
  struct Case {
    double zoom, expected;
  };
  for (const Case c : {Case{0.5, 0.5}, Case{1, 1}, Case{3, 1}}) {
    molData record = LoadFile(FixturePath("lobster/rocksalt/POSCAR"), {}).at(0)->Current();
    record.view.zoom = c.zoom;
    const double width = record.view.extent.Size().y;
    ShowIcohpBond(record, list, list.rows[0]);
    EXPECT_GT(record.view.extent.Size().y, 2 * width) << "the view's box follows the crystal";
    EXPECT_DOUBLE_EQ(record.view.zoom, c.expected) << c.zoom;
    EXPECT_TRUE(ShownWhole(record)) << c.zoom;
  }
}

// A translation far beyond any bond would extend the crystal over more cells than the view can show: refused by its
// size, quickly, whatever the integer, and the structure stays as it was.
TEST(IcohpBond, TranslationsBeyondWhatCanBeShownAreRefused) {
  for (const int far : {99999, 2147483647, -2147483647 - 1}) {
    SCOPED_TRACE(far);
    IcohpList list{.hasTranslation = true};
    list.rows.push_back({.number = 1, .atomA = "Na1", .atomB = "Cl5", .distance = 2.8255, .translation = {far, 0, 0}});
    list.least[0] = std::min(0, far);
    list.greatest[0] = std::max(1, far);
    molData record = LoadFile(FixturePath("lobster/rocksalt/POSCAR"), {}).at(0)->Current();
    const std::size_t atoms = record.atoms.size();
    EXPECT_THAT([&] { ShowIcohpBond(record, list, list.rows[0]); }, FailsWith("too many to be shown"));
    EXPECT_EQ(record.atoms.size(), atoms);
    EXPECT_TRUE(record.CurrentStep().bonds.empty());
  }
}

TEST(IcohpBond, AMissingAtomChangesNothing) {
  molData record = LoadFile(FixturePath("lobster/rocksalt/POSCAR"), {}).at(0)->Current();
  TextFileReader reader{FixturePath("lobster/rocksalt/ICOHPLIST.lobster")};
  const IcohpList list = ReadIcohpList(reader);
  ShowIcohpBond(record, list, list.rows[0]);
  const molData before = record;
  IcohpRow missing = list.rows[1];
  missing.atomB = "Cl9";
  EXPECT_THAT([&] { ShowIcohpBond(record, list, missing); }, FailsWith("no atom Cl9"));
  // A plain number names the atom of that number; 0 names none.
  IcohpRow numbered = list.rows[0];
  numbered.atomB = "5";
  ShowIcohpBond(record, list, numbered);
  EXPECT_NEAR(BondLength(record, record.CurrentStep().bonds.at(0)), list.rows[0].distance, 1e-4);
  numbered.atomB = "0";
  EXPECT_THAT([&] { ShowIcohpBond(record, list, numbered); }, FailsWith("no atom 0"));
  EXPECT_EQ(record.CurrentStep().bonds, before.CurrentStep().bonds);
  EXPECT_EQ(record.atoms.size(), before.atoms.size());
}

// CsCl of two atoms is drawn with caesium's images at the cell's corners, numbered 3 on. A list that names atom 3
// names no atom of the structure: the images go when the crystal is extended, and the bond would end at one gone.
TEST(IcohpBond, TheCellsImagesAreNotAtomsOfTheList) {
  const std::vector<std::string> cif{"data_CsCl", "_cell_length_a 4.1 _cell_length_b 4.1 _cell_length_c 4.1",
                                     "_cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90",
                                     "loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y",
                                     "_atom_site_fract_z Cs1 0 0 0 Cl1 0.5 0.5 0.5"};
  IcohpList list{.hasTranslation = true, .least = {-1, 0, 0}};
  for (const char* third : {"3", "Cs3"}) {
    SCOPED_TRACE(third);
    molData record = OspreyMoleculeFromText(cif, {}, Format::Cif).at(0)->Current();
    ASSERT_GT(std::ranges::count(record.atoms, true, &AtomRecord::isLatticeImage), 0);
    for (const bool asFirst : {false, true}) {
      IcohpRow row{.number = 1, .atomA = "Cs1", .atomB = third, .distance = 4.1, .translation = {-1, 0, 0}};
      if (asFirst) std::swap(row.atomA, row.atomB);
      EXPECT_THAT([&] { ShowIcohpBond(record, list, row); }, FailsWith(std::string{"no atom "} + third));
    }
    EXPECT_TRUE(record.CurrentStep().bonds.empty());
  }
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

TEST(BondRows, AddMakesRowsAndRefusesBadFields) {
  using B = LobsterBonds;
  EXPECT_THAT([] { MakeBondRow(B::CohpBetween, {"3", "0", "", ""}, false, nullptr); },
              FailsWith("Please give atomnumbers for A and B!"));
  EXPECT_THAT([] { MakeBondRow(B::CohpGenerator, {"1.5", "0", "", ""}, false, nullptr); },
              FailsWith("Please give min and max distance!"));
  // Typed text that LOBSTER would read as another number, or not at all, is refused; a decimal comma is a point.
  for (const std::array<std::string, 4>& fields :
       {std::array<std::string, 4>{"3x", "7", "", ""}, {"3", "7.5", "", ""}, {"abc", "7", "", ""}})
    EXPECT_THAT([&] { MakeBondRow(B::CohpBetween, fields, false, nullptr); },
                FailsWith("Please give atomnumbers for A and B!"));
  EXPECT_THAT([] { MakeBondRow(B::CohpGenerator, {"1.5x", "2.9", "", ""}, false, nullptr); },
              FailsWith("Please give min and max distance!"));
  EXPECT_EQ(MakeBondRow(B::CohpBetween, {" 3 ", "+7", "", ""}, false, nullptr),
            (LobsterBondRow{"cohpbetween", "atom 3", "atom 7", ""}));
  EXPECT_EQ(MakeBondRow(B::CohpGenerator, {"1,5", " 2.9", "", ""}, false, nullptr),
            (LobsterBondRow{"cohpgenerator", "from 1.5", "to 2.9", ""}));
  EXPECT_EQ(MakeBondRow(B::Default, {"3", "7", "", ""}, false, nullptr), std::nullopt);
  EXPECT_EQ(MakeBondRow(B::CohpBetween, {"3", "7", "", ""}, false, nullptr),
            (LobsterBondRow{"cohpbetween", "atom 3", "atom 7", ""}));
  EXPECT_EQ(MakeBondRow(B::CohpGenerator, {"1.5", "2.9", "Ga", ""}, true, nullptr)->options, " orbitalwise");
  EXPECT_EQ(MakeBondRow(B::CohpGenerator, {"1.5", "2.9", "Ga", "Sb"}, false, nullptr)->options, "type Ga type Sb");
  // an edited row keeps its other options whichever way the box goes
  const LobsterBondRow edited{"cohpbetween", "atom 1", "atom 2", "cell 0 0 1 orbitalwise "};
  EXPECT_EQ(MakeBondRow(B::CohpBetween, {"1", "2", "", ""}, false, &edited)->options, "cell 0 0 1");
  EXPECT_EQ(MakeBondRow(B::CohpBetween, {"1", "2", "", ""}, true, &edited)->options, "cell 0 0 1 orbitalwise");
}

TEST(IcohpBond, MiniMaximizeTogglesTheOtherAtoms) {
  molData record = LoadFile(FixturePath("lobster/rocksalt/POSCAR"), {}).at(0)->Current();
  TextFileReader reader{FixturePath("lobster/rocksalt/ICOHPLIST.lobster")};
  const IcohpList list = ReadIcohpList(reader);
  ToggleAtomsAroundBond(record);
  EXPECT_EQ(record.atoms[2].drawStyle, DrawStyle::Default);  // no bond, no change
  ShowIcohpBond(record, list, list.rows[0]);
  const BondRecord bond = record.CurrentStep().bonds.at(0);
  for (DrawStyle others : {DrawStyle::Lines, DrawStyle::BallStick, DrawStyle::Lines}) {
    ToggleAtomsAroundBond(record);
    for (const AtomRecord& atom : record.atoms)
      EXPECT_EQ(atom.drawStyle, bond.Touches(atom.id) ? DrawStyle::BallStick : others) << atom.number;
  }
}

TEST(WaveFunctions, ListedByNameAndToldApartByTheirFirstLine) {
  TemporaryFolder folder;
  folder.Write("LCAOWaveFunction_b", "1 2 3 4 5 6 7 8 9 10\n");
  folder.Write("PAWWaveFunctionPlotOf_a", "1 2 3 4 5 6 7 8 9\n");
  folder.Write("LCAOWaveFunction_a", "x\n");
  MakeFolder(folder / "PAWWaveFunctionPlotOf_c");
  const std::vector<Path> files = ListWaveFunctionFiles(folder.path());
  EXPECT_THAT(files, ElementsAre(folder / "LCAOWaveFunction_a", folder / "LCAOWaveFunction_b",
                                 folder / "PAWWaveFunctionPlotOf_a"));
  EXPECT_TRUE(IsWaveFunctionGrid(files[1]));
  EXPECT_FALSE(IsWaveFunctionGrid(files[2]));
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

const Path kSamples{"/work/shared/samples/vasp"};

// Reading a real lobsterin, changing one value and saving keeps every other setting, as pymatgen reads them.
TEST(Lobsterin, RealFilesKeepEveryOtherSetting) {
  for (const char* run : {"NaCl-lobster", "Fe-lobster"}) {
    const Path original = kSamples / run / "lobsterin";
    if (!FileExists(original)) GTEST_SKIP() << "no sample";
    LobsterSettings settings = ParseLobsterin(LinesOf(ReadWholeFile(original)));
    settings.values["COHPsteps"] = "401";
    TemporaryFolder folder;
    const Path written = folder.Write("lobsterin", WriteLobsterin(settings));
    RunPython(R"(
import sys
from pymatgen.io.lobster import Lobsterin
def settings(path):
    return {k: (v.lower() if isinstance(v, str) else v) for k, v in Lobsterin.from_file(path).items()}
before, after = settings(sys.argv[1]), settings(sys.argv[2])
assert after.pop("cohpsteps") == 401.0, after
before.pop("cohpsteps")
assert before == after, (before, after))",
              {original.string(), written.string()});
  }
}

// The charges we take from CHARGE.lobster are those that pymatgen reads.
TEST(LobsterCharges, RealFilesAgreeWithPymatgen) {
  const Path folder = kSamples / "NaCl-lobster";
  if (!FileExists(folder / "CHARGE.lobster")) GTEST_SKIP() << "no sample";
  const molData record = LoadFile(folder / "CONTCAR", {}).at(0)->Current();
  std::string ours;
  for (int i = 0; i < 8; ++i)
    ours += fmt::sprintf("%.2f %.2f\n", record.atoms[i].GetValue(AtomValue::Charge1, 0),
                         record.atoms[i].GetValue(AtomValue::Charge2, 0));
  const std::string theirs = RunPython(R"(
import sys
from pymatgen.io.lobster import Charge
c = Charge(filename=sys.argv[1])
for m, l in zip(c.Mulliken, c.Loewdin):
    print("%.2f %.2f" % (m, l)))",
                                       {(folder / "CHARGE.lobster").string()});
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace osprey
