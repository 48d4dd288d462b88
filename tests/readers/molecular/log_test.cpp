#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <sstream>
#include <tuple>

#include "base/constants.h"
#include "base/text.h"
#include "base/tokens.h"
#include "readers/molecular/molecular.h"
#include "readers/open_text.h"

namespace osprey {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

molData OpenFixture(const char* name) { return OpenText("run.out", ReadWholeFile(FixturePath("molecular") / name)); }

TEST(MolecularLog, EachProgramsCarbonMonoxideGivesStepsEnergyChargesAndItsStretch) {
  const struct {
    const char* name;
    int steps, modes;
    std::optional<double> energy;  // none where the log prints none
    double intensity;              // the stretch's IR intensity as the file prints it; 0 where it prints none
  } logs[] = {{"gaussian.out", 2, 1, -113.25, 70.1234},
              {"gamess_us.out", 2, 2, -113.25, 1.5},
              {"gamess_uk.out", 2, 6, -113.25, 0},
              {"adf.out", 2, 1, std::nullopt, 0},
              {"turbomole.out", 2, 2, -113.25, 70.12}};
  for (const auto& [name, steps, modes, energy, intensity] : logs) {
    SCOPED_TRACE(name);
    const molData record = OpenFixture(name);
    EXPECT_EQ(Symbols(record), "C O");
    ASSERT_EQ(record.NumberOfSteps(), steps);
    EXPECT_THAT(record.atoms[1].GetPosition(1), IsNear({0, 0, 1.128}, 1e-4));
    EXPECT_EQ(record.steps[1].energy1, energy);
    EXPECT_NEAR(record.atoms[1].GetCharge(1), -0.2, 1e-9);
    ASSERT_EQ(std::ssize(record.vibrations.at(0).modes), modes);
    const VibrationMode& stretch = record.vibrations[0].modes.back();
    EXPECT_EQ(stretch.frequency, 2170.5);
    EXPECT_EQ(stretch.intensity, intensity);
    EXPECT_THAT(stretch.displacements, ElementsAre(Vector3{0, 0, 0.8}, Vector3{0, 0, -0.6}));
    if (modes > 1) {
      EXPECT_EQ(record.vibrations[0].modes[0].frequency, -12.5);
    }
  }
}

// The infrared stick spectrum is drawn from modes marked as carrying the file's intensities: a run that prints none
// has no such spectrum.
TEST(MolecularLog, GamessModesWithIrIntensitiesAreMarkedSo) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const molData record = OpenText("run.out", text);
  EXPECT_TRUE(record.values.hasInfraredIntensities);
  ASSERT_EQ(record.vibrations.size(), 1);
  EXPECT_EQ(record.vibrations[0].modes[0].intensity, 0);
  EXPECT_EQ(record.vibrations[0].modes[1].intensity, 1.5);
  const molData without = OpenText("run.out", ReplaceAll(text, "    IR INTENSITY:      0.00000     1.50000\n", ""));
  EXPECT_EQ(without.vibrations.at(0).modes.size(), 2);
  EXPECT_FALSE(without.values.hasInfraredIntensities);
  // GAMESS-UK's modes come without them.
  EXPECT_FALSE(OpenFixture("gamess_uk.out").values.hasInfraredIntensities);
}

// Its two Cartesian tables are geometries displaced for the numerical frequencies, not steps.
TEST(MolecularLog, AnAdfFrequencyRunShowsItsEquilibrium) {
  const molData record = OpenFixture("adf_frequencies.out");
  EXPECT_EQ(record.NumberOfSteps(), 1);
  EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({0, 0, 0}));
  EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear({0, 0, 1.128}));
  EXPECT_EQ(record.vibrations.at(0).modes.at(0).frequency, 2170.5);
}

// The grids beside the output: its own .t41 first, then the folder's cube files; empty ones are passed over.
TEST(MolecularLog, AnAdfRunOffersTheGridsBesideIt) {
  const TemporaryFolder folder;
  const Path run = folder.Write("run.out", ReadWholeFile(FixturePath("molecular") / "adf.out"));
  folder.Write("run.out.t41", "binary");
  for (const char* name : {"c.cube", "a.cube", "b.cube"}) folder.Write(name, "grid");
  folder.Write("empty.cube", "");
  const molData record = LoadFile(run, {}).at(0)->Current();
  std::vector<GridType> types;
  for (const SurfacePage& page : record.surfacePages) types.push_back(page.source.type);
  EXPECT_THAT(types, ElementsAre(GridType::AdfT41, GridType::CpmdCube, GridType::CpmdCube, GridType::CpmdCube));
  EXPECT_EQ(record.surfacePages[1].source.file.filename(), "a.cube");
  EXPECT_THAT(record.source.infoText,
              testing::EndsWith("ADF T41-Module\nCPMD Cube-Module\nCPMD Cube-Module\nCPMD Cube-Module\n"));
}

// The formatted checkpoint of run.log in job/ is job.fchk beside that folder; the cubes are those in it, empty ones
// passed over.
TEST(MolecularLog, AGaussianRunOffersItsCheckpointAndTheCubesBesideIt) {
  const TemporaryFolder folder;
  const Path run = folder.Write("job/run.log", ReadWholeFile(FixturePath("molecular") / "gaussian.out"));
  folder.Write("job.fchk", "checkpoint");
  folder.Write("job/run.fchk", "not the companion");
  folder.Write("job/density.cube", "grid");
  folder.Write("job/empty.cube", "");
  const molData record = LoadFile(run, {}).at(0)->Current();
  std::vector<std::pair<GridType, Path>> pages;
  for (const SurfacePage& page : record.surfacePages) pages.emplace_back(page.source.type, page.source.file);
  EXPECT_THAT(pages, ElementsAre(std::pair{GridType::GaussianCheckpoint, folder / "job.fchk"},
                                 std::pair{GridType::GaussianCube, folder / "job/density.cube"}));
  EXPECT_THAT(record.source.infoText, testing::EndsWith("Gauss FCHK-Module\nGaussian Cube-Module\n"));
}

// Rows of atomic number -2 are the translation vectors of a periodic run, whatever its functional.
TEST(MolecularLog, AGaussianPeriodicRunTakesItsCellFromItsTranslationRows) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string translations =
      "  3 -2  0  3.000000  0.000000  0.000000\n  4 -2  0  1.000000  2.500000  0.000000\n"
      "  5 -2  0  0.000000  0.000000  4.000000\n";
  std::string periodic = ReplaceAll(text, "PBEPBE/STO-3G opt freq", "HSEH1PBE/STO-3G opt");
  for (const std::string oxygen :
       {"  2  8  0  1.128000  0.000000  0.000000\n", "  2  8  0  0.000000  0.000000  1.128000\n"}) {
    ASSERT_TRUE(Contains(periodic, oxygen));
    periodic = ReplaceAll(periodic, oxygen, oxygen + translations);
  }
  const molData record = OpenText("run.out", periodic);
  ASSERT_TRUE(record.Is(Kind::Crystal));
  EXPECT_EQ(record.cell->Vectors(), (Matrix3{{3, 0, 0}, {1, 2.5, 0}, {0, 0, 4}}));
  // The oxygen at 1.128 angstrom along z is a fraction 1.128 / 4 of the third vector.
  const std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_THAT(sites[1].GetPosition(0), IsNear({0, 0, 0.282}, 1e-9));
  // Gaussian 16 prints the vectors' lengths under each table, " Lengths of translation vectors:     10.000000 ...":
  // a row of them lost would leave a cell completed with a vacuum, and is refused.
  const std::string rule = " ------------------------------------------------------------\n";
  const std::string lengths = " Lengths of translation vectors:      3.000000    2.692582    4.000000\n";
  const std::string printed = ReplaceAll(periodic, translations + rule, translations + rule + lengths);
  ASSERT_NE(printed, periodic);
  EXPECT_EQ(OpenText("run.out", printed).cell->Vectors(), (Matrix3{{3, 0, 0}, {1, 2.5, 0}, {0, 0, 4}}));
  EXPECT_THAT([&] { OpenText("run.out", ReplaceAll(printed, "  5 -2  0  0.000000  0.000000  4.000000\n", "")); },
              FailsWith("run.out, line 13: The lengths of the translation vectors are not those of the 2 rows"));
}

// The total is the last of three columns; a row that lacks one must not pass another column off as the total.
// GAMESS-UK's box of the harmonic frequencies: without its title the modes would vanish unsaid.
TEST(MolecularLog, GamessUkModesThatLostTheTitleOfTheirBoxSaySo) {
  const std::string title = " **********    harmonic frequencies    **********\n";
  const std::string boxed = ReplaceAll(ReadWholeFile(FixturePath("molecular") / "gamess_uk.out"), title,
                                       title + " * (translation and rotation projected out) *\n");
  {
    const CapturedMessages none;
    EXPECT_FALSE(OpenText("run.out", boxed).vibrations.empty());
    EXPECT_THAT(none.texts, ElementsAre());
  }
  const CapturedMessages messages;
  EXPECT_TRUE(OpenText("run.out", ReplaceAll(boxed, title, "")).vibrations.empty());
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("the title of their box (\"harmonic frequencies\") is lost")));
}

TEST(MolecularLog, AGamessUkDipoleIsItsTotalColumnOrNothing) {
  const std::string whole = ReadWholeFile(FixturePath("molecular") / "gamess_uk.out");
  EXPECT_NEAR(OpenText("run.out", whole).dipole.value().z, 0.048 * kDebyePerAtomicUnit, 1e-9);
  const std::string row = " z      17.0528880     -17.0048880       0.0480000\n";
  const std::size_t at = whole.find(row);
  ASSERT_NE(at, std::string::npos);
  std::string shortRow = whole;
  shortRow.replace(at, row.size(), " z      17.0528880     -17.0048880\n");
  const CapturedMessages messages;
  const molData record = OpenText("run.out", shortRow);
  EXPECT_FALSE(record.dipole.has_value());
  EXPECT_EQ(record.vibrations.size(), 1U);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("the dipole")));
}

TEST(MolecularLog, OrbitalsKeepTheirCoefficientsAtomsAndCodes) {
  for (const auto& [name, code] : {std::pair{"gaussian.out", 23}, {"gamess_us.out", 13}, {"gamess_uk.out", 13}}) {
    SCOPED_TRACE(name);
    const molData record = OpenFixture(name);
    const std::vector<MolecularOrbital>& orbitals = record.orbitalSets.at(0).orbitals;
    EXPECT_EQ(orbitals.at(1).energy, 0.125);
    EXPECT_EQ(orbitals[1].terms.at(1), (OrbitalTerm{0, code, -10.5}));
    EXPECT_EQ(orbitals[1].terms.at(2).atomIndex, 1);
    EXPECT_EQ(orbitals[1].terms[2].coefficient, 0.75);
    EXPECT_NEAR(record.dipole.value().z, 0.122, 1e-3);
  }
  for (const auto& [label, code] :
       {std::pair{"1S", 10}, {"2PX", 21}, {"3Dz2", 35}, {"3DZ2", 0}, {"3XY", 0}, {"3ZZ", 35}, {"7S", 0}, {"", 0}}) {
    EXPECT_EQ(OrbitalCodeFromLabel(label), code) << label;
  }
}

// The line of occupied orbitals above the symmetries of the initial guess says nothing of their count.
TEST(MolecularLog, GamessOrbitalsAreCountedWithTheLineOfOccupiedOnesLostOrGivenTwice) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const std::string occupied = "     1 ORBITALS ARE OCCUPIED (    0 CORE ORBITALS).\n";
  ASSERT_NE(text.find(occupied), std::string::npos);
  const std::vector<OrbitalSet> clean = OpenText("run.out", text).orbitalSets;
  ASSERT_EQ(clean.size(), 1);
  for (const std::string& damaged : {std::string{}, occupied + occupied}) {
    EXPECT_EQ(OpenText("run.out", ReplaceAll(text, occupied, damaged)).orbitalSets, clean);
  }
}

// GAMESS of 1999 and the semi-empirical runs of later versions count the functions under another heading.
TEST(MolecularLog, GamessOrbitalsAreCountedUnderTheOlderHeadingOfTheBasis) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const std::string current = " NUMBER OF CARTESIAN GAUSSIAN BASIS FUNCTIONS =    3\n";
  ASSERT_NE(text.find(current), std::string::npos);
  const molData clean = OpenText("run.out", text);
  ASSERT_EQ(clean.orbitalSets.size(), 1);
  const molData older = OpenText("run.out", ReplaceAll(text, current, " TOTAL NUMBER OF BASIS FUNCTIONS     =    3\n"));
  EXPECT_EQ(older.orbitalSets, clean.orbitalSets);
  EXPECT_EQ(older.source.infoText, clean.source.infoText);
}

// A job of 1,045 basis functions (in the layouts of GAMESS-US 2018 and GAMESS-UK 7.0, whose columns hold such
// numbers whole): its orbitals are read, not dropped unsaid. A count beyond any job is said.
TEST(MolecularLog, GamessOrbitalsOfAThousandFunctionsAndMoreAreRead) {
  constexpr int kFunctions = 1045;
  const std::string us = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  std::string symmetries, usRows;
  for (int i = 1; i <= kFunctions; ++i) {
    symmetries += Sprintf("%6d=AG  %s", i, i % 7 == 0 || i == kFunctions ? "\n" : "");
    usRows += Sprintf("%5d  C  1  S   %9.6f  %9.6f\n", i, i == 1 ? 1.0 : 0.0, i == kFunctions ? 1.0 : 0.0);
  }
  const std::string usOld = "    1=A        2=A\n", usOldRows =
      "    1  C  1  S    0.990000   0.250000\n    2  C  1  Z    0.100000 -10.500000\n    3  O  2XXXX   0.010000   0.750000\n";
  ASSERT_TRUE(Contains(us, usOld) && Contains(us, usOldRows));
  const std::string usBig = ReplaceAll(ReplaceAll(ReplaceAll(us, usOld, symmetries), usOldRows, usRows),
                                       "BASIS FUNCTIONS =    3", Sprintf("BASIS FUNCTIONS = %d", kFunctions));
  {
    const CapturedMessages messages;
    const molData record = OpenText("run.out", usBig);
    ASSERT_EQ(record.orbitalSets.size(), 1u);
    ASSERT_EQ(record.orbitalSets[0].orbitals.size(), 2u);
    EXPECT_EQ(record.orbitalSets[0].orbitals[1].terms.size(), kFunctions);
    EXPECT_EQ(record.orbitalSets[0].orbitals[1].terms.back().coefficient, 1.0);
    EXPECT_THAT(record.source.infoText, HasSubstr("with 2 out of 1045 Orbitals found"));
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  {
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(usBig, "  1045=AG", "100001=AG"));
    EXPECT_TRUE(record.orbitalSets.empty());
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The orbitals are left out: the run counts 100001, more than "
                                                      "100000.")));
  }
  // GAMESS-UK counts them by its table of energies, and keeps those up to the lowest virtual ones.
  const std::string uk = ReadWholeFile(FixturePath("molecular") / "gamess_uk.out");
  const std::string ukEnergies =
      "     1     1   -20.50000000       -557.8331        2.0000\n"
      "     2     1     0.12500000          3.4014        0.0000\n"
      "     3     1     0.90000000         24.4902        0.0000\n";
  const std::string ukBlock =
      "                -20.5000   0.1250   0.9000\n\n                    1        2        3\n\n"
      "   1  1 c  s      0.9900   0.2500   0.1000\n   2  1 c  z      0.1000 -10.5000   0.1000\n"
      "   3  2 o  s      0.0100   0.7500   0.1000\n";
  ASSERT_TRUE(Contains(uk, ukEnergies) && Contains(uk, ukBlock));
  std::string energies = "     1     1   -20.50000000       -557.8331        2.0000\n";
  std::string block = "                -20.5000   0.1250\n\n                    1        2\n\n";
  for (int i = 2; i <= kFunctions; ++i) energies += Sprintf("%6d     1 %14.8f %15.4f        0.0000\n", i, 0.1 * i, 2.7 * i);
  for (int i = 1; i <= kFunctions; ++i)
    block += Sprintf("%5d  1 c  s   %9.4f%9.4f\n", i, i == 1 ? 0.99 : 0.0, i == kFunctions ? 0.5 : 0.0);
  const std::string ukBig = ReplaceAll(ReplaceAll(uk, ukEnergies, energies), ukBlock, block);
  const CapturedMessages messages;
  const molData record = OpenText("run.out", ukBig);
  ASSERT_EQ(record.orbitalSets.size(), 1u);
  ASSERT_EQ(record.orbitalSets[0].orbitals.size(), 2u);
  EXPECT_EQ(record.orbitalSets[0].orbitals[1].terms.size(), kFunctions);
  EXPECT_EQ(record.orbitalSets[0].orbitals[1].terms.back().coefficient, 0.5);
  EXPECT_THAT(record.source.infoText, HasSubstr("2 Orbitals found out of 1045"));
  EXPECT_THAT(messages.texts, ElementsAre());
}

// The log gives no HOMO but the counts of occupied orbitals: for a cation they are no guess from the energies.
TEST(MolecularLog, GamessHomosAreTheCountsOfOccupiedOrbitalsOfEachSet) {
  const molData open = OpenFixture("gamess_us_uhf.out");
  ASSERT_EQ(open.orbitalSets.size(), 2);
  EXPECT_EQ(open.orbitalSets[0].orbitals.at(2).energy, -0.2);
  EXPECT_EQ(open.orbitalSets[1].orbitals.at(2).energy, -0.3);
  EXPECT_EQ(open.orbitalSets[0].homo, 2);
  EXPECT_EQ(open.orbitalSets[0].lumo, 3);
  EXPECT_EQ(open.orbitalSets[1].homo, 1);
  EXPECT_EQ(open.orbitalSets[1].lumo, 2);
  // The beta set's heading given twice leaves its count; lost, the beta orbitals would take the alpha set's.
  const std::string uhf = ReadWholeFile(FixturePath("molecular") / "gamess_us_uhf.out");
  const std::string beta = " ----- BETA SET ----- \n\n          ------------\n          EIGENVECTORS\n";
  ASSERT_NE(uhf.find(beta), std::string::npos);
  for (const auto& [damaged, sets] : {std::pair{beta + "          EIGENVECTORS\n", 2}, {beta.substr(23), 1}}) {
    SCOPED_TRACE(damaged);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(uhf, beta, damaged));
    ASSERT_EQ(record.orbitalSets.size(), sets);
    EXPECT_EQ(record.orbitalSets.back().homo, sets == 2 ? 1 : 2);
    if (sets == 2) {
      EXPECT_THAT(messages.texts, ElementsAre());
    } else {
      EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("A table of orbitals is left out"),
                                                    HasSubstr("have lost their heading (\"----- BETA SET -----\")"))));
    }
  }

  // A closed shell prints both counts alike; a log without them leaves the HOMO to be guessed.
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const std::string counts =
      " NUMBER OF OCCUPIED ORBITALS (ALPHA)          =    1\n"
      " NUMBER OF OCCUPIED ORBITALS (BETA )          =    1\n";
  const std::string atoms = " TOTAL NUMBER OF ATOMS";
  const molData closed = OpenText("run.out", ReplaceAll(text, atoms, counts + atoms));
  EXPECT_EQ(closed.orbitalSets.at(0).homo, 1);
  EXPECT_EQ(closed.orbitalSets[0].lumo, 2);
  EXPECT_EQ(OpenText("run.out", text).orbitalSets.at(0).homo, std::nullopt);
  // The log prints both counts: one alone has lost the other's line, and the HOMO it would give is said to be a guess.
  for (const std::string_view lost : {" NUMBER OF OCCUPIED ORBITALS (ALPHA)          =    1\n",
                                      " NUMBER OF OCCUPIED ORBITALS (BETA )          =    1\n"}) {
    const CapturedMessages said;
    const molData record = OpenText("run.out", ReplaceAll(text, atoms, ReplaceAll(counts, lost, "") + atoms));
    EXPECT_THAT(said.texts, testing::Contains(HasSubstr("gives the number of occupied orbitals of the"))) << lost;
    EXPECT_THAT(record.source.infoText, HasSubstr("gives the number of occupied orbitals of the")) << lost;
  }
  // Under core potentials the counts kept follow those with the core electrons; one lost would leave the HOMO too
  // high.
  const std::string ecp = ReplaceAll(counts, "=    1", "=    2") +
                          "\n     THE ECP RUN REMOVES    2 CORE ELECTRONS, AND THE SAME NUMBER OF PROTONS.\n" +
                          " NUMBER OF OCCUPIED ORBITALS (ALPHA) KEPT IS    =    1\n"
                          " NUMBER OF OCCUPIED ORBITALS (BETA ) KEPT IS    =    1\n";
  for (const auto& [lost, homo] : {std::pair{"", std::optional{1}},
                                   {" NUMBER OF OCCUPIED ORBITALS (ALPHA) KEPT IS    =    1\n", std::nullopt},
                                   {" NUMBER OF OCCUPIED ORBITALS (BETA ) KEPT IS    =    1\n", std::optional{1}}}) {
    SCOPED_TRACE(lost);
    const CapturedMessages said;
    const std::string damaged = std::string{lost}.empty() ? ecp : ReplaceAll(ecp, lost, "");
    const molData record = OpenText("run.out", ReplaceAll(text, atoms, damaged + atoms));
    EXPECT_EQ(record.orbitalSets.at(0).homo, homo);
    if (std::string{lost}.empty()) {
      EXPECT_THAT(said.texts, ElementsAre());
    } else {
      EXPECT_THAT(said.texts, ElementsAre(HasSubstr("line 9: The count of occupied")));
    }
  }
  // A count beyond the orbitals listed is none of them.
  const std::string tooMany = ReplaceAll(counts, "=    1", "=    9");
  EXPECT_EQ(OpenText("run.out", ReplaceAll(text, atoms, tooMany + atoms)).orbitalSets.at(0).homo, std::nullopt);
}

TEST(MolecularLog, GaussianIsNoCrystalForItsFunctionalAndReadsMp2AndExcitedStates) {
  const molData record = OpenFixture("gaussian.out");
  EXPECT_FALSE(record.cell);
  EXPECT_EQ(record.steps[1].energy2, -113.5);
  // Its modes give their IR intensities, which a frequency run whose heading names none does not.
  EXPECT_TRUE(record.values.hasInfraredIntensities);
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string rowsLost = ReplaceAll(ReplaceAll(text, "    IR Intensities ---    70.1234\n", ""),
                                          " IR Inten    --     70.1234\n", "");
  const molData without = OpenText("run.out", ReplaceAll(rowsLost, " IR intensities (KM/Mole),", ""));
  EXPECT_EQ(without.vibrations.at(0).modes.at(0).intensity, 0);
  EXPECT_FALSE(without.values.hasInfraredIntensities);
  EXPECT_EQ(record.orbitalSets.at(0).homo, 1);
  EXPECT_EQ(record.orbitalSets[0].firstNumber, 1);
  EXPECT_THAT(record.excitedStates, ElementsAre(ExcitedState{"SingletPI", 8.5, "eV", 145.86, "nm", 0.0812}));
  // The job's count of atoms, which each table is held to.
  const std::string counted =
      ReplaceAll(ReplaceAll(text, "opt freq\n", "opt freq\n NAtoms=      2 NQM=        2 NQMF=       0\n"),
                 "     3 basis functions,", " NAtoms=    2 NActive=    2 NUniq=    2\n     3 basis functions,");
  EXPECT_EQ(OpenText("run.out", counted).NumberOfSteps(), record.NumberOfSteps());
  // The route's count of excited states holds the listing to it: a last state lost leaves no other trace.
  for (const auto& [route, states] :
       {std::pair{"opt td(nstates=1) freq", 1}, {"opt TD(NStates=2) freq", 0}, {"opt td(50-50,nstates=1) freq", 0}}) {
    const CapturedMessages said;
    EXPECT_EQ(std::ssize(OpenText("run.out", ReplaceAll(text, "opt freq", route)).excitedStates), states) << route;
    EXPECT_EQ(said.texts.size(), states == 0 ? 1 : 0) << route;
  }
  // A count beyond any job is refused by its line, before it is doubled for singlets and triplets; so is one that is
  // no count, beyond an int or below 1, which would otherwise hold the listing to nothing.
  for (const auto& [route, said] :
       {std::pair{"opt td(50-50,nstates=2147483647) freq", "more than 1000000"},
        {"opt td(nstates=1073741824) freq", "more than 1000000"},
        {"opt td(nstates=2147483648) freq", "line 2: The route asks for \"2147483648\" excited states"},
        {"opt td(nstates=99999999999999999999) freq", "asks for \"99999999999999999999\" excited states"},
        {"opt td(nstates=0) freq", "asks for \"0\" excited states, where a count from 1 belongs"},
        {"opt td(nstates=-3) freq", "asks for \"-3\" excited states"},
        {"opt td(nstates=x) freq", "asks for \"X\" excited states"}}) {
    EXPECT_THAT([&] { OpenText("run.out", ReplaceAll(text, "opt freq", route)); }, FailsWith(said)) << route;
  }
  // Each job of a file has its own route.
  {
    const CapturedMessages said;
    const std::string jobs = ReplaceAll(text, "opt freq", "opt TD(NStates=2) freq") +
                             " Link1:  Proceeding to internal job step number  2.\n" +
                             ReplaceAll(text, "opt freq", "opt td(nstates=1) freq");
    EXPECT_EQ(OpenText("run.out", jobs).excitedStates.size(), 1u);
    EXPECT_THAT(said.texts, ElementsAre());
  }
  // A job's first table repeats no table of the job before, even one that ended its optimisation: without its SCF
  // energy it has none, and says so.
  {
    const CapturedMessages said;
    const std::string completed = " Optimization completed.\n";
    const std::string jobs =
        text.substr(0, text.find(completed) + completed.size()) + " Normal termination of Gaussian 09.\n" +
        " Link1:  Proceeding to internal job step number  2.\n" +
        ReplaceAll(text, " SCF Done:  E(RPBE-PBE) =  -113.250000     A.U. after    7 cycles\n", "");
    const molData record = OpenText("run.out", jobs);
    ASSERT_EQ(record.NumberOfSteps(), 3);
    EXPECT_EQ(record.steps[0].energy1, -113.25);
    EXPECT_FALSE(record.steps[1].energy1);
    EXPECT_THAT(said.texts, testing::Contains(HasSubstr("Steps 2, 3 of 3 give no energy")));
  }
  // A scan goes on from the table after a completed optimisation, which is then its next point's and no repeat: without
  // its own SCF energy it has none.
  {
    const std::string orbitals = "     Molecular Orbital Coefficients:";
    const std::string step = " Step number   1 out of a maximum of   20 on scan point     2 out of     3\n";
    const std::string scf = " SCF Done:  E(RPBE-PBE) =  -113.300000     A.U. after    7 cycles\n";
    const CapturedMessages sound;
    EXPECT_EQ(OpenText("run.out", ReplaceAll(text, orbitals, scf + step + orbitals)).steps[1].energy1, -113.3);
    EXPECT_THAT(sound.texts, ElementsAre());
    const CapturedMessages said;
    EXPECT_FALSE(OpenText("run.out", ReplaceAll(text, orbitals, step + orbitals)).steps[1].energy1);
    EXPECT_THAT(said.texts, ElementsAre(HasSubstr("Step 2 of 2 gives no energy")));
  }
  // The heading of the MP2 correction without its "E2 = ... EUMP2 = ..." line: the step has no MP2 energy, and says so.
  {
    const std::string headed =
        ReplaceAll(text, " E2 =", " Spin components of T(2) and E(2):\n ANorm=    0.1007309534D+01\n E2 =");
    const CapturedMessages sound;
    EXPECT_EQ(OpenText("run.out", headed).steps[1].energy2, -113.5);
    EXPECT_THAT(sound.texts, ElementsAre());
    const CapturedMessages said;
    const molData lostMp2 =
        OpenText("run.out", ReplaceAll(headed, " E2 =    -0.2500000000D+00 EUMP2 =    -0.11350000000000D+03\n", ""));
    EXPECT_FALSE(lostMp2.values.hasEnergy2);
    EXPECT_THAT(said.texts, ElementsAre("run.out, line 21: The results of the MP2 correction give no \"EUMP2\"; its "
                                        "step has no MP2 energy."));
  }
  // The parts of the SCF energy follow its line, where they are printed: alone, they tell of it lost.
  {
    const std::string scf = " SCF Done:  E(RPBE-PBE) =  -113.250000     A.U. after    7 cycles\n";
    const std::string parts = scf + " KE= 1.1D+02 PE=-3.1D+02 EE= 7.1D+01\n";
    const std::string withParts =
        ReplaceAll(ReplaceAll(text, " E2 =    -0.2500000000D+00 EUMP2 =    -0.11350000000000D+03\n", ""), scf, parts);
    const CapturedMessages sound;
    EXPECT_EQ(OpenText("run.out", withParts).steps[0].energy1, -113.25);
    EXPECT_THAT(sound.texts, ElementsAre());
    const CapturedMessages said;
    OpenText("run.out", ReplaceAll(withParts, scf, ""));
    EXPECT_THAT(said.texts,
                testing::Contains(HasSubstr("run.out, line 20: The parts of an SCF energy (\"KE= ... PE=\") "
                                            "follow no \"SCF Done\" line")));
  }
  // The SCF energy's line lost: the MP2 energy is still shown, and the lost one named.
  const CapturedMessages messages;
  const molData lost =
      OpenText("run.out", ReplaceAll(text, " SCF Done:  E(RPBE-PBE) =  -113.250000     A.U. after    7 cycles\n", ""));
  EXPECT_EQ(lost.steps[1].energy2, -113.5);

  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("run.out, line 20: The MP2 energy follows no \"SCF Done\" line"),
                                          HasSubstr("holds the results of an SCF but not its energy")));
}

// An optimisation from a Z-matrix prints that table for its first geometry and input tables for the others: each
// geometry is a step, in its standard orientation, with the energy computed for it. A geometry whose table lost its
// heading is left out with its energy, which the step before must not take.
TEST(MolecularLog, GaussianOptimisationGivesEachGeometryItsOwnEnergy) {
  const std::string zMatrix = ReadWholeFile(FixturePath("molecular") / "gaussian_zmatrix_opt.out");
  const std::string input = ReplaceAll(zMatrix, "Z-Matrix orientation:", "Input orientation:");
  for (const auto& [first, text] : {std::pair{"Z-matrix", zMatrix}, {"input", input}}) {
    SCOPED_TRACE(first);
    {
      const CapturedMessages messages;
      const molData record = OpenText("run.out", text);
      // The last geometry is printed again after the optimisation has ended, and keeps its energy.
      ASSERT_EQ(record.NumberOfSteps(), 4);
      std::vector<std::optional<double>> energies;
      for (const StepData& step : record.steps) energies.push_back(step.energy1);
      EXPECT_THAT(energies, ElementsAre(-75.85, -75.86, -75.865, -75.865));
      EXPECT_THAT(record.atoms[1].GetPosition(1), IsNear({0, 0, 1.08}));
      EXPECT_THAT(messages.texts, ElementsAre());
    }
    // The second geometry's heading lost.
    const std::size_t heading = text.find(" Input orientation:", text.find("Step number   1"));
    ASSERT_NE(heading, std::string::npos);
    std::string lost = text;
    lost.erase(heading, lost.find('\n', heading) + 1 - heading);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", lost);
    ASSERT_EQ(record.NumberOfSteps(), 3);
    EXPECT_EQ(record.steps[0].energy1, -75.85);
    EXPECT_EQ(record.steps[1].energy1, -75.865);
    EXPECT_THAT(record.atoms[1].GetPosition(1), IsNear({0, 0, 1.09}));
    EXPECT_THAT(messages.texts,
                ElementsAre(HasSubstr("run.out, line 30: A table of coordinates has lost its heading"),
                            HasSubstr("line 47: An energy follows a table of coordinates that was left out, and is "
                                      "left out with it.")));
  }
  // Every input table lost its heading: each is said to be left out, once for the file, and the standard tables make
  // the steps, with their energies.
  const CapturedMessages messages;
  const molData record = OpenText("run.out", ReplaceAll(input, " Input orientation:", ""));
  ASSERT_EQ(record.NumberOfSteps(), 4);
  EXPECT_EQ(record.steps[1].energy1, -75.86);
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("A table of coordinates has lost its heading")));
}

// The correlated totals above MP2 each follow their own correction, MP2's first: the step holds the last, under
// its name. Jobs of several levels, as a compound method runs, show each step's MP2 energy and say so.
TEST(MolecularLog, GaussianHoldsTheHighestCorrelatedTotalOfEachStep) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string mp2 = " E2 =    -0.2500000000D+00 EUMP2 =    -0.11350000000000D+03\n";
  const std::string mp4 =
      " MP4(R+Q)=  0.15009599D-01\n"
      " E3=        0.51752640D-01        EUMP3=      -0.11360000000D+03\n"
      " E4(DQ)=   -0.24141833D-01        UMP4(DQ)=   -0.11370000000D+03\n"
      " E4(SDQ)=  -0.46277656D-01        UMP4(SDQ)=  -0.11371000000D+03\n";
  const std::string ccsdt =
      " DE(Corr)= -0.70712464     E(CORR)=     -113.81031934     Delta=-1.64D-08\n"
      " T5(CCSD)= -0.1234D-01\n CCSD(T)= -0.11390000000D+03\n";
  const struct {
    std::string lines;
    double energy;
    const char* name;
  } levels[] = {
      {"", -113.5, "MP2 Energy"},
      {" E3=       -0.10518801D-01     EUMP3=      -0.11360000000D+03\n", -113.6, "MP3 Energy"},
      {mp4, -113.71, "MP4(SDQ) Energy"},
      {mp4 + " E4(SDTQ)= -0.32671209D-02        UMP4(SDTQ)= -0.11372000000D+03\n", -113.72, "MP4(SDTQ) Energy"},
      {mp4 + " DEMP5 =  -0.11048812312D-02 MP5 =  -0.11380000000D+03\n", -113.8, "MP5 Energy"},
      {mp4 + ccsdt, -113.9, "CCSD(T) Energy"},
  };
  for (const auto& [lines, energy, name] : levels) {
    SCOPED_TRACE(name);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(text, mp2, mp2 + lines));
    EXPECT_EQ(record.steps.at(0).energy2, energy);
    EXPECT_EQ(record.steps.at(1).energy2, energy);
    EXPECT_EQ(record.values.energy2Name, name);
    EXPECT_THAT(record.source.infoText, HasSubstr(name));
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  // The route names the level whose total each step ends with, or a coupled-cluster or quadratic CI method, which
  // prints the Moller-Plesset totals up to its first iteration's level: the line of that total lost, the step shows a
  // lower level's, and says so.
  const std::string sdtq = " E4(SDTQ)= -0.32671209D-02        UMP4(SDTQ)= -0.11372000000D+03\n";
  const std::string mp5 = " DEMP5 =  -0.11048812312D-02 MP5 =  -0.11380000000D+03\n";
  const std::string sdq = " E4(SDQ)=  -0.46277656D-01        UMP4(SDQ)=  -0.11371000000D+03\n";
  const std::string dq = " E4(DQ)=   -0.24141833D-01        UMP4(DQ)=   -0.11370000000D+03\n";
  for (const auto& [route, method, lines, lost, level, shown] :
       {std::tuple{"MP3/STO-3G", "MP3", levels[1].lines, levels[1].lines, "MP3", "MP2 Energy"},
        {"UMP4/STO-3G", "MP4(SDTQ)", mp4 + sdtq, sdtq, "MP4(SDTQ)", "MP4(SDQ) Energy"},
        {"MP5/STO-3G", "MP5", mp4 + sdtq + mp5, mp5, "MP5", "MP4(SDTQ) Energy"},
        {"MP4(SDQ,FC)/STO-3G", "MP4(SDQ)", mp4, sdq, "MP4(SDQ)", "MP4(DQ) Energy"},
        {"CCSD/STO-3G", "CCSD", mp4, sdq, "MP4(SDQ)", "MP4(DQ) Energy"},
        {"EOMCCSD=(nstates=1, root=1) STO-3G", "EOMCCSD", mp4, sdq, "MP4(SDQ)", "MP4(DQ) Energy"},
        {"QCISD(T)/STO-3G", "QCISD", mp4 + sdtq, sdq + sdtq, "MP4(SDQ)", "MP4(DQ) Energy"},
        {"CCD/STO-3G", "CCD", ReplaceAll(mp4, sdq, ""), dq, "MP4(DQ)", "MP3 Energy"}}) {
    SCOPED_TRACE(route);
    const std::string named = ReplaceAll(ReplaceAll(text, "PBEPBE/STO-3G", route), mp2, mp2 + lines);
    {
      const CapturedMessages none;
      OpenText("run.out", named);
      EXPECT_THAT(none.texts, ElementsAre());
    }
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(named, lost, ""));
    EXPECT_EQ(record.values.energy2Name, shown);
    EXPECT_THAT(messages.texts,
                ElementsAre(AllOf(HasSubstr(std::string{"run.out, line 2: The route names "} + method + ","),
                                  HasSubstr(Sprintf("step 1 gives no %s total; it shows its %s.", level, shown)))));
  }
  // A CCSD(T) job shows its own total above the Moller-Plesset ones.
  {
    const CapturedMessages none;
    const std::string named = ReplaceAll(ReplaceAll(text, "PBEPBE/STO-3G", "CCSD(T,FC)/STO-3G"), mp2, mp2 + mp4 + ccsdt);
    EXPECT_EQ(OpenText("run.out", named).values.energy2Name, "CCSD(T) Energy");
    EXPECT_EQ(OpenText("run.out", ReplaceAll(named, sdq, "")).values.energy2Name, "CCSD(T) Energy");
    EXPECT_THAT(none.texts, ElementsAre());
  }
  // A line of another total is not read; one cut before its total would lose that level unsaid.
  EXPECT_EQ(
      OpenText("run.out", ReplaceAll(text, mp2, mp2 + " E3=  -0.10D-01  ROMP3=  -0.11360D+03\n")).steps[0].energy2,
      -113.5);
  for (const auto& [cut, said] : {std::pair{" E3=       -0.10518801D-01\n", "The MP3 line does not give its total"},
                                  {" E4(SDQ)=  -0.46277656D-01\n", "The MP4(SDQ) line does not give its total"}}) {
    EXPECT_THAT([&] { OpenText("run.out", ReplaceAll(text, mp2, mp2 + cut)); },
                testing::ThrowsMessage<Error>(AllOf(HasSubstr("run.out, line 22: "), HasSubstr(said))));
  }
  const CapturedMessages messages;
  const molData jobs = OpenText("run.out", text + " Link1:  Proceeding to internal job step number  2.\n" +
                                               ReplaceAll(text, mp2, mp2 + mp4 + ccsdt));
  ASSERT_EQ(jobs.NumberOfSteps(), 4);
  for (const StepData& step : jobs.steps) EXPECT_EQ(step.energy2, -113.5);
  EXPECT_EQ(jobs.values.energy2Name, "MP2 Energy");
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("of several levels (MP2 Energy, CCSD(T) Energy); each step shows "
                                                    "its MP2 energy")));
}

// A line cut short may have lost the end of the group's name with the count of its operations. Version 03 prints
// some groups without the count.
TEST(MolecularLog, GaussianPointGroupIsWholeOrLeftOutWithAMessage) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  for (const auto& [line, group, message] :
       {std::tuple{" Framework group  C2V[C2(O),SGV(H2)]\n Full point group      C2V     NOp   4", "C2V", ""},
        {" Full point group                 TD\n Largest Abelian subgroup         D2      NOp   4", "TD", ""},
        // A later geometry of a job given the group found before, as version 16 prints it.
        {" Framework group  C3V[C3(S),3SGV(O)]\n Deg. of freedom     2\n Prev. full point group           C3V     NOp   6\n"
         " Prev. largest Abelian subgroup   CS      NOp   2",
         "C3V", ""},
        {" Prev. full point group      C3V     NO", "", "line 11: The point group is cut"},
        {" Full point group      C2V     NO", "", "line 11: The point group is cut"},
        {" Full point group      ", "", "line 11: The point group is cut"},
        {" Framework group  C2V[C2(O),SGV(H2)]", "", "line 12: The point group does not follow the framework"}}) {
    const CapturedMessages messages;
    const molData record = OpenText(
        "run.out", ReplaceAll(text, "     Standard orientation:", line + std::string{"\n     Standard orientation:"}));
    EXPECT_EQ(record.pointGroupName, group);
    EXPECT_EQ(messages.texts.size(), *message ? 1 : 0) << line;
    if (*message) {
      EXPECT_THAT(messages.texts[0], HasSubstr(message));
    }
  }
  // The last framework group of a job whose table came before it, as where symmetry is turned off: its point group
  // lost, no later table tells.
  const CapturedMessages messages;
  const molData record = OpenText("run.out", ReplaceAll(text, " Normal termination", " Framework group  C1[X(CO)]\n"
                                                                                      " Normal termination"));
  EXPECT_EQ(record.pointGroupName, "");
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The point group does not follow the framework group")));
}

// Lines that every version prints with a value, whose loss would leave the step another value unsaid: the SCF's
// convergence under "SCF Done", the sum under the Mulliken charges (also as version 09 words it), and the CCSD(T)
// total under the triples' corrections.
TEST(MolecularLog, GaussianValuesThatLostTheirLineAreSaid) {
  const std::string fixture = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string scf = " SCF Done:  E(RPBE-PBE) =  -113.250000     A.U. after    7 cycles\n";
  const std::string convergence = "             NFock=  7  Conv=0.24D-08     -V/T= 2.0092\n";
  const std::string triples = " T5(CCSD)=  0.60431348D-02\n";
  const std::string ccsdt = " CCSD(T)= -0.11345000000D+03\n";
  const std::string charges = " Mulliken atomic charges:\n               1\n     1  C    0.200000\n     2  O   -0.200000\n";
  const std::string sum = " Sum of Mulliken atomic charges =   0.00000\n";
  std::string text = ReplaceAll(fixture, scf, scf + convergence);
  text = ReplaceAll(text, " E2 =    -0.2500000000D+00 EUMP2 =    -0.11350000000000D+03\n",
                    " E2 =    -0.2500000000D+00 EUMP2 =    -0.11350000000000D+03\n" + triples + ccsdt);
  text = ReplaceAll(text, " Mulliken charges:\n               1\n     1  C    0.200000\n     2  O   -0.200000\n",
                    charges + sum);
  {
    const CapturedMessages none;
    const molData record = OpenText("run.out", text);
    EXPECT_EQ(record.values.energy2Name, "CCSD(T) Energy");
    EXPECT_EQ(record.atoms[0].GetCharge(record.Frame()), 0.2);
    EXPECT_THAT(none.texts, testing::IsEmpty());
  }
  const std::pair<std::string, std::string> cases[] = {
      {scf, "The convergence of an SCF (\"-V/T\") follows no \"SCF Done\" line"},
      {ccsdt, "The triples' corrections give no \"CCSD(T)\" total"},
      {" Mulliken atomic charges:\n", "Mulliken charges have lost their heading"}};
  for (const auto& [lost, note] : cases) {
    const CapturedMessages messages;
    OpenText("run.out", ReplaceAll(text, lost, ""));
    EXPECT_THAT(messages.texts, testing::Contains(HasSubstr(note))) << lost;
  }
}

// Layouts that real runs write, which a damaged file could be taken for.
TEST(MolecularLog, SoundLayoutsOpenWithoutAWord) {
  const auto fixture = [](const char* name) { return ReadWholeFile(FixturePath("molecular") / name); };
  const CapturedMessages messages;

  // An optimisation prints its converged geometry again under the last cycle's number: a step of its own.
  const std::string cycle2 =
      " Coordinates in Geometry Cycle 2\n   Atom  X  Y  Z  (Angstrom)\n   1.C   0.000000  0.000000  0.000000\n"
      "   2.O   0.000000  0.000000  1.128000\n >>>> CORORT\n";
  const std::string end = " <Oct29-2007> <16:01:22>  NORMAL TERMINATION\n <Oct29-2007> <16:01:22>  END\n";
  const std::string whole = fixture("adf.out");
  ASSERT_TRUE(whole.ends_with(cycle2 + end));
  const std::string adf = whole.substr(0, whole.size() - end.size());
  const molData converged = OpenText("run.out", adf + " GEOMETRY CONVERGED\n" + cycle2 + end);
  EXPECT_EQ(converged.NumberOfSteps(), 3);
  EXPECT_THAT(converged.atoms[1].GetPosition(2), IsNear({0, 0, 1.128}));
  EXPECT_THAT([&] { OpenText("run.out", adf + cycle2 + cycle2 + end); },
              FailsWith("line 44: Geometry cycle 2 comes where cycle 3 belongs"));

  // An embedded cluster: atoms without basis functions are in the coordinates, not in the basis set's table.
  const molData embedded =
      OpenText("run.out",
               " ricc2 : TURBOMOLE V7.5\n      atomic coordinates            atom    charge  isotop\n"
               "  0.00000000  0.00000000  0.00000000    mg    12.000     0\n"
               "  0.00000000  0.00000000  3.97000000    o      8.000     0\n"
               "  3.97000000  0.00000000  0.00000000    mg    12.000     0\n"
               " -3.97000000  0.00000000  0.00000000    mg    12.000     0\n\n"
               "   type   atoms  prim   cont   basis\n"
               "   ---------------------------------------------------------------------------\n"
               "    mg       1     42     14   def2-TZVP   [5s4p2d|14s10p2d]\n"
               "    o        1     35     17   def2-TZVP   [5s3p1d|11s6p1d]\n"
               "   ---------------------------------------------------------------------------\n"
               "   total:    4     77     31\n"
               "   ---------------------------------------------------------------------------\n"
               "   |  total energy      =   -275.10000000000  |\n ricc2 ended normally\n");
  EXPECT_EQ(Symbols(embedded), "Mg O Mg Mg");

  // An unrestricted run prints each spin's populations, without charges, under the heading of the charges, and the
  // spin populations under one of their own.
  const std::string spinPopulations =
      "     ATOMIC SPIN POPULATION (ALPHA MINUS BETA)\n"
      "       ATOM         MULL.POP.                    LOW.POP.\n"
      "    1 CARBON        0.700000                     0.650000\n    2 OXYGEN        0.300000          0.350000\n\n";
  const std::string spin =
      "          TOTAL MULLIKEN AND LOWDIN ATOMIC POPULATIONS\n"
      "       ATOM         MULL.POP.          LOW.POP.\n"
      "    1 CARBON        2.900000          2.950000\n    2 OXYGEN        4.100000          4.050000\n\n"
      "          -------------------------------\n"
      "          BOND ORDER AND VALENCE ANALYSIS     BOND ORDER THRESHOLD=0.050\n"
      "          -------------------------------\n\n"
      "  ATOM PAIR DIST  ORDER\n    1   2  1.128  2.500\n\n";
  const std::string gamess = fixture("gamess_us.out");
  const std::string charges = "          TOTAL MULLIKEN AND LOWDIN ATOMIC POPULATIONS\n";
  const molData unrestricted =
      OpenText("run.out", ReplaceAll(gamess, charges, spin + spin + spinPopulations + charges));
  EXPECT_NEAR(unrestricted.atoms[1].GetCharge(1), -0.2, 1e-9);
  EXPECT_THAT(messages.texts, ElementsAre());
}

// MP2 prints its energy as E(MP2), then as the total energy of its density's properties, after the SCF's: one of the
// two lost or cut short leaves the other.
// The SCF energy is the SCF's: the totals of an MP2 or a CI density come under their own name, or not at all.
TEST(MolecularLog, GamessMp2EnergyIsTheSecondEnergyBesideTheScf) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const std::string total = "                       TOTAL ENERGY =    -113.2500000000\n";
  const std::string mp2 = "                     E(MP2)=      -113.4000000000\n";
  const std::string ci = " CI EIGENSTATE    1 TOTAL ENERGY =     -113.3000000000\n";
  const std::string mp2Total = "                       TOTAL ENERGY =    -113.4000000000\n";
  for (const auto& [lines, secondEnergy] : {std::pair{total + mp2 + mp2Total, -113.4},
                                            {total + mp2, -113.4},
                                            {total + ci + "                       TOTAL ENERGY =    -113.3\n", 0.0},
                                            {total, 0.0}}) {
    SCOPED_TRACE(lines);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(text, total, lines));
    EXPECT_EQ(record.steps.at(1).energy1, -113.25);
    EXPECT_EQ(record.values.energy1Name, "SCF Energy");
    EXPECT_EQ(record.steps.at(1).energy2, secondEnergy == 0 ? std::optional<double>{} : std::optional{secondEnergy});
    EXPECT_EQ(record.values.energy2Name, secondEnergy == 0 ? "" : "MP2 Energy");
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  // The results of the MP2 correction without their E(MP2) say so.
  const std::string results = " RESULTS OF MOLLER-PLESSET 2ND ORDER CORRECTION ARE\n";
  const CapturedMessages messages;
  EXPECT_EQ(OpenText("run.out", ReplaceAll(text, total, total + results + mp2)).steps.at(1).energy2, -113.4);
  EXPECT_THAT(messages.texts, ElementsAre());
  EXPECT_FALSE(OpenText("run.out", ReplaceAll(text, total, total + results)).steps.at(1).energy2.has_value());
  EXPECT_THAT(messages.texts,
              ElementsAre("run.out, line 27: The results of the MP2 correction give no E(MP2); its step has none."));
}

// Each program ends its output with a line of its own; Gaussian each job, of which the last counts. A run that ended
// on an error has ended. GAMESS-UK prints its summary of memory after it.
TEST(MolecularLog, ALogCutBeforeItsClosingLineSaysSo) {
  const std::string gaussian = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string gamess = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const std::string gaussianEnd = " Normal termination of Gaussian 16 at Thu Apr  5 09:06:04 2018.\n",
                    gamessEnd = " EXECUTION OF GAMESS TERMINATED NORMALLY\n";
  ASSERT_TRUE(gaussian.ends_with(gaussianEnd));
  ASSERT_TRUE(gamess.ends_with(gamessEnd));
  const std::string cutGaussian = gaussian.substr(0, gaussian.size() - gaussianEnd.size());
  const std::string cutGamess = gamess.substr(0, gamess.size() - gamessEnd.size());
  const std::string gamessUk = ReadWholeFile(FixturePath("molecular") / "gamess_uk.out");
  const std::string gamessUkEnd = " end of  G A M E S S   program at      0.01 seconds\n";
  ASSERT_TRUE(gamessUk.ends_with(gamessUkEnd));
  const std::string note = "run.out: The file ends inside the rest of the output, which is left out.";
  for (const auto& [text, said] : {
           std::pair{gaussian, false},
           {gaussian.substr(0, gaussian.size() - 1), false},  // a last line without its break is whole
           {gaussian.substr(0, gaussian.size() - 10), true},  // unless it was cut, before its date's full stop
           {gaussian.substr(0, gaussian.size() - 10) + "\n", true},
           {cutGaussian, true},
           // Its closing line, and the start of the next job step.
           {gaussian + " (Enter C:\\G03W\\l1.exe)\n", true},
           {cutGaussian + " Error termination via Lnk1e in /opt/g16/l9999.exe at Thu Apr  5 09:06:04 2018.\n", false},
           {gaussian + " Link1:  Proceeding to internal job step number  2.\n" + cutGaussian, true},
           {gaussian + " Link1:  Proceeding to internal job step number  2.\n" + gaussian, false},
           {gamess, false},
           {cutGamess, true},
           {cutGamess + " EXECUTION OF GAMESS TERMINATED -ABNORMALLY- AT Mon Aug 14 12:30:40 2017\n", false},
           {gamess.substr(0, gamess.size() - 1), false},
           {gamessUk + "\n Memory high water mark\n", false},
           {gamessUk.substr(0, gamessUk.size() - 1), false},
           {gamessUk.substr(0, gamessUk.size() - gamessUkEnd.size()), true},
       }) {
    SCOPED_TRACE(text.substr(text.size() - 60));
    const CapturedMessages messages;
    const molData record = OpenText("run.out", text);
    EXPECT_EQ(Symbols(record), "C O");
    if (said) {
      EXPECT_THAT(messages.texts, ElementsAre(note));
    } else {
      EXPECT_THAT(messages.texts, ElementsAre());
    }
  }
}

// ADF ends each run with "NORMAL TERMINATION" or, where it echoes the logs, with the last log's "END"; Turbomole each
// module with "... ended normally"; MPQC with "End Time:". A run that stopped on an error has ended.
TEST(MolecularLog, AdfTurbomoleAndMpqcSayTheyWereCutBeforeTheirClosingLine) {
  const std::string note = "run.out: The file ends inside the rest of the output, which is left out.";
  const struct {
    const char* name;
    std::string end, symbols;
  } logs[] = {{"adf.out", " <Oct29-2007> <16:01:22>  NORMAL TERMINATION\n <Oct29-2007> <16:01:22>  END\n", "C O"},
              {"adf_frequencies.out", " NORMAL TERMINATION\n", "C O"},
              {"turbomole.out", " ridft ended normally\n", "C O"},
              {"mpqc_water.out", "  End Time: Sun Jan  9 18:51:15 2011\n", "O H H"}};
  // Runs whose logs are echoed, the last cut inside its log: a fragment's run ended, the molecule's did not.
  const std::string logs2 =
      " (LOGFILE)\n <Oct29-2007> <15:58:44>  ADF 2007.01  RunTime: Oct29-2007 15:58:44\n"
      " <Oct29-2007> <15:58:45>  NORMAL TERMINATION\n <Oct29-2007> <15:58:45>  END\n"
      " <Oct29-2007> <15:58:47>  ADF 2007.01  RunTime: Oct29-2007 15:58:47\n";
  for (const auto& [name, end, symbols] : logs) {
    const std::string text = ReadWholeFile(FixturePath("molecular") / name);
    ASSERT_TRUE(text.ends_with(end)) << name;
    const std::string cut = text.substr(0, text.size() - end.size());
    std::vector<std::pair<std::string, bool>> cases{{text, false}, {cut, true}};
    if (std::string_view{name} == "adf.out") {
      cases.insert(cases.end(), {{cut + " NORMAL TERMINATION\n" + logs2, true},
                                 {cut + " NORMAL TERMINATION\n" + logs2 + " <Oct29-2007> <16:01:22>  END\n", false}});
      // A log that names its runs' types ends the output only at the molecule's run, whose type its box names: cut
      // after a fragment's END, it is said.
      const std::string box = "   *  R U N   T Y P E : GEOMETRY OPTIMIZATION  *\n";
      const std::string fragment =
          " (LOGFILE)\n <Oct29-2007> <15:58:45>  RunType   : CREATE\n"
          " <Oct29-2007> <15:58:45>  NORMAL TERMINATION\n <Oct29-2007> <15:58:45>  END\n";
      const std::string molecule = " <Oct29-2007> <15:58:47>  RunType   : GEOMETRY OPTIMIZATION\n" + end;
      cases.insert(cases.end(), {{box + cut + " NORMAL TERMINATION\n" + fragment, true},
                                 {box + cut + " NORMAL TERMINATION\n" + fragment + molecule, false}});
    } else if (std::string_view{name} == "turbomole.out") {
      cases.push_back({cut + " ridft ended abnormally\n", false});
    }
    for (const auto& [log, said] : cases) {
      SCOPED_TRACE(log.substr(log.size() - 60));
      const CapturedMessages messages;
      EXPECT_EQ(Symbols(OpenText("run.out", log)), symbols);
      if (said) {
        EXPECT_THAT(messages.texts, ElementsAre(note));
      } else {
        EXPECT_THAT(messages.texts, ElementsAre());
      }
    }
  }
}

// A line that always follows an energy, or the final geometry, tells that its line was lost: the energy is then
// absent and said to be, never 0, and the geometry's loss is said.
TEST(MolecularLog, AnEnergyOrFinalGeometryLostIsSaid) {
  const std::string turbomole = ReadWholeFile(FixturePath("molecular") / "turbomole.out");
  const std::string total = "   |  total energy      =   -113.25000000000  |\n";
  const std::string kinetic = "   :  kinetic energy    =    112.00000000000  :\n";
  const std::string vibration =
      "         *  zero point VIBRATIONAL energy  :      0.0050000  Hartree  *\n"
      "         *    SCF-energy                   :   -113.2500000  *\n"
      "         *    SCF + E(vib0)                :   -113.2450000  *\n";
  const std::string scf = "         *    SCF-energy                   :   -113.2500000  *\n";
  const std::string withBox = ReplaceAll(turbomole, total, total + kinetic);
  const std::string withBoxes = ReplaceAll(withBox, " all done\n", vibration + " all done\n");
  const std::string adf = ReadWholeFile(FixturePath("molecular") / "adf.out");
  const std::string cycle2 = " Coordinates in Geometry Cycle 2\n";
  const std::string converged = " <Oct29-2007> <16:00:58>  Geometry Converged\n";
  const struct {
    std::string text, note;
    int steps;
    bool hasEnergy;
  } cases[] = {
      {withBoxes, "", 2, true},
      {ReplaceAll(withBox, total, ""), "run.out, line 15: The energy before this line is lost, and its step has none.",
       2, false},
      // Where aoforce gives the energy too, the step keeps that one.
      {ReplaceAll(withBoxes, scf, ""), "run.out, line 43: The energy before this line is lost, and its step has none.",
       2, true},
      {ReplaceAll(adf, cycle2, converged + cycle2), "", 2, false},
      {ReplaceAll(adf, cycle2, converged),
       "run.out, line 34: The final geometry of the optimisation is missing; the cycle before it is shown last.", 1,
       false},
      // The last cycle's heading lost, or cut, would leave its rows for none: the table under it says so.
      {ReplaceAll(adf, cycle2, ""),
       "run.out, line 34: A table of coordinates in the log has lost its heading; a geometry cycle may be left out.", 1,
       false},
      {ReplaceAll(adf, cycle2, " Coordinates in Geome\n"),
       "run.out, line 35: A table of coordinates in the log has lost its heading; a geometry cycle may be left out.", 1,
       false},
  };
  for (const auto& [text, note, steps, hasEnergy] : cases) {
    SCOPED_TRACE(note);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", text);
    EXPECT_EQ(record.NumberOfSteps(), steps);
    EXPECT_EQ(record.steps.back().energy1.has_value(), hasEnergy);
    if (note.empty()) {
      EXPECT_THAT(messages.texts, ElementsAre());
    } else {
      EXPECT_THAT(messages.texts, ElementsAre(note));
    }
  }
}

// ADF prints a line of text under the heading of the modes, which is read with them: without the heading the modes
// would vanish.
TEST(MolecularLog, AdfModesThatLostTheirHeadingSaySo) {
  const std::string heading = " Vibrations and Normal Modes  ***  (cartesian coordinates, NOT mass-weighted)  ***\n";
  const std::string rule = " ============================================================\n";
  const std::string text =
      ReplaceAll(ReadWholeFile(FixturePath("molecular") / "adf.out"), heading + rule,
                 heading + rule + " The headers on the normal mode eigenvectors below give the Frequency in cm-1\n");
  {
    const CapturedMessages none;
    EXPECT_EQ(std::ssize(OpenText("run.out", text).vibrations.at(0).modes), 1);
    EXPECT_THAT(none.texts, testing::IsEmpty());
  }
  const CapturedMessages said;
  EXPECT_THAT(OpenText("run.out", ReplaceAll(text, heading, "")).vibrations, testing::IsEmpty());
  EXPECT_THAT(said.texts, ElementsAre("run.out, line 21: The normal modes have lost their heading (Vibrations and "
                                      "Normal Modes) and are left out."));
}

// A job file of an optimisation: grad and statpt for the geometry of the cycle before, whose energy statpt prints,
// then dscf for the next geometry.
TEST(MolecularLog, ATurbomoleJobFileGivesTheEnergyOfItsFirstGeometry) {
  const auto coordinates = [](const char* z) {
    return Sprintf(
        "      atomic coordinates            atom    charge  isotop\n"
        "  0.00000000  0.00000000  0.00000000    c      6.000     0\n"
        "  0.00000000  0.00000000  %s    o      8.000     0\n\n",
        z);
  };
  const std::string statptEnergy = "  ENERGY =    -113.2000000000 a.u.; # of cycle =    6\n";
  const std::string job = " grad (node54) : TURBOMOLE V7.3\n" + coordinates("2.26767120") + " grad ended normally\n" +
                          " statpt (node54) : TURBOMOLE V7.3\n" + statptEnergy + " statpt ended normally\n" +
                          " dscf (node54) : TURBOMOLE V7.3\n" + coordinates("2.13161100") +
                          "   |  total energy      =   -113.25000000000  |\n dscf ended normally\n";
  {
    const CapturedMessages messages;
    const molData record = OpenText("job.1", job);
    ASSERT_EQ(record.NumberOfSteps(), 2);
    EXPECT_EQ(record.steps[0].energy1, -113.2);
    EXPECT_EQ(record.steps[1].energy1, -113.25);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  const CapturedMessages messages;
  const molData lost = OpenText("job.1", ReplaceAll(job, statptEnergy, ""));
  EXPECT_FALSE(lost.steps[0].energy1);
  EXPECT_EQ(lost.steps[1].energy1, -113.25);
  EXPECT_THAT(messages.texts,
              ElementsAre("job.1, line 8: The energy before this line is lost, and its step has none."));
  EXPECT_THAT(lost.source.infoText, HasSubstr("SCF Energy\n"));
}

// Each version's banner and end of a module, as 5.9 ("dscf(wooki) : TURBOMOLE V5-9-0", "****  dscf : all done  ****"
// and its time stamp), 7.3 and 7.5 ("TURBOMOLE rev. V7.5.0") print them: the whole output is complete, the one cut before
// the end is said to be cut.
TEST(MolecularLog, TurbomoleModulesBeginAndEndAsEachVersionPrintsThem) {
  const std::string geometry =
      "      atomic coordinates            atom    charge  isotop\n"
      "  0.00000000  0.00000000  0.00000000    c      6.000     0\n"
      "  0.00000000  0.00000000  2.13161100    o      8.000     0\n\n"
      "                 |  total energy      =   -113.25000000000  |\n";
  const struct {
    const char *banner, *end;
  } versions[] = {
      {" dscf(wooki) : TURBOMOLE V5-9-0 29 Nov 2006 at 22:06:41\n",
       "   ****  dscf : all done  ****\n\n    2007-08-13 16:24:40.654\n"},
      {" ridft (node54-004.cm.cluster) : TURBOMOLE V7.3 ( 22135 ) 9 Jul 2018 at 10:31:25\n",
       "   ****  ridft : all done  ****\n\n    2018-07-09 10:31:40.123\n\n ridft ended normally\n"},
      {" dscf (kennedy10) : TURBOMOLE rev. V7.5.0 compiled 13 Jun 2020 at 23:29:25\n",
       "   ****  dscf : all done  ****\n\n dscf ended normally\n"},
  };
  for (const auto& [banner, end] : versions) {
    SCOPED_TRACE(banner);
    for (const bool cut : {false, true}) {
      const CapturedMessages messages;
      const molData record = OpenText("run.out", std::string{banner} + geometry + (cut ? "" : end));
      EXPECT_EQ(record.steps.at(0).energy1, -113.25);
      if (cut) {
        EXPECT_THAT(messages.texts,
                    ElementsAre("run.out: The file ends inside the rest of the output, which is left out."));
      } else {
        EXPECT_THAT(messages.texts, ElementsAre());
      }
    }
  }
  // A job file ends after the energy of its new geometry, where it names the next cycle's gradient (or statpt, after
  // ricc2): cut between modules, it names one of its own cycle, or none where it begins "OPTIMIZATION CYCLE".
  const std::string licenseRule = "  " + std::string(72, '=');
  const auto module = [&](const char* name) {
    return Sprintf(" %s (linux8) : TURBOMOLE V7.1 ( 20661 ) 10 Jun 2016\n", name) + geometry +
           Sprintf("   ****  %s : all done  ****\n", name);
  };
  const struct {
    std::string job;
    bool cut;
  } jobs[] = {{module("dscf") + "next step = grad\n", false},
              {module("ricc2") + "next step = relax\n", false},
              {module("grad") + "next step = relax\n", true},
              {module("grad") + "next step = relax\n" + module("statpt") + "next step = dscf\n", true},
              {module("dscf") + "next step = ricc2\n", true},
              {module("grad") + "next step = relax", true},
              {"OPTIMIZATION CYCLE 5\n" + module("grad") + "next step = relax\n" + module("statpt"), true},
              {"OPTIMIZATION CYCLE 5\n" + module("statpt") + "next step = dscf\n" + module("dscf") +
                   "next step = grad\nCONVERGENCY CRITERIA FULFILLED IN CYCLE 5\n",
               false},
              // A rule of the job script's own after a module, and the rules of the next module's license box, as
              // Turbomole 7 prints them and as another version may, of another length and indent.
              {module("dscf") + "next step = grad\n=====\n", false},
              {module("dscf") + "next step = grad\n" + licenseRule + "\n job done\n", false},
              {module("dscf") + "next step = grad\n" + licenseRule + "\n", true},
              {module("dscf") + "next step = grad\n " + std::string(78, '=') + "\n", true},
              {module("dscf") + "next step = grad\n" + std::string(40, '=') + "  \n", true},
              {module("dscf") + "next step = grad\n" + licenseRule + "\n                license information \n", true}};
  for (const auto& [job, cut] : jobs) {
    SCOPED_TRACE(job);
    const CapturedMessages messages;
    OpenText("job.1", job);
    EXPECT_EQ(std::ranges::count(messages.texts, "job.1: The file ends inside the rest of the output, which is left out."),
              cut ? 1 : 0);
  }
}

// riper's periodic runs (cut from a run on a displaced 3x3x3 supercell of silicon, the first eight of its 216 atoms
// kept): the cell in bohr as its vectors are printed, and the free energy of the box "FINAL ENERGIES". The file's own
// fractional coordinates and volume judge the cell; a lost row of it, or a lost final energy, is told.
TEST(MolecularLog, ATurbomolePeriodicRunGivesItsCellAndFinalEnergy) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "turbomole_riper.out");
  {
    const CapturedMessages messages;
    const molData record = OpenText("supercell-001.out", text);
    EXPECT_THAT(messages.texts, testing::IsEmpty());
    ASSERT_TRUE(record.cell);
    EXPECT_NEAR(CellVolume(*record.cell) / std::pow(kAngstromPerBohr, 3), 30004.5296, 1e-4);
    const std::vector<Vector3> fractional{{0.08397697, 0.08333334, 0.08333334}, {0.41666667, 0.08333334, 0.08333334},
                                          {0.75000001, 0.08333334, 0.08333334}, {0.08333334, 0.41666667, 0.08333334},
                                          {0.41666667, 0.41666667, 0.08333334}, {0.75000001, 0.41666667, 0.08333334},
                                          {0.08333334, 0.75000001, 0.08333334}, {0.41666667, 0.75000001, 0.08333334}};
    ASSERT_EQ(record.atoms.size(), fractional.size());
    for (std::size_t i = 0; i < fractional.size(); ++i) {
      EXPECT_LT(record.cell->ToFractional(record.atoms[i].GetPosition(0)).DistanceTo(fractional[i]), 1e-8) << i;
    }
    ASSERT_EQ(record.steps.size(), 1U);
    EXPECT_DOUBLE_EQ(record.steps[0].energy1.value(), -62488.0815781078);
    EXPECT_EQ(record.values.energy1Name, "Free Energy");
  }
  const std::string freeEnergy = "              | FREE  ENERGY         =      -62488.0815781078    |\n";
  const struct {
    std::string text;
    const char* said;  // nothing where refused
  } damaged[] = {
      {ReplaceAll(text, freeEnergy, ""), "The energy before this line is lost"},
      {ReplaceAll(text, "|                FINAL ENERGIES                    |", "+"),
       "The energy before this line is lost"},
      {ReplaceAll(text, "Periodicity in 3 dimensions", "Periodicity in 2 dimensions"),
       "The cell of this periodic run (riper) is not read"},
      {ReplaceAll(text, "               b      0.00000000     31.07388880      0.00000000\n", ""), nullptr},
  };
  for (const auto& [copy, said] : damaged) {
    SCOPED_TRACE(said ? said : "refused");
    const CapturedMessages messages;
    if (!said) {
      EXPECT_THROW(OpenText("supercell-001.out", copy), Error);
      continue;
    }
    OpenText("supercell-001.out", copy);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(said)));
  }
}

// ricc2 in rimp2's mode prints no box of energies: its MP2 total stands among the first-order properties, as in a
// run of Turbomole 7.4 on water.
TEST(MolecularLog, ATurbomoleRimp2TotalIsHeldUnderItsMethod) {
  const std::string text =
      " ricc2 (oliver-Inspiron-7591) : TURBOMOLE rev. V7.4.1 (2bfdd732) compiled 4 Nov 2019 at 15:12:03\n"
      "      atomic coordinates            atom    charge  isotop\n"
      "  0.00000000  0.00000000 -0.12000000    o      8.000     0\n"
      "  1.43000000  0.00000000  0.96000000    h      1.000     0\n"
      " -1.43000000  0.00000000  0.96000000    h      1.000     0\n\n"
      "     running in rimp2 compatibility mode\n\n"
      "        ------------------------------------------------\n"
      "            Method          :  MP2     \n"
      "            Total Energy    :    -75.0009789796\n"
      "        ------------------------------------------------\n\n"
      "   ****  ricc2 : all done  ****\n\n ricc2 ended normally\n";
  {
    const CapturedMessages messages;
    const molData record = OpenText("rimp2.out", text);
    EXPECT_EQ(record.values.energy2Name, "MP2 Energy");
    EXPECT_EQ(record.steps.at(0).energy2, -75.0009789796);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  const CapturedMessages messages;
  const molData lost = OpenText("rimp2.out", ReplaceAll(text, "            Total Energy    :    -75.0009789796\n", ""));
  EXPECT_FALSE(lost.steps.at(0).energy2);
  EXPECT_THAT(messages.texts, ElementsAre("rimp2.out, line 10: The total energy of MP2 under this line is lost."));
  const CapturedMessages without;
  EXPECT_FALSE(OpenText("rimp2.out", ReplaceAll(text, "            Method          :  MP2     \n", ""))
                   .steps.at(0)
                   .energy2);
  EXPECT_THAT(without.texts, ElementsAre("rimp2.out, line 10: The total energy on this line follows no \"Method\" line, "
                                         "which is lost; it is left out."));
}

// A job file of a CC2 optimisation: statpt for the geometry of the cycle before, whose CC2 energy it prints (that
// of ricc2 at the end of the file before), then dscf and ricc2 for the next geometry. Each energy stands with its
// kind; statpt's is the SCF energy only where grad gave the gradient.
TEST(MolecularLog, ATurbomoleJobFileKeepsEachEnergyWithItsKind) {
  const auto module = [](const char* name, const char* z, const std::string& body) {
    return Sprintf(
        " %s (oliver) : TURBOMOLE rev. V7.4.1 (2bfdd732) compiled 4 Nov 2019 at 15:12:03\n"
        "              +--------------------------------------------------+\n"
        "              | Atomic coordinate, charge and isotop information |\n"
        "              +--------------------------------------------------+\n\n"
        "                    atomic coordinates            atom    charge  isotop\n"
        "          0.00000000   -0.00000000    0.33082209    o      8.000     0\n"
        "          0.00000000    1.45589283   %s    h      1.000     0\n\n"
        "%s   ****  %s : all done  ****\n\n    2020-12-26 14:39:15.304\n",
        name, z, body, name);
  };
  const std::string statpt =
      module("statpt", "-0.95353550", "  ENERGY =     -76.2219355233 a.u.; # of cycle =    1\n");
  const std::string dscf = module("dscf", "-0.91000000", "                 |  total energy      =    -76.02440415851  |\n");
  const std::string ricc2 = module("ricc2", "-0.91000000",
                                   "              *   Final MP2 energy      :    -76.2207500140       *\n"
                                   "     *   Final CC2 energy                        :    -76.2275301569      *\n");
  {
    const CapturedMessages messages;
    const molData record = OpenText("job.1", statpt + dscf + ricc2);
    ASSERT_EQ(record.NumberOfSteps(), 2);
    EXPECT_FALSE(record.steps[0].energy1);
    EXPECT_EQ(record.steps[0].energy2, -76.2219355233);
    EXPECT_EQ(record.steps[1].energy1, -76.02440415851);
    EXPECT_EQ(record.steps[1].energy2, -76.2275301569);
    EXPECT_EQ(record.values.energy1Name, "SCF Energy");
    EXPECT_EQ(record.values.energy2Name, "CC2 Energy");
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  {
    // grad's gradient: statpt's energy is the SCF energy.
    const CapturedMessages messages;
    const molData record = OpenText("job.1", module("grad", "-0.95353550", "") + statpt + dscf);
    ASSERT_EQ(record.NumberOfSteps(), 2);
    EXPECT_EQ(record.steps[0].energy1, -76.2219355233);
    EXPECT_FALSE(record.values.hasEnergy2);
    EXPECT_THAT(messages.texts, ElementsAre());
    // statpt, which 7.1 and later end with "all done" only, lost its energy.
    const molData lost = OpenText("job.1", ReplaceAll(module("grad", "-0.95353550", "") + statpt + dscf,
                                                      "  ENERGY =     -76.2219355233 a.u.; # of cycle =    1\n", ""));
    EXPECT_FALSE(lost.steps.at(0).energy1);
    EXPECT_THAT(messages.texts,
                ElementsAre("job.1, line 22: The energy before this line is lost, and its step has none."));
  }
  const CapturedMessages messages;
  const molData record = OpenText("job.1", statpt + dscf);
  EXPECT_FALSE(record.steps.at(0).energy1 || record.steps[0].energy2);
  EXPECT_THAT(messages.texts, ElementsAre("job.1, line 10: statpt's energy is left out: the file shows no module "
                                          "whose gradient it took."));
}

// Every module prints its geometry under a box: a lost heading leaves its rows there, which are read all the same; a
// box that holds no geometry refuses the file.
TEST(MolecularLog, ATurbomoleGeometryThatLostItsHeadingUnderItsBoxIsRead) {
  const auto geometry = [](const char* z) {
    return Sprintf(
        "              +--------------------------------------------------+\n"
        "              | Atomic coordinate, charge and isotop information |\n"
        "              +--------------------------------------------------+\n\n\n"
        "              atomic coordinates              atom shells charge pseudo isotop\n"
        "    -2.69178510   -0.00050666   -0.44721427    c      3    6.000    0     0\n"
        "    -1.69856481   -0.00052273    %s    o      3    8.000    0     0\n\n",
        z);
  };
  const std::string heading = "              atomic coordinates              atom shells charge pseudo isotop\n";
  const std::string job = " grad(wooki) : TURBOMOLE V5-9-0 29 Nov 2006\n" + geometry("2.06488754") +
                          "   ****  grad : all done  ****\n dscf(wooki) : TURBOMOLE V5-9-0 29 Nov 2006\n" +
                          geometry("2.16488754") + "   ****  dscf : all done  ****\n    2006-11-29 22:06:41.304\n";
  const molData whole = OpenText("job.last", job);
  ASSERT_EQ(whole.NumberOfSteps(), 2);
  const std::size_t second = job.rfind(heading);
  const std::string lost = job.substr(0, second) + job.substr(second + heading.size());
  const CapturedMessages messages;
  const molData read = OpenText("job.last", lost);
  EXPECT_EQ(read.NumberOfSteps(), 2);
  EXPECT_EQ(read.atoms, whole.atoms);
  EXPECT_THAT(messages.texts, ElementsAre());
  const std::string garbled = job.substr(0, second) + ReplaceAll(job.substr(second), "coordinates", "coordinaXes");
  EXPECT_THAT([&] { OpenText("job.last", garbled); },
              FailsWith("job.last, line 18: The box of a geometry holds neither its heading"));
}

// A log may print only the orbitals about the gap: they keep their numbers.
TEST(MolecularLog, GaussianOrbitalsKeepTheirNumbers) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string block = "                           1         2\n                        (SG)--O";
  ASSERT_NE(text.find(block), std::string::npos);
  const molData record = OpenText(
      "run.out", ReplaceAll(text, block, "                          31        32\n                        (SG)--O"));
  const OrbitalSet& set = record.orbitalSets.at(0);
  ASSERT_EQ(set.orbitals.size(), 2u);
  EXPECT_EQ(set.firstNumber, 31);
  EXPECT_EQ(set.firstNumber + set.homo.value() - 1, 31);  // the highest occupied orbital is number 31
  EXPECT_EQ(set.orbitals[1].energy, 0.125);
}

// An open shell prints the alpha orbitals and then the beta ones, each table with its energies: the two are the
// window's two sets. GAMESS-UK underlines the heading of an unrestricted run's coefficients with equals signs.
TEST(MolecularLog, OpenShellOrbitalsKeepBothSpins) {
  // The table after `from`, before `to`, once under each heading; the beta orbital 2 lies higher.
  const auto twoSpins = [](const char* name, std::string_view from, std::string_view to, const std::string& alpha,
                           const std::string& beta) {
    const std::string text = ReplaceAll(ReadWholeFile(FixturePath("molecular") / name), " eigenvectors\n ------------",
                                        " eigenvectors\n ============");
    const std::size_t start = text.find(from) + from.size(), end = text.find(to);
    EXPECT_TRUE(start >= from.size() && end != std::string::npos && start < end);
    const std::string table = text.substr(start, end - start);
    return text.substr(0, start - from.size()) + alpha + table + beta +
           ReplaceAll(ReplaceAll(table, "0.12500", "0.13500"), "0.1250", "0.1350") + text.substr(end);
  };
  for (const std::string& text :
       {twoSpins("gaussian.out", "     Molecular Orbital Coefficients:\n", "     Density",
                 "     Alpha Molecular Orbital Coefficients:\n", "     Beta Molecular Orbital Coefficients:\n"),
        twoSpins("gamess_uk.out", "(mp2) -113.5000000000\n", " --- total",
                 "(mp2) -113.5000000000\n  ----- alpha set -----\n", "  ----- beta set -----\n")}) {
    const molData record = OpenText("run.out", text);
    ASSERT_EQ(record.orbitalSets.size(), 2u);
    EXPECT_EQ(record.orbitalSets[0].orbitals.at(1).energy, 0.125);
    EXPECT_EQ(record.orbitalSets[1].orbitals.at(1).energy, 0.135);
    EXPECT_EQ(record.orbitalSets[1].orbitals[1].terms.at(1), (record.orbitalSets[0].orbitals[1].terms.at(1)));
    EXPECT_EQ(record.orbitalSets[1].homo, 1);
    EXPECT_THAT(record.source.infoText, HasSubstr("2 Orbital-Sets found"));
  }
}

// An unrestricted GAMESS-UK run prints the orbitals of both spins, each under its heading: one set alone has lost the
// other's, and the beta set alone would be taken for the alpha one.
TEST(MolecularLog, GamessUkOpenShellOrbitalsOfOneSpinAloneSaySo) {
  const std::string fixture = ReplaceAll(ReadWholeFile(FixturePath("molecular") / "gamess_uk.out"),
                                         " eigenvectors\n ------------", " eigenvectors\n ============");
  const std::string from = " total energy (mp2) -113.5000000000\n";
  const std::size_t start = fixture.find(from) + from.size(), end = fixture.find(" --- total");
  const std::string table = fixture.substr(start, end - start);
  const std::string text = fixture.substr(0, start) + "  ----- alpha set -----\n" + table + "  ----- beta set -----\n" +
                           ReplaceAll(table, "0.1250", "0.1350") + fixture.substr(end);
  // The text with its `n`th `from` replaced.
  const auto replaced = [&](std::size_t n, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    for (; n > 1; --n) at = text.find(from, at + 1);
    EXPECT_NE(at, std::string::npos);
    return std::string{text}.replace(at, from.size(), to);
  };
  const std::string heading = " eigenvectors\n";
  const struct {
    std::string text;
    std::size_t sets;
    std::vector<std::string> said;
  } cases[] = {
      {text, 2, {}},
      {replaced(1, heading, ""), 0, {"line 30: The alpha orbitals have lost their heading"}},
      {replaced(2, heading, ""), 1, {"line 48: The beta orbitals have lost their heading"}},
      // Without the beta set's marker its table would replace the alpha one, unsaid.
      {replaced(1, "  ----- beta set -----\n", ""),
       1,
       {"line 47: The beta orbitals have lost their heading (\"----- beta set -----\") and are left out"}},
      {replaced(1, "0.9900", "****"),
       0,
       {"A table of orbitals is left out", "line 54: The beta orbitals are left out: the alpha ones"}},
  };
  for (const auto& [damaged, sets, said] : cases) {
    SCOPED_TRACE(said.empty() ? "sound" : said.back());
    const CapturedMessages messages;
    const molData record = OpenText("run.out", damaged);
    EXPECT_EQ(record.orbitalSets.size(), sets);
    if (sets > 0 && !record.orbitalSets.empty()) EXPECT_EQ(record.orbitalSets[0].orbitals.at(1).energy, 0.125);
    EXPECT_EQ(messages.texts.size(), said.size());
    for (std::size_t i = 0; i < std::min(said.size(), messages.texts.size()); ++i)
      EXPECT_THAT(messages.texts[i], HasSubstr(said[i]));
  }
}

// GAMESS-UK prints each orbital's occupancy: the highest occupied is the last occupied one, also where an anion's
// lies above zero; without occupancies it is the last below zero.
TEST(MolecularLog, GamessUkTakesTheHighestOccupiedOrbitalFromItsOccupancy) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gamess_uk.out");
  const std::string anion = ReplaceAll(text, "3.4014        0.0000", "3.4014        2.0000");
  EXPECT_EQ(OpenText("run.out", text).orbitalSets.at(0).homo, 1);
  EXPECT_EQ(OpenText("run.out", anion).orbitalSets.at(0).homo, 2);
  EXPECT_EQ(OpenText("run.out", anion).orbitalSets.at(0).lumo, 3);
  // A table without occupancies: the energies tell.
  const std::string withoutOccupancies =
      ReplaceAll(ReplaceAll(anion, "        2.0000\n", "\n"), "        0.0000\n", "\n");
  EXPECT_EQ(OpenText("run.out", withoutOccupancies).orbitalSets.at(0).homo, 1);
}

// A step whose energy's line was lost would show 0 on the energy curve: which steps have none is said.
TEST(MolecularLog, StepsWithoutTheirEnergyAreNamed) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "mpqc_water.out");
  const std::string first = "  total scf energy =  -74.9652222302\n";
  ASSERT_TRUE(Contains(text, first));
  {
    const CapturedMessages said;
    OpenText("run.out", text);
    EXPECT_TRUE(said.texts.empty());
  }
  const CapturedMessages said;
  const molData record = OpenText("run.out", ReplaceAll(text, first, ""));
  EXPECT_FALSE(record.steps[0].energy1);
  EXPECT_THAT(said.texts,
              ElementsAre(HasSubstr("run.out: Step 1 of 5 gives no energy, and has no point on the energy curve.")));
}

// A block of final energies whose total energy's line was lost leaves its step without an energy, and says so.
TEST(MolecularLog, GamessUkFinalEnergiesWithoutTheirTotalAreNamed) {
  const std::string text = ReplaceAll(ReadWholeFile(FixturePath("molecular") / "gamess_uk.out"), " total energy    ",
                                      " final energies   after   9 cycles\n nuclear energy  8.9\n total energy    ");
  for (const bool isLost : {false, true}) {
    const CapturedMessages messages;
    const molData record =
        OpenText("run.out", isLost ? ReplaceAll(text, " total energy       -113.2500000000\n", "") : text);
    EXPECT_EQ(record.values.hasEnergy1, !isLost);
    if (isLost) {
      EXPECT_THAT(messages.texts,
                  ElementsAre("run.out, line 27: The final energies give no total energy; its step has none."));
    } else {
      EXPECT_TRUE(messages.texts.empty());
    }
  }
}

// An optimisation ends with a summary of the last point's energies, whose total gives more digits than the point's own
// cycles: without it the point keeps its own, and says so. A table of nuclear coordinates whose heading was lost, or
// cut, would drop its point unseen.
TEST(MolecularLog, GamessUkSummaryOrCoordinatesThatLostALineSaySo) {
  const std::string fixture = ReadWholeFile(FixturePath("molecular") / "gamess_uk.out");
  const std::string total = " total energy      =    -113.250000000012\n";
  const std::string text = ReplaceAll(fixture, "  m.o. irrep",
                                      " nuclear energy    =     22.340000000000\n electronic energy =   "
                                      "-135.590000000012\n" +
                                          total + "  m.o. irrep");
  const std::string heading = "   point   1    nuclear coordinates\n";
  const struct {
    std::string text, note;
    int steps;
    double energy;
  } cases[] = {
      {text, "", 2, -113.250000000012},
      {ReplaceAll(text, total, ""),
       "run.out, line 29: The summary of the energies gives no total energy; the last point keeps the one of its own "
       "cycles.",
       2, -113.25},
      {ReplaceAll(fixture, heading, ""),
       "run.out, line 21: A table of nuclear coordinates has lost its heading (\"point N nuclear coordinates\"); its "
       "step is left out.",
       1, -113.25},
      {ReplaceAll(fixture, heading, "   point   1    nuclear coord\n"),
       "run.out, line 22: A table of nuclear coordinates has lost its heading (\"point N nuclear coordinates\"); its "
       "step is left out.",
       1, -113.25},
  };
  for (const auto& [damaged, note, steps, energy] : cases) {
    SCOPED_TRACE(note);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", damaged);
    EXPECT_EQ(record.NumberOfSteps(), steps);
    EXPECT_EQ(record.steps.back().energy1, energy);
    if (note.empty()) {
      EXPECT_THAT(messages.texts, testing::IsEmpty());
    } else {
      EXPECT_THAT(messages.texts, ElementsAre(note));
    }
  }
}

// A number that does not read, a row with a number too many or a mark too few is never read as another structure or
// as shifted columns: the file is refused by its line, or the table is left out with a message that names it.
TEST(MolecularLog, DamagedRowsAreRefusedOrLeftOutByName) {
  const struct {
    const char* name;
    const char* clean;
    const char* damaged;
    const char* problem;  // in the refusal, or in the message when a table is left out
    const char* table;    // that is left out; none where the file is refused
  } cases[] = {
      {"gamess_uk.out", "8.0  2.2676712  0.0000000", "8.0  ****  0.0000000", "line 9: \"****\" is not a number",
       nullptr},
      {"gamess_uk.out", "2.1316110  8.00", "2.1316110  8.00  1.0", "line 25: A nuclear coordinate row", nullptr},
      {"gamess_uk.out", "   point   0    nuclear coordinates\n",
       " total number of atoms                   3\n   point   0    nuclear coordinates\n",
       "line 11: The run has 3 atoms, and its molecular geometry lists 2", nullptr},
      {"gamess_uk.out", "     3     1     0.90000000         24.4902        0.0000\n", "",
       "line 42: 3 orbitals follow a table of 2 orbital energies", "orbitals"},
      {"gamess_uk.out", "   point   0    nuclear coordinates\n", "",
       "line 18: Point 1 of the nuclear coordinates comes where point 0 belongs", nullptr},
      {"gamess_uk.out", "0.10000  0.10000  0.00000\n          y", "0.10000  0.10000  0.00000  0.1\n          y",
       "line 61: A row of a table holds 7 numbers, not 6", "vibrations"},
      {"gamess_us.out", "OXYGEN      8.0     0.0000000000", "OXYGEN      8.0     abc",
       "line 5: \"abc\" is not a number", nullptr},
      {"gaussian.out", "0.99000   0.25000", "0.99000   0.25000   0.50000", "line 43: A row of a table holds 3 numbers",
       "orbitals"},
      {"gaussian.out", "(SG)--O   (PI)--V", "(PI)--V", "line 41: 2 orbitals have 1 marks", "orbitals"},
      {"gaussian.out", "   2        2PZ ", "            2PZ ",
       "line 44: The row of basis function 2 is out of its place", "orbitals"},
      {"gaussian.out", "   3     2     8         -0.60000", "   3     2     8         ****",
       "line 70: A row of a table lacks a number", "vibrations"},
      {"gaussian.out", "   3     2     8         -0.60000", "   *     2     8         -0.60000",
       "line 70: Atom 2 lacks the rows of some", "vibrations"},
      {"gaussian.out", "   2     2     8          0.00000\n", "", "line 69: The row of coordinate 3 of atom 2 is out",
       "vibrations"},
      {"gaussian.out", "                           1         2\n", "                           1         *\n",
       "line 40: A row of column numbers does not read", "orbitals"},
      {"gamess_uk.out", "     2     1     0.12500000", "     2     1     ****",
       "line 32: The orbital energy \"****\" is not a number", "orbital energies"},
      // A column more than the first row's would be read as the occupancy.
      {"gamess_uk.out", "     2     1     0.12500000          3.4014        0.0000",
       "     2     1     0.12500000          3.4014        2.0000        0.0000",
       "line 32: An orbital's row is not its number, its irrep and its energy as in the first row", "orbital energies"},
      {"gamess_uk.out", "  0.0000000  0.0000000  2.1316110  8.00  o\n", "",
       "line 25: The nuclear coordinates hold 1 atoms, the first block 2", nullptr},
      {"gamess_uk.out", "6.00  c\n  0.0000000  0.0000000  2.1316110", "8.00  o\n  0.0000000  0.0000000  2.1316110",
       "line 24: Nuclear coordinate row 1 holds another element", nullptr},
      {"gaussian.out", "   1     2     8          0.00000\n", "   1     2     8\n",
       "line 68: A row of the modes lacks its numbers", "vibrations"},
      {"gamess_uk.out", "-20.5000   0.1250   0.9000", "abc   0.1250   0.9000", "line 38: A row of orbital energies",
       "orbitals"},
      {"gamess_uk.out", "-20.5000   0.1250   0.9000", "-20.5000   ****   0.9000", "line 38: A row of orbital energies",
       "orbitals"},
      {"gamess_uk.out", "   2  1 c  z      0.1000 -10.5000   0.1000\n",
       "   2  1 c  z      0.1000 -10.5000   0.1000\n   2  1 c  z      0.1000 -10.5000   0.1000\n",
       "line 44: The row of basis function 3 is out of its place", "orbitals"},
      {"gamess_uk.out", "   3  2 o  s", "   3  1.2.3 o  s", "line 44: A row of the orbitals names no atom", "orbitals"},
      {"gamess_uk.out", " total energy       -113.2500000000", " total energy",
       "line 27: The total energy has no value", nullptr},
      {"gamess_uk.out", "  0.0000000  0.0000000  2.1316110  8.00  o\n",
       "  0.0000000  0.0000000  2.1316110  8.00  o\n  0.0000000  0.0000000  2.1316110  8.00  o\n",
       "line 26: The nuclear coordinates hold more atoms than the first block's 2", nullptr},
      {"gamess_uk.out", "     2  o   8.0   8.20000   8.10000\n",
       "     2  o   8.0   8.20000   8.10000\n     2  o   8.0   8.20000   8.10000\n",
       "line 50: The charges have more rows than there are atoms", "charges"},
      {"gamess_uk.out", "     1  c   6.0   5.80000   5.90000\n", "",
       "line 48: The charge of atom 1 is out of its place", "charges"},
      {"gaussian.out", "=  -113.250000", "=  abc", "line 20: \"abc\" is not a number", nullptr},
      {"gaussian.out", "  2  8  0  0.000000  0.000000  1.128000", "  8  0  0.000000  0.000000  1.128000",
       "line 17: The row of centre 2 is out of its place", nullptr},
      {"gamess_us.out", "IS     -113.2500000000", "IS     ****", "line 25: \"****\" is not a number", nullptr},
      {"adf.out", "2.O   0.000000  0.000000  1.128000", "2.O   0.000000  1.2.3  1.128000",
       "line 37: \"1.2.3\" is not a number", nullptr},
      {"adf.out", "0.2000   -0.2000", "0.2000   ****", "line 18: \"****\" is not a number", "charges"},
      {"adf.out", "0.2000   -0.2000", "0.2000   abc", "line 18: \"abc\" is not a number", "charges"},
      {"adf.out", "    0.2000   -0.2000\n", "", "line 18: The table of gross charges holds none", "charges"},
      {"adf.out", " Net Total:  0.00000000\n Vib", " Vib", "line 19: The table of gross charges does not end",
       "charges"},
      {"adf.out", "  1.C   0.000  0.000  0.800\n", "  1.C   0.000  0.000  0.800\n  1.C   0.000  0.000  0.800\n",
       "line 26: The row of atom 2 is out of its place", "vibrations"},
      {"adf.out", "   1.C   0.000000  0.000000  0.000000\n   2.O   0.000000  0.000000  1.128000",
       "   1.C   0.000000  0.000000  0.000000\n   1.C   0.000000  0.000000  0.000000", "line 37: The row of atom 2",
       nullptr},
      {"adf.out", "   2.O   0.000000  0.000000  1.128000\n", "",
       "line 37: The table of coordinates holds 1 atoms, but the geometry has 2", nullptr},
      {"adf.out", "   2.O   0.000000  0.000000  1.128000", "   ****.O   0.000000  0.000000  1.128000",
       "line 37: An atom's row does not begin with its number", nullptr},
      {"adf.out", "1.2000   8.00  8.00", "1.2000   8.00", "line 10: The row of atom 2 has 6 columns, not 7", nullptr},
      {"adf.out", " Coordinates in Geometry Cycle 1\n", "", "line 33: Geometry cycle 2 comes where cycle 1 belongs",
       nullptr},
      {"adf.out", " Coordinates in Geometry Cycle 2\n", " Coordinates in Geometry Cycle\n",
       "line 34: The geometry cycle \"\" is not a whole number", nullptr},
      {"turbomole.out", "0.00000000  2.26767120", "0.00000000  2.2676.7120", "line 4: \"2.2676.7120\" is not", nullptr},
      // The precise table followed by a block whose column number does not read.
      {"gaussian.out", "   3     2     8         -0.60000\n",
       "   3     2     8         -0.60000\n                          abc\n                          SG\n"
       "       Frequencies ---  2180.5000\n",
       "line 71: A row of column numbers does not read", "vibrations"},
      {"gamess_us.out", "    3  O  2XXXX   0.010000   0.750000\n",
       "    3  O  2XXXX   0.010000   0.750000\n    3  O  2XXXX   0.010000   0.750000\n",
       "line 37: A block of orbitals has more rows than the 3 basis functions", "orbitals"},
      {"turbomole.out", "2o     -0.20000", "2o     ****", "line 20: A charge is missing", "charges"},
      {"turbomole.out", "2o     -0.20000", "2o    ", "line 20: The row of atom 2 does not hold the 3 numbers",
       "charges"},
      {"turbomole.out", "  0.00000000  0.00000000  2.26767120    o      8.000     0\n", "",
       "line 8: The geometry holds 2 atoms, and differs from the first one of 1 atoms", nullptr},
      {"turbomole.out", "  0.00000000  0.00000000  2.13161100    o      8.000     0\n\n NORMAL",
       "  0.00000000  0.00000000  2.13161100    o      8.000\n\n NORMAL",
       "line 23: An atom's row has 5 columns, and its heading names 6", nullptr},
      {"turbomole.out", "     frequency         i12.50  2170.50\n", "",
       "line 27: A table of vibrations is left out: modes 1 to 2 have no row of frequencies", "vibrations"},
      {"turbomole.out", "          y  0.10000  0.00000\n",
       "          y  0.10000  0.00000\n          y  0.10000  0.00000\n",
       "line 37: The row of z of atom 1 is out of its place", "vibrations"},
      {"mpqc_water.out", "0.7408667108", "0.74086.67108", "line 60: \"0.74086.67108\" is not a number", nullptr},
      {"mpqc_water.out", "       2     H [    0.7591368627", "       3     H [    0.7591368627",
       "line 130: The row of atom 2 is out of its place", nullptr},
      {"mpqc_water.out", "       3     H [   -0.7591368627    -0.0000000000    -0.5443689719]\n", "",
       "line 131: The geometry holds 2 atoms, and differs from the first one of 3 atoms", nullptr},
      {"gaussian.out", " EUMP2 =    -0.11350000000000D+03", "",
       "line 21: The MP2 line \"E2 = ...\" does not give EUMP2", nullptr},
      {"gaussian.out", "                           1         2\n", "", "line 40: A block of orbitals is not numbered",
       "orbitals"},
      {"gaussian.out", "                           1         2\n", "                           *         2\n",
       "line 40: A row of column numbers does not read", "orbitals"},
      {"gaussian.out", "     3 basis functions,", "       basis functions,",
       "line 39: The number of basis functions is not given before the orbitals", "orbitals"},
      {"gaussian.out", "   3 2   O  3D 0", "   3   O  3D 0",
       "line 45: The row of basis function 3 names no atom and function", "orbitals"},
      {"gaussian.out", "   3     2     8         -0.60000\n",
       "   3     2     8         -0.60000\n                           2\n                          SG\n"
       "       Frequencies ---  2180.5000\n    Reduced masses ---    13.4388\n Coord Atom Element:\n"
       "   1     1     6          0.00000\n   2     1     6          0.00000\n   3     1     6          0.80000\n"
       "   1     2     8          0.00000\n   2     2     8          0.00000\n   3     2     8         -0.60000\n",
       "line 81: Modes 2 to 2 have lost their row of IR intensities (\"IR Inten\")", "vibrations"},
      // The only block, under a heading that names IR intensities, without them; without an atom's rows, which are
      // left out only for a frozen atom, where the squares of the others' displacements sum to 1.
      {"gaussian.out", "    IR Intensities ---    70.1234\n", "",
       "line 69: Modes 1 to 1 have lost their row of IR intensities (\"IR Inten\")", "vibrations"},
      {"gaussian.out", "   1     2     8          0.00000\n   2     2     8          0.00000\n   3     2     8         -0.60000\n",
       "", "line 67: The displacements of mode 1 are not those of a whole mode: a row of an atom is lost",
       "vibrations"},
      {"gaussian.out", "   3     2     8         -0.60000\n",
       "   3     2     8         -0.60000\n                           2\n                          SG\n"
       "       Frequencies ---  2180.5000\n    IR Intensities ---    70.1234\n Coord Atom Element:\n"
       "   1     1     6          0.00000\n   2     1     6          0.00000\n   3     1     6          0.80000\n",
       "line 78: Modes 2 to 2 move other atoms than the modes before", "vibrations"},
      {"gaussian.out", "   3     2     8         -0.60000\n",
       "   3     2     8         -0.60000\n                           2\n                          SG\n"
       "    Reduced masses ---    13.4388\n    IR Intensities ---    70.1234\n Coord Atom Element:\n"
       "   1     1     6          0.00000\n   2     1     6          0.00000\n   3     1     6          0.80000\n"
       "   1     2     8          0.00000\n   2     2     8          0.00000\n   3     2     8         -0.60000\n",
       "line 73: Modes 2 to 2 have no row of frequencies", "vibrations"},
      // A block of the precise table that lost its column numbers, or has them twice.
      {"gaussian.out", "   3     2     8         -0.60000\n",
       "   3     2     8         -0.60000\n                          SG\n       Frequencies ---  2180.5000\n",
       "line 71: A row of column numbers does not read", "vibrations"},
      {"gaussian.out", "   3     2     8         -0.60000\n",
       "   3     2     8         -0.60000\n                           2\n                           2\n"
       "                          SG\n       Frequencies ---  2180.5000\n",
       "line 72: The column numbers of a block of modes are given twice", "vibrations"},
      // Rows lost or given twice in tables that a count, a numbering or another table holds them to.
      {"gaussian.out", "  2  8  0  0.000000  0.000000  1.128000", "  2  0  0.000000  0.000000  1.128000",
       "line 17: The row of centre 2 lacks a number", nullptr},
      {"gaussian.out", " # PBEPBE/STO-3G opt freq\n",
       " # PBEPBE/STO-3G opt freq\n NAtoms=      3 NQM=        3 NQMF=       0\n",
       "line 11: The table lists 2 atoms, and the job has 3", nullptr},
      {"gaussian.out", "     3 basis functions,", " NAtoms=    3 NActive=    3 NUniq=    2\n     3 basis functions,",
       "line 19: The job has 3 atoms, and its table lists 2", nullptr},
      {"gaussian.out", "     2  O   -0.200000\n", "     2  O   -0.200000\n     2  O   -0.200000\n",
       "line 51: The charges have more rows than there are atoms", "charges"},
      {"gaussian.out", "     1  C    0.200000\n", "", "line 49: The charge of atom 1 is out of its place", "charges"},
      // A charge cut out of a row of charges and spin densities would leave the spin density for it.
      {"gaussian.out", " Mulliken charges:\n               1\n     1  C    0.200000\n     2  O   -0.200000\n",
       " Mulliken charges and spin densities:\n               1          2\n     1  C    0.000000\n"
       "     2  O   -0.200000   0.000000\n",
       "line 49: The row of the charge of atom 1 holds 1 numbers, not 2", "charges"},
      {"gaussian.out", "<S**2>=0.000\n",
       "<S**2>=0.000\n Excited State   1:      Singlet-PI     9.5000 eV  130.51 nm  f=0.0100  <S**2>=0.000\n",
       "line 56: The row of excited state 2 is out of its place", "excited states"},
      {"gaussian.out", "<S**2>=0.000\n", "<S**2>=0.000\n Excited State   2:      Singlet-PI     9.5000 eV\n",
       "line 56: Excited state 2 is cut short", "excited states"},
      {"gaussian.out", "Excited State   1:", "Excited State   ****", "line 55: The row of excited state 1 is out",
       "excited states"},
      {"gamess_us.out", "OXYGEN      8.0   0.0000000000   0.0000000000   1.1280000000\n",
       "OXYGEN      8.0   0.0000000000   0.0000000000   1.1280000000\n OXYGEN      8.0   0.0 0.0 1.128\n",
       "line 25: The table lists 3 atoms, and the first 2", nullptr},
      {"gamess_us.out", " CARBON      6.0     0.0000000000        0.0000000000        0.0000000000\n",
       " CARBON      6.0     0.0000000000        0.0000000000        0.0000000000\n"
       " CARBON      6.0     0.0000000000        0.0000000000        0.0000000000\n",
       "line 7: The run has 2 atoms, and its first table lists 3", nullptr},
      // A block of modes that lost its frequencies, or its intensities while another gives them.
      {"gamess_us.out", "       FREQUENCY:        12.50 I   2170.50\n", "",
       "line 50: A block of modes has lost its frequencies", "vibrations"},
      {"gamess_us.out", "          Z  0.10000  -0.60000\n",
       "          Z  0.10000  -0.60000\n\n                          3\n       FREQUENCY:      2200.00\n\n"
       "  1   C   X  0.10000\n          Y  0.10000\n          Z  0.10000\n"
       "  2   O   X  0.10000\n          Y  0.10000\n          Z  0.10000\n",
       "line 62: The blocks of modes do not all give IR intensities (at modes 3 to 3)", "vibrations"},
      {"gamess_us.out", "          Z  0.10000  -0.60000\n",
       "          Z  0.10000  -0.60000\n\n                          3\n       FREQUENCY:      2200.00\n"
       "        SYMMETRY:         A\n    IR INTENSITY:      0.10000\n\n"
       "  1   C   X  0.10000\n          Y  0.10000\n          Z  0.10000\n"
       "  2   O   X  0.10000\n          Y  0.10000\n          Z  0.10000\n",
       "line 64: The blocks of modes do not all give their symmetries (at modes 3 to 3)", "vibrations"},
      {"gamess_us.out", "                      1          2\n", "", "line 31: A block of orbitals is not numbered",
       "orbitals"},
      {"gamess_us.out", "                      1          2\n", "                      1.2.3          2\n",
       "line 32: A block of orbitals is not numbered", "orbitals"},
      // The same row twice in every table: the tables agree, and no two atoms share a place.
      {"turbomole.out", "    o      8.000     0\n", "    o      8.000     0\n  0 0 0    o      8.000     0\n",
       "line 5: An atom's row gives the place of an atom before it", nullptr},
      {"turbomole.out", "    c        1     15", "    c        2     15",
       "line 14: The basis set's table counts 2 atoms of type c, and the coordinates 1", nullptr},
      {"adf.out", "    2  O   0.0000  0.0000  1.2000", "    2  O   0.0000  1.2000",
       "line 10: The row of atom 2 has 6 columns, not 7", nullptr},
      {"adf.out", "   1.C   0.000000  0.000000  0.000000\n", "", "line 31: The row of atom 1 is out of its place",
       nullptr},
      {"adf.out", "0.2000   -0.2000", "abc   -0.2000", "line 18: \"abc\" is not a number", "charges"},
      {"adf.out", "  2.O   0.000  0.000 -0.600\n", "  2.O   0.000  0.000 -0.600\n  2.O   0.000  0.000 -0.600\n",
       "line 27: The modes have more rows than there are atoms", "vibrations"},
      {"adf.out", "             2170.500\n", "", "line 23: A block of modes has lost its frequencies", "vibrations"},
      {"adf.out", "  2.O   0.000  0.000 -0.600\n",
       "  2.O   0.000  0.000 -0.600\n\n             ****\n       ------------------\n"
       "  1.C   0.000  0.000  0.800\n  2.O   0.000  0.000 -0.600\n",
       "line 29: The frequencies of a block of modes do not read", "vibrations"},
      {"turbomole.out", "    2o     -0.20000", "    3o     -0.20000",
       "line 20: The charge of atom 2 is out of its place", "charges"},
  };
  for (const auto& [name, clean, damaged, problem, table] : cases) {
    SCOPED_TRACE(damaged);
    const std::string text = ReadWholeFile(FixturePath("molecular") / name);
    ASSERT_NE(text.find(clean), std::string::npos);
    const std::string broken = ReplaceAll(text, clean, damaged);
    if (!table) {
      EXPECT_THAT([&] { OpenText("run.out", broken); }, FailsWith(std::string{"run.out, "} + problem));
      continue;
    }
    const CapturedMessages messages;
    const molData record = OpenText("run.out", broken);
    EXPECT_EQ(Symbols(record), "C O");
    EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr(std::string{"A table of "} + table + " is left out"),
                                                  HasSubstr(std::string{"run.out, "} + problem))));
  }
}

// The precise table comes first, and the usual one, with two decimals, after it under a heading of its own.
TEST(MolecularLog, GaussianModesAreReadFromThePreciseTable) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  // Displacements of five decimals, whose squares sum to 1 within their rounding.
  const molData record = OpenText(
      "run.out",
      ReplaceAll(ReplaceAll(ReplaceAll(text, "0.80000", "0.79999"), "-0.60000", "-0.60001"), "70.1234", "70.4321"));
  ASSERT_EQ(std::ssize(record.vibrations.at(0).modes), 1);
  const VibrationMode& stretch = record.vibrations[0].modes[0];
  EXPECT_EQ(stretch.frequency, 2170.5);
  EXPECT_EQ(stretch.name, "SG");
  EXPECT_EQ(stretch.intensity, 70.4321);
  EXPECT_THAT(stretch.displacements, ElementsAre(Vector3{0, 0, 0.79999}, Vector3{0, 0, -0.60001}));

  // Intensities too large for their columns are stars: they are shown as 0, and said to be.
  {
    const CapturedMessages messages;
    const molData stars = OpenText("run.out", ReplaceAll(text, "70.1234", "********"));
    EXPECT_EQ(stars.vibrations.at(0).modes.at(0).intensity, 0);
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("IR intensities that do not fit their columns")));
  }

  // A faulty precise table is named, and the usual one read in its place.
  const CapturedMessages messages;
  const molData faulty = OpenText("run.out", ReplaceAll(text, "   3     2     8", "   3     3     8"));
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("does not exist")));
  EXPECT_THAT(faulty.vibrations.at(0).modes.at(0).displacements, ElementsAre(Vector3{0, 0, 0.8}, Vector3{0, 0, -0.6}));

  // An atom's row whose head does not read would end the usual table early, and leave that atom unmoved: that table
  // too is left out, under the note already given.
  const CapturedMessages both;
  const molData none = OpenText("run.out", ReplaceAll(ReplaceAll(text, "   3     2     8", "   3     3     8"),
                                                      "    2   8     0.00", "    *   8     0.00"));
  EXPECT_TRUE(none.vibrations.empty());
  EXPECT_THAT(both.texts, ElementsAre(HasSubstr("A table of vibrations is left out")));

  // So is one whose row lost its atomic number, which the atom's would pass for, or comes out of order.
  for (const auto& [clean, damaged] :
       {std::pair{"     1   6     0.00   0.00   0.80\n", "     1     0.00   0.00   0.80\n"},
        {"     2   8     0.00   0.00  -0.60\n", "     1   6     0.00   0.00   0.80\n"}}) {
    SCOPED_TRACE(damaged);
    const molData lost =
        OpenText("run.out", ReplaceAll(ReplaceAll(text, "   3     2     8", "   3     3     8"), clean, damaged));
    EXPECT_TRUE(lost.vibrations.empty());
  }
}

// Written by MPQC 2.3.1 for an HF/STO-3G optimisation of water, whose minimum is at 0.989 A and -74.9659 hartree.
TEST(MolecularLog, MpqcGivesTheOptimisedWater) {
  const molData record = OpenFixture("mpqc_water.out");
  EXPECT_EQ(record.NumberOfSteps(), 5);
  EXPECT_NEAR(record.atoms[0].GetPosition(4).DistanceTo(record.atoms[1].GetPosition(4)), 0.989, 1e-3);
  EXPECT_NEAR(record.steps[4].energy1.value(), -74.9659, 1e-4);
  EXPECT_NEAR(record.atoms[0].GetCharge(4) + 2 * record.atoms[1].GetCharge(4), 0, 1e-5);
  EXPECT_LT(record.atoms[0].GetCharge(4), -0.3);
}

// A line lost from a geometry or after it: its unit, the heading of its rows, the heading of the charges, and the
// energies of other geometries after the run's value (a frequency run's displaced ones, which are not printed).
TEST(MolecularLog, MpqcTellsTheLinesAGeometryLost) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "mpqc_water.out");
  const molData clean = OpenText("run.out", text);
  const std::string secondUnit =
      "    unit = \"angstrom\"\n    {  n atoms                        geometry                     }={\n"
      "       1     O [    0.0000000000     0.0000000000     0.0953434727]";
  ASSERT_NE(text.find(secondUnit), std::string::npos);
  const std::string headingOfRows =
      "    {  n atoms                        geometry                     }={\n"
      "       1     O [    0.0000000000     0.0000000000     0.0953434727]";
  EXPECT_THAT([&] { OpenText("run.out", ReplaceAll(text, secondUnit, secondUnit.substr(secondUnit.find('{') - 4))); },
              FailsWith("run.out, line 90: This geometry's unit is not named, the first one's \"angstrom\""));
  EXPECT_THAT(
      [&] { OpenText("run.out", ReplaceAll(text, headingOfRows, headingOfRows.substr(headingOfRows.find('\n') + 1))); },
      FailsWith("run.out, line 93: The heading of the atoms' rows is lost"));
  for (const auto& [lost, added] : {std::pair{"  Natural Population Analysis:\n", ""},
                                    std::pair{"  End Time:", "  total scf energy =  -74.9000000000\n  End Time:"}}) {
    SCOPED_TRACE(lost);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(text, lost, added));
    EXPECT_THAT(messages.texts, testing::IsEmpty());
    EXPECT_EQ(record.NumberOfSteps(), clean.NumberOfSteps());
    EXPECT_EQ(record.steps.back().energy1, clean.steps.back().energy1);
    EXPECT_EQ(record.atoms[0].GetCharge(4), clean.atoms[0].GetCharge(4));
  }
  // An MP2 optimisation prints each step's MP2 energy after its SCF energy, and only the last again as the value.
  std::istringstream lines(text);
  std::string withMp2, line;
  while (std::getline(lines, line)) {
    withMp2 += line + "\n";
    if (line.starts_with("  total scf energy ="))
      withMp2 += Sprintf("  MP2 energy [au]:   %.12f\n", std::stod(std::string{After(line, "=")}) - 0.2);
  }
  const molData correlated = OpenText("run.out", ReplaceAll(withMp2, "Value of the MolecularEnergy:  -74.9659011923",
                                                            "Value of the MolecularEnergy:  -75.1659011923"));
  ASSERT_EQ(correlated.NumberOfSteps(), clean.NumberOfSteps());
  for (int step = 0; step < clean.NumberOfSteps(); ++step)
    EXPECT_NEAR(correlated.steps[step].energy1.value(), clean.steps[step].energy1.value() - 0.2, 1e-9) << step;
}

// The geometry is held to the molecular formula printed before it, the natural charges to their numbering and to the
// nuclear charge less the populations of each row.
TEST(MolecularLog, MpqcHoldsItsGeometryAndChargesToWhatElseItPrints) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "mpqc_water.out");
  const std::string lastAtom = "       3     H [   -0.7408667108    -0.0000000000    -0.5431681817]\n";
  ASSERT_NE(text.find(lastAtom), std::string::npos);
  EXPECT_THAT([&] { OpenText("run.out", ReplaceAll(text, lastAtom, "")); },
              FailsWith("The geometry holds 2 atoms, its molecular formula 3"));
  // A step's geometry that lost its heading would leave its energy to the geometry before.
  const std::string heading = "  Molecular formula: H2O\n  molecule<Molecule>: (\n";
  ASSERT_NE(text.find(heading), std::string::npos);
  EXPECT_THAT([&] { OpenText("run.out", ReplaceAll(text, heading, "  Molecular formula: H2O\n")); },
              FailsWith("run.out, line 53: The new geometry announced here is not printed after it"));
  const std::array<std::string, 3> cases[] = {
      {"      2    H    0.182945  0.817055\n",
       "      2    H    0.182945  0.817055\n      2    H    0.182945  0.817055\n",
       "The charge of atom 3 is out of its place"},
      {"-0.365890  3.772703", "3.772703", "The charge of atom 1 is not its nuclear charge less its populations"},
      {"3.772703  4.593187", "3.772703", "The charge of atom 1 is not its nuclear charge less its populations"},
      {"      3    H    0.182945  0.817055", "      3    H    0.817055", "A row of the charges lacks a number"},
      {"      3    H    0.182945", "      3    O    0.182945", "The charge of atom 3 is out of its place"},
  };
  for (const auto& [clean, damaged, problem] : cases) {
    SCOPED_TRACE(damaged);
    ASSERT_NE(text.find(clean), std::string::npos);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(text, clean, damaged));
    EXPECT_EQ(Symbols(record), "O H H");
    EXPECT_FALSE(record.values.hasCharge1);
    EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("A table of charges is left out"),
                                                  HasSubstr("run.out, line "), HasSubstr(problem))));
  }
}

TEST(MolecularLog, CutOffAnywhereItShowsBothAtomsOrFails) {
  for (const char* name : {"gaussian.out", "gamess_us.out", "gamess_uk.out", "adf.out", "turbomole.out"}) {
    const std::string text = ReadWholeFile(FixturePath("molecular") / name);
    for (std::size_t length = 0; length < text.size(); length += 11) {
      const CapturedMessages quiet;
      try {
        EXPECT_EQ(Symbols(OpenText("run.out", text.substr(0, length))), "C O") << name << " cut at " << length;
      } catch (const Error&) {
        EXPECT_LT(length, text.size() / 2) << name;
      }
    }
  }
}

namespace osprey {
namespace {

// The real files of the samples folder beside the checkout (or named by OSPREY_SAMPLES); they are never committed.
std::optional<Path> SamplesFolder() {
  std::vector<Path> candidates{SourcePath("../shared/samples"), SourcePath("../../shared/samples")};
  if (const char* named = std::getenv("OSPREY_SAMPLES")) candidates.insert(candidates.begin(), named);
  for (const Path& folder : candidates) {
    if (std::filesystem::is_directory(folder / "gaussian")) return folder;
  }
  return std::nullopt;
}

// Lines of the real samples whose loss or repetition changed what they open as, unsaid; and each output cut before
// its closing line.
TEST(MolecularLog, SamplesWithALineLostOrCutSaySo) {
  const std::optional<Path> samples = SamplesFolder();
  if (!samples) GTEST_SKIP() << "the samples folder is not there";
  const auto lines = [&](const char* name) {
    std::vector<std::string> all;
    std::istringstream text{ReadWholeFile(*samples / name)};
    for (std::string line; std::getline(text, line);) all.push_back(line);
    return all;
  };
  const auto join = [](const std::vector<std::string>& kept) {
    std::string text;
    for (const std::string& line : kept) text += line + "\n";
    return text;
  };
  // The line, from 1, that is removed (or, negative, given twice), and what the message says.
  const struct {
    const char* name;
    int line;
    const char* said;
  } cases[] = {
      {"crystal/MgO.out", 535, "gives no total energy"},
      {"crystal/MgO.out", -535, "follows no end of an SCF"},
      {"crystal/Si.out", 551, "gives no total energy"},
      {"crystal/MgO.out", 162, "the conventional cell of the input is shown"},
      {"turbomole/ridft.out", 1093, "The energy before this line is lost"},
      {"turbomole/vib.out", 3122, "The energy before this line is lost"},
      {"adf/ADF2007.01-dvb_gopt.adfout", 5978, "The final geometry of the optimisation is missing"},
  };
  for (const auto& [name, line, said] : cases) {
    SCOPED_TRACE(Sprintf("%s %d", name, line));
    std::vector<std::string> kept = lines(name);
    const std::size_t at = static_cast<std::size_t>(std::abs(line) - 1);
    ASSERT_LT(at, kept.size());
    if (line > 0) {
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), kept[at]);
    }
    const CapturedMessages messages;
    OpenText(Path{name}.filename(), join(kept));
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(said)));
  }
  for (const char* name :
       {"adf/ADF2007.01-NH3.adfout", "adf/ADF2007.01-dvb_gopt.adfout", "adf/ADF2007.01-dvb_ir.adfout",
        "turbomole/ridft.out", "turbomole/vib.out", "gulp/example21.gout", "gulp/example8.got"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> kept = lines(name);
    {
      const CapturedMessages messages;
      OpenText(Path{name}.filename(), join(kept));
      EXPECT_THAT(messages.texts, ElementsAre());
    }
    kept.resize(kept.size() * 9 / 10);
    const CapturedMessages messages;
    OpenText(Path{name}.filename(), join(kept));
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("The file ends inside")));
  }
}

// cclib's reading of one log, as the script below prints it.
struct CclibLog {
  std::string name;
  std::vector<std::pair<int, Vector3>> atoms;  // atomic number, angstrom: the last geometry
  std::vector<double> charges;                 // Mulliken, of the last geometry
  std::vector<VibrationMode> modes;
  std::vector<double> intensities;                               // IR, km/mol, of the modes where the file gives them
  std::vector<std::pair<int, std::vector<double>>> orbitalSets;  // of each spin: the HOMO's index from 0, the energies
  std::optional<double> scfEnergy, mp2Energy;                    // hartree, the last ones
};

std::vector<CclibLog> ReadWithCclib(const Path& samples) {
  const std::string printed = RunPython(R"(
import glob, os, sys, logging
try:
    import cclib
except ImportError:
    print("no cclib"); sys.exit()
os.chdir(sys.argv[1])
for name in sorted(glob.glob("gaussian/*") + glob.glob("gamess-us/*") + glob.glob("gamess-uk/*")):
    data = cclib.io.ccread(name, loglevel=logging.ERROR)
    print("file", name)
    for z, xyz in zip(data.atomnos, data.atomcoords[-1]): print("atom", z, *xyz)
    for q in getattr(data, "atomcharges", {}).get("mulliken", []): print("charge", q)
    if hasattr(data, "scfenergies"): print("scf", cclib.parser.utils.convertor(data.scfenergies[-1], "eV", "hartree"))
    if hasattr(data, "mpenergies"): print("mp2", cclib.parser.utils.convertor(data.mpenergies[-1][0], "eV", "hartree"))
    for f, disps in zip(getattr(data, "vibfreqs", []), getattr(data, "vibdisps", [])):
        print("mode", f)
        for d in disps: print("move", *d)
    for ir in getattr(data, "vibirs", []): print("ir", ir)
    if hasattr(data, "mocoeffs"):
        for homo, energies in zip(data.homos, data.moenergies):
            print("orbitals", homo)
            for e in energies: print("energy", cclib.parser.utils.convertor(e, "eV", "hartree"))
)",
                                        {samples.string()});
  std::vector<CclibLog> logs;
  for (const std::string_view line : Split(printed, '\n')) {
    Tokens tokens{line};
    const std::string_view kind = tokens.Next();
    if (kind == "no") return {};
    if (kind == "file") logs.push_back({.name = std::string{tokens.Next()}});
    if (kind == "atom") {
      const int number = tokens.NextInt();
      logs.back().atoms.emplace_back(number, tokens.NextVector());
    }
    if (kind == "charge") logs.back().charges.push_back(tokens.NextDouble());
    if (kind == "scf") logs.back().scfEnergy = tokens.NextDouble();
    if (kind == "mp2") logs.back().mp2Energy = tokens.NextDouble();
    if (kind == "mode") logs.back().modes.push_back({.frequency = tokens.NextDouble()});
    if (kind == "move") logs.back().modes.back().displacements.push_back(tokens.NextVector());
    if (kind == "ir") logs.back().intensities.push_back(tokens.NextDouble());
    if (kind == "orbitals") logs.back().orbitalSets.emplace_back(tokens.NextInt(), std::vector<double>{});
    if (kind == "energy") logs.back().orbitalSets.back().second.push_back(tokens.NextDouble());
  }
  return logs;
}

// cclib may leave out modes that a file prints (the translations and rotations of GAMESS-UK): each of its modes is
// compared with the next of ours of its frequency. Both read Gaussian's precise table where a log has one. GAMESS-UK
// prints the modes twice, without and with the translations and rotations projected out; cclib takes the frequencies
// of the second and the displacements of the first, so there only the frequencies are compared.
void ExpectSameModes(const std::vector<VibrationMode>& ours, const std::vector<VibrationMode>& theirs,
                     bool compareDisplacements) {
  std::size_t next = 0;
  for (const VibrationMode& mode : theirs) {
    while (next < ours.size() && std::abs(ours[next].frequency - mode.frequency) > 1e-3) ++next;
    ASSERT_LT(next, ours.size()) << "no mode of " << mode.frequency << " cm-1";
    const std::vector<Vector3>& moves = ours[next++].displacements;
    if (!compareDisplacements) continue;
    ASSERT_EQ(moves.size(), mode.displacements.size());
    for (std::size_t i = 0; i < moves.size(); ++i)
      EXPECT_THAT(moves[i], IsNear(mode.displacements[i], 1e-9)) << mode.frequency << " cm-1, atom " << i;
  }
}

TEST(MolecularLog, GaussianAndGamessSamplesAgreeWithCclib) {
  const std::optional<Path> samples = SamplesFolder();
  if (!samples) GTEST_SKIP() << "the samples folder is not there";
  const std::vector<CclibLog> logs = ReadWithCclib(*samples);
  if (logs.empty()) GTEST_SKIP() << "cclib is not installed";
  for (const CclibLog& log : logs) {
    SCOPED_TRACE(log.name);
    const molData record = LoadFile(*samples / log.name, {}).at(0)->Current();
    const int frame = record.NumberOfSteps() - 1;
    ASSERT_EQ(record.atoms.size(), log.atoms.size());
    for (std::size_t i = 0; i < log.atoms.size(); ++i) {
      EXPECT_EQ(record.atoms[i].element, log.atoms[i].first) << i;
      EXPECT_THAT(record.atoms[i].GetPosition(frame), IsNear(log.atoms[i].second, 1e-5)) << i;
      if (!log.charges.empty()) {
        EXPECT_NEAR(record.atoms[i].GetCharge(frame), log.charges[i], 1e-6) << i;
      }
    }
    if (!log.modes.empty())
      ExpectSameModes(record.vibrations.at(0).modes, log.modes, !log.name.starts_with("gamess-uk"));
    // Gaussian prints every mode with its intensity in km/mol, to four decimals; GAMESS-US in D^2/amu A^2, to five,
    // which cclib turns into km/mol by its factor 42.255. cclib leaves out GAMESS-US's translations and rotations, so
    // each of its modes is compared with the next of ours of its frequency.
    if (!log.intensities.empty() && !log.name.starts_with("gamess-uk/")) {
      const bool gamess = log.name.starts_with("gamess-us/");
      const double factor = gamess ? 42.255 : 1;
      EXPECT_TRUE(record.values.hasInfraredIntensities);
      EXPECT_EQ(record.vibrations.at(0).intensityUnit, gamess ? "D^2/amu A^2" : "km/mol");
      const std::vector<VibrationMode>& modes = record.vibrations.at(0).modes;
      ASSERT_EQ(log.modes.size(), log.intensities.size());
      std::size_t next = 0;
      for (std::size_t i = 0; i < log.modes.size(); ++i) {
        while (next < modes.size() && std::abs(modes[next].frequency - log.modes[i].frequency) > 1e-3) ++next;
        ASSERT_LT(next, modes.size()) << "no mode of " << log.modes[i].frequency << " cm-1";
        EXPECT_NEAR(modes[next++].intensity * factor, log.intensities[i], (gamess ? 1e-5 : 1e-4) * factor) << i;
      }
    }
    // The SCF energy of the last step under its own name, and a correlated one beside it. cclib's GAMESS-UK MP2 adds
    // the correction in hartree to the SCF energy in eV, so that one is not compared.
    ASSERT_TRUE(log.scfEnergy.has_value());
    EXPECT_EQ(record.values.energy1Name, "SCF Energy");
    EXPECT_NEAR(record.steps.back().energy1.value_or(NAN), *log.scfEnergy, 1e-6);
    if (log.mp2Energy && !log.name.starts_with("gamess-uk")) {
      EXPECT_EQ(record.values.energy2Name, "MP2 Energy");
      EXPECT_NEAR(record.steps.back().energy2.value_or(NAN), *log.mp2Energy, 1e-6);
    }
    // Both spins of an open shell, each orbital with its energy as the coefficients print it (four decimals). cclib
    // keeps the last table; GAMESS-US outputs keep the first as well.
    ASSERT_GE(record.orbitalSets.size(), log.orbitalSets.size());
    const std::size_t earlier = record.orbitalSets.size() - log.orbitalSets.size();
    if (!log.name.starts_with("gamess-us")) {
      EXPECT_EQ(earlier, 0u);
    }
    for (std::size_t set = 0; set < log.orbitalSets.size(); ++set) {
      const OrbitalSet& ours = record.orbitalSets[earlier + set];
      const auto& [homo, energies] = log.orbitalSets[set];
      ASSERT_LE(ours.firstNumber - 1 + ours.orbitals.size(), energies.size());
      for (std::size_t i = 0; i < ours.orbitals.size(); ++i)
        EXPECT_NEAR(ours.orbitals[i].energy, energies[ours.firstNumber - 1 + i], 1e-4) << "set " << set << ", " << i;
      if (ours.homo) {
        EXPECT_EQ(ours.firstNumber - 1 + *ours.homo - 1, homo) << "set " << set;
      }
    }
  }
}

}  // namespace
}  // namespace osprey

// The headings of a Gaussian log's tables, lost or given twice with their rules: the table is refused, or its rows,
// passed over, are said to be left out.
TEST(MolecularLog, GaussianTablesThatLostTheirHeadingSaySo) {
  const std::string rule = " ---------------------------------------------------------------------\n";
  const auto table = [&](const char* heading, const char* z) {
    return Sprintf("                         %s\n", heading) + rule +
           " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
           " Number     Number       Type             X           Y           Z\n" +
           rule + Sprintf("      1          8           0        0.000000    0.000000    %s\n", z) +
           "      2          1           0        0.000000    0.790649   -0.476637\n" + rule;
  };
  const std::string standard = table("Standard orientation:", "0.119159");
  const std::string charges = " Mulliken charges:\n               1\n     1  O   -0.319889\n     2  H    0.319889\n";
  const std::string dipole = " Dipole moment (field-independent basis, Debye):\n";
  const std::string text =
      " This is part of the Gaussian(R) 09 program.\n #P MP2/STO-3G\n" + table("Input orientation:", "0.000000") +
      " Largest concise Abelian subgroup C2      NOp   2\n" + standard +
      " SCF Done:  E(RHF) =  -74.9629282887     A.U. after    5 cycles\n" + charges +
      " Sum of Mulliken charges =   0.00000\n Mulliken charges with hydrogens summed into heavy atoms:\n"
      "               1\n     1  O    0.000000\n Electronic spatial extent (au):  <R**2>=             18.3662\n" +
      charges + " Sum of Mulliken charges =   0.00000\n" + dipole +
      "    X=              0.0000    Y=              0.0000    Z=             -1.5994  Tot=              1.5994\n"
      " Quadrupole moment (field-independent basis, Debye-Ang):\n"
      " Normal termination of Gaussian 09 at Wed Feb 19 07:06:51 2014.\n";
  {
    const CapturedMessages messages;
    const molData record = OpenText("w.log", text);
    EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({0, 0, 0.119159}));
    EXPECT_TRUE(record.dipole);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  const struct {
    std::string from, to, said;
  } said[] = {
      {"                         Standard orientation:\n", "",
       "w.log, line 13: A table of coordinates has lost its heading, as \"Standard orientation:\", and is left out."},
      {"cycles\n Mulliken charges:\n", "cycles\n",
       "w.log, line 24: Mulliken charges have lost their heading and are left out."},
      // The second table's heading lost, after the sum of the first with its hydrogens summed.
      {" Electronic spatial extent (au):  <R**2>=             18.3662\n Mulliken charges:\n",
       " Electronic spatial extent (au):  <R**2>=             18.3662\n",
       "w.log, line 33: Mulliken charges have lost their heading and are left out."},
      {dipole, "", "w.log, line 35: The dipole has lost its heading (\"Dipole moment\") and is left out."},
      // A semi-empirical run prints no quadrupole after it.
      {dipole + "    X=              0.0000    Y=              0.0000    Z=             -1.5994  Tot=              1.5994\n"
                " Quadrupole moment (field-independent basis, Debye-Ang):\n",
       "    X=              0.0000    Y=              0.0000    Z=             -1.5994  Tot=              1.5994\n",
       "w.log, line 35: The dipole has lost its heading (\"Dipole moment\") and is left out."},
  };
  for (const auto& [from, to, note] : said) {
    SCOPED_TRACE(note);
    const CapturedMessages messages;
    OpenText("w.log", ReplaceAll(text, from, to));
    EXPECT_THAT(messages.texts, ElementsAre(note));
  }
  // A line of the table's head given twice, or its last rule, would leave the table without rows.
  const std::string head = " Center     Atomic      Atomic             Coordinates (Angstroms)\n";
  const std::string columns = " Number     Number       Type             X           Y           Z\n";
  for (const std::string& line : {rule, head, columns}) {
    SCOPED_TRACE(line);
    EXPECT_THAT([&] { OpenText("w.log", ReplaceAll(text, standard, ReplaceAll(standard, line, line + line))); },
                testing::ThrowsMessage<Error>(HasSubstr("is not a rule, \"Center ...\", \"Number ...\" and a rule")));
  }
  EXPECT_THAT(
      [&] {
        OpenText("w.log", ReplaceAll(text, standard, ReplaceAll(standard, columns + rule, columns + rule + rule)));
      },
      testing::ThrowsMessage<Error>(HasSubstr("w.log, line 17: The table of an orientation has no rows")));
}

// The whole log gives its orbitals, dipole and charges without a word.
void ExpectOrbitalsDipoleAndChargesUnsaid(const std::string& text) {
  const CapturedMessages messages;
  const molData record = OpenText("run.out", text);
  EXPECT_EQ(record.orbitalSets.size(), 1);
  EXPECT_TRUE(record.dipole);
  EXPECT_TRUE(record.values.hasCharge1);
  EXPECT_THAT(messages.texts, ElementsAre());
}

// Each line lost from the log is said, with the file and line, in the words given beside it.
void ExpectEachLossSaid(const std::string& text, std::span<const std::pair<std::string, const char*>> cases) {
  for (const auto& [lost, said] : cases) {
    SCOPED_TRACE(said);
    ASSERT_NE(text.find(lost), std::string::npos);
    const CapturedMessages messages;
    OpenText("run.out", ReplaceAll(text, lost, ""));
    EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("run.out, line "), HasSubstr(said))));
  }
}

// GAMESS-US headings lost: what they head is said to be left out, by the rules, column names or count they leave.
TEST(MolecularLog, GamessUsTablesThatLostTheirHeadingSaySo) {
  const std::string overline = "          ------------------\n";
  const std::string moments =
      "          ---------------------\n          ELECTROSTATIC MOMENTS\n          ---------------------\n\n"
      " POINT   1           X           Y           Z (BOHR)    CHARGE\n"
      "                 0.075831    0.100631    0.000000        0.00 (A.U.)\n";
  const std::string dipole = "         DX          DY          DZ         /D/  (DEBYE)\n";
  const std::string text =
      ReplaceAll(ReplaceAll(ReadWholeFile(FixturePath("molecular") / "gamess_us.out"), "          MOLECULAR ORBITALS\n",
                            overline + "          MOLECULAR ORBITALS\n"),
                 dipole, moments + dipole);
  ExpectOrbitalsDipoleAndChargesUnsaid(text);
  const std::pair<std::string, const char*> cases[] = {
      {" SYMMETRIES FOR INITIAL GUESS ORBITALS FOLLOW.   BOTH SET(S).\n", "the count of orbitals"},
      {"          MOLECULAR ORBITALS\n", "A heading between two rules is lost"},
      {"          TOTAL MULLIKEN AND LOWDIN ATOMIC POPULATIONS\n", "The atoms' populations have lost their heading"},
      {dipole, "The dipole has lost its heading"},
  };
  ExpectEachLossSaid(text, cases);
}

// GAMESS-UK headings lost: what they head is said to be left out, by the table, rules or column names they leave.
TEST(MolecularLog, GamessUkTablesThatLostTheirHeadingSaySo) {
  const std::string eigenvectors = " eigenvectors\n ------------\n";
  const std::string condensed = " ----- condensed to atoms -----\n\n\n";
  const std::string text = ReplaceAll(ReplaceAll(ReadWholeFile(FixturePath("molecular") / "gamess_uk.out"),
                                                 eigenvectors, " ------------\n" + eigenvectors),
                                      " --- total gross population", condensed + " --- total gross population");
  ExpectOrbitalsDipoleAndChargesUnsaid(text);
  const std::pair<std::string, const char*> cases[] = {
      {"  m.o. irrep        orbital         orbital       orbital\n", "their table of energies"},
      {" eigenvectors\n", "A heading between two rules is lost"},
      {" --- total gross population on atoms ---\n", "The total gross populations on atoms have lost their heading"},
      {" dipole moments\n", "The dipole has lost its heading"},
  };
  ExpectEachLossSaid(text, cases);
}

// A heading lost from a table that each step prints, as a version or a damaged copy may leave out of every one, is
// said once for the file, at the first.
TEST(MolecularLog, GamessHeadingsLostFromEveryStepsTableAreSaidOnce) {
  const std::string us = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const std::string uk = ReadWholeFile(FixturePath("molecular") / "gamess_uk.out");
  const std::string populations = "          TOTAL MULLIKEN AND LOWDIN ATOMIC POPULATIONS\n";
  const std::string dipole = "         DX          DY          DZ         /D/  (DEBYE)\n";
  const std::string moments =
      "          ---------------------\n          ELECTROSTATIC MOMENTS\n          ---------------------\n\n"
      " POINT   1           X           Y           Z (BOHR)    CHARGE\n"
      "                 0.075831    0.100631    0.000000        0.00 (A.U.)\n" +
      dipole + "     0.000000    0.000000    0.122000    0.122000\n";
  const std::string usMoments = ReplaceAll(us, dipole + "     0.000000    0.000000    0.122000    0.122000\n", moments);
  const std::string grossPopulations = " --- total gross population on atoms ---\n";
  const std::string condensed = " ----- condensed to atoms -----\n\n\n" + grossPopulations;
  const std::string ukDipole = " dipole moments\n";
  // Each table twice, the second as the next step's.
  const auto twice = [](const std::string& text, std::string_view from, std::string_view to) {
    const std::size_t begin = text.find(from), end = text.find(to, begin);
    EXPECT_NE(end, std::string::npos);
    const std::string block = text.substr(begin, end - begin);
    return text.substr(0, end) + block + text.substr(end);
  };
  const auto without = [](std::string text, std::initializer_list<std::string_view> headings) {
    for (const std::string_view heading : headings) text = ReplaceAll(text, std::string{heading}, "");
    return text;
  };
  const std::string usPopulations = twice(us, populations, "         DX");
  const std::string usDipoles = twice(usMoments, "          -----------", "     FREQUENCIES");
  const std::string ukPopulations = twice(ReplaceAll(uk, grossPopulations, condensed), " ----- condensed", ukDipole);
  const std::string ukDipoles = twice(uk, ukDipole, " *****");
  const struct {
    std::string sound, damaged;
    const char* said;
  } cases[] = {
      {usPopulations, without(usPopulations, {populations}), "The atoms' populations have lost their heading"},
      {usDipoles, without(usDipoles, {dipole}), "The dipole has lost its heading"},
      {ukPopulations, without(ukPopulations, {grossPopulations}),
       "The total gross populations on atoms have lost their heading"},
      {ukDipoles, without(ukDipoles, {ukDipole}), "The dipole has lost its heading"},
      {uk, without(uk, {"   point   0    nuclear coordinates\n", "   point   1    nuclear coordinates\n"}),
       "A table of nuclear coordinates has lost its heading"},
  };
  for (const auto& [sound, damaged, said] : cases) {
    SCOPED_TRACE(said);
    {
      const CapturedMessages messages;
      OpenText("run.out", sound);
      EXPECT_THAT(messages.texts, ElementsAre());
    }
    const CapturedMessages messages;
    OpenText("run.out", damaged);
    EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("run.out, line "), HasSubstr(said))));
  }
}

// Orbitals whose heading was lost: a block alone is said to be left out; a beta set would run on from the alpha set.
TEST(MolecularLog, GaussianOrbitalsThatLostTheirHeadingSaySo) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string heading = "     Molecular Orbital Coefficients:\n";
  const std::size_t at = text.find(heading), end = text.find("     Density Matrix:\n");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string block = text.substr(at + heading.size(), end - at - heading.size());
  // Version 03 prints the energies' row in capitals.
  for (const std::string& version : {text, ReplaceAll(text, "Eigenvalues --", "EIGENVALUES --")}) {
    EXPECT_EQ(OpenText("run.out", version).orbitalSets.size(), 1);
    const CapturedMessages messages;
    EXPECT_TRUE(OpenText("run.out", ReplaceAll(version, heading, "")).orbitalSets.empty());
    EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("run.out, line 41: "),
                                                  HasSubstr("A block of orbitals has lost its heading"))));
  }
  const std::string alpha = "     Alpha Molecular Orbital Coefficients:\n" + block;
  const std::string beta = "     Beta  Molecular Orbital Coefficients:\n" + block;
  EXPECT_EQ(OpenText("run.out", ReplaceAll(text, heading + block, alpha + beta)).orbitalSets.size(), 2);
  const CapturedMessages messages;
  EXPECT_TRUE(OpenText("run.out", ReplaceAll(text, heading + block, alpha + block)).orbitalSets.empty());
  EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("A block of orbitals begins at 1, after orbital 2")));
}

// The steps of a record are of one molecule: a log of the jobs of ethane, then of methane, keeps ethane's and says
// that the other job is left out, with its energy; so where the job lost its count of atoms, or has the count of the
// first molecule and other elements. A later job of the first molecule is its step again.
TEST(MolecularLog, AGaussianJobOfAnotherMoleculeIsLeftOutAndSaid) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "gaussian_two_molecules.out");
  const std::string count = " NAtoms=      5 NQM=        5 NQMF=       0 NMMI=      0 NMMIF=      0\n";
  const std::size_t second = text.find(" Initial command:", text.find(" Initial command:") + 1);
  ASSERT_TRUE(Contains(text, count) && second != std::string::npos);
  const std::string ethane = text.substr(0, second), fluoro = ReplaceAll(ethane, "      2          1    ",
                                                                          "      2          9    ");
  const auto said = [](int line, const char* how) {
    return Sprintf("run.out, line %d: A job of another molecule than the first job's (%s) is left out, as is each such "
                   "job after it.",
                   line, how);
  };
  const struct {
    std::string text, note;
    int steps;
  } cases[] = {{text, said(28, "5 atoms, not 8"), 1},
               {ReplaceAll(text, count, ""), said(28, "5 atoms, not 8"), 1},
               {text + ReplaceAll(ethane, "0.000000    0.765306", "0.000000    0.775306"), said(28, "5 atoms, not 8"), 2},
               {ethane + fluoro, said(29, "other elements"), 1}};
  for (const auto& [log, note, steps] : cases) {
    SCOPED_TRACE(note);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", log);
    EXPECT_EQ(Symbols(record), "C H H H C H H H");
    ASSERT_EQ(record.NumberOfSteps(), steps);
    for (const StepData& step : record.steps) EXPECT_EQ(step.energy1, -79.8304207439);
    EXPECT_THAT(record.atoms[7].GetPosition(steps - 1), IsNear({0.510273, 0.884352, -1.164490}));
    EXPECT_THAT(messages.texts, ElementsAre(note));
  }
}

// A frequency job of one atom prints the heading of the modes and none under it, then the thermochemistry (the
// layout of a lithium cation's run of version 16).
TEST(MolecularLog, AGaussianFrequencyJobOfAnAtomHasNoModes) {
  const std::string text =
      " This is part of the Gaussian(R) 16 program.\n"
      " #P Geom=AllCheck Guess=TCheck SCRF=Check GenChk RB3LYP/6-31G(d) Freq\n"
      " NAtoms=      1 NQM=        1 NQMF=       0 NMMI=      0 NMMIF=      0\n"
      "                         Standard orientation:                         \n"
      " ---------------------------------------------------------------------\n"
      " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
      " Number     Number       Type             X           Y           Z\n"
      " ---------------------------------------------------------------------\n"
      "      1          3           0        0.000000    0.000000    0.000000\n"
      " ---------------------------------------------------------------------\n"
      " SCF Done:  E(RB3LYP) =  -7.28454439698     A.U. after    1 cycles\n"
      " Low frequencies ---    0.0000    0.0000    0.0000\n"
      " Diagonal vibrational polarizability:\n"
      "        0.0000000       0.0000000       0.0000000\n"
      " Harmonic frequencies (cm**-1), IR intensities (KM/Mole), Raman scattering\n"
      " activities (A**4/AMU), depolarization ratios for plane and unpolarized\n"
      " incident light, reduced masses (AMU), force constants (mDyne/A),\n"
      " and normal coordinates:\n"
      "\n"
      " -------------------\n"
      " - Thermochemistry -\n"
      " -------------------\n"
      " Temperature   298.150 Kelvin.  Pressure   1.00000 Atm.\n"
      " Atom     1 has atomic number  3 and mass   7.01600\n"
      " Molecular mass:     7.01600 amu.\n"
      " Zero-point vibrational energy          0.0 (Joules/Mol)\n"
      "                                    0.00000 (Kcal/Mol)\n"
      " Normal termination of Gaussian 16 at Wed Aug 26 23:47:18 2020.\n";
  const CapturedMessages messages;
  const molData record = OpenText("run.out", text);
  EXPECT_EQ(Symbols(record), "Li");
  EXPECT_EQ(record.steps.at(0).energy1, -7.28454439698);
  EXPECT_TRUE(record.vibrations.empty());
  EXPECT_THAT(messages.texts, ElementsAre());
}

// The usual table of modes whose heading, a block's labels or its atoms' heading was lost or given twice: the modes
// are said to be left out, not read from another job or left without their displacements.
TEST(MolecularLog, GaussianModesThatLostAHeadingSaySo) {
  const std::string fixture = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string heading = " Harmonic frequencies (cm**-1), IR intensities (KM/Mole), Raman scattering\n";
  const std::size_t precise = fixture.find(heading), usual = fixture.find(heading, precise + 1);
  ASSERT_NE(usual, std::string::npos);
  const std::string text = std::string{fixture}.erase(precise, usual - precise);
  ASSERT_EQ(OpenText("run.out", text).vibrations.at(0).modes.at(0).frequency, 2170.5);
  const std::string labels = "                     SG\n", atoms = "  Atom  AN      X      Y      Z\n";
  const std::pair<std::string, const char*> cases[] = {
      {ReplaceAll(text, heading, ""), "The modes have lost their heading (\"Harmonic frequencies\")"},
      {ReplaceAll(text, labels, labels + labels), "Modes 1 to 1 have no row of frequencies"},
      {ReplaceAll(text, atoms, ""), "The rows of the atoms of a block of modes have lost their heading"},
      {ReplaceAll(text, atoms, atoms + atoms), "A block of modes has no rows of atoms under its heading"},
  };
  for (const auto& [damaged, said] : cases) {
    SCOPED_TRACE(said);
    const CapturedMessages messages;
    EXPECT_TRUE(OpenText("run.out", damaged).vibrations.empty());
    EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("run.out, line "), HasSubstr(said))));
  }
  // The precise table first: its heading lost, the usual one would be read in its place; its atoms' heading given
  // twice would leave its modes without displacements.
  const std::string coordinates = " Coord Atom Element:\n";
  ASSERT_NE(fixture.find(coordinates), std::string::npos);
  for (const auto& [damaged, said] :
       {std::pair{std::string{fixture}.erase(precise, heading.size()), "The modes have lost their heading"},
        {ReplaceAll(fixture, coordinates, coordinates + coordinates), "A block of modes has no rows of atoms"}}) {
    SCOPED_TRACE(said);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", damaged);
    EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("run.out, line "), HasSubstr(said))));
  }
}

// The natural charges are read under their summary's heading; without it they are said to be left out. The
// summaries of each spin of an open shell, which are not read, and the breakdown of the populations after the table,
// are no heading lost.
TEST(MolecularLog, GaussianNaturalChargesThatLostTheirHeadingSaySo) {
  const std::string fixture = ReadWholeFile(FixturePath("molecular") / "gaussian.out");
  const std::string heading = " Summary of Natural Population Analysis:\n";
  const std::string table = heading +
                            "\n                                       Natural Population \n"
                            "                Natural  -----------------------------------------------\n"
                            "    Atom  No    Charge         Core      Valence    Rydberg      Total\n"
                            " -----------------------------------------------------------------------\n"
                            "      C    1    0.30000      2.00000     3.60000    0.10000     5.70000\n"
                            "      O    2   -0.30000      2.00000     6.20000    0.10000     8.30000\n"
                            " =======================================================================\n"
                            "   * Total *    0.00000      4.00000     9.80000    0.20000    14.00000\n\n"
                            "                                 Natural Population      \n"
                            " --------------------------------------------------------\n";
  const std::string text = ReplaceAll(fixture, " Dipole moment", table + table + " Dipole moment");
  {
    const CapturedMessages messages;
    EXPECT_TRUE(OpenText("run.out", text).values.hasCharge2);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  const CapturedMessages messages;
  std::string lost = text;
  lost.erase(lost.find(heading), heading.size());
  OpenText("run.out", lost);
  EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("run.out, line "),
                                                HasSubstr("The natural charges have lost their heading"))));
}

// What tells a Turbomole log that it lost a line: the basis set's total counts every atom of the coordinates, the
// embedding of a cluster too; freeh's spectrum lists three modes an atom; a correlated box of energies ends with its
// method's total; each module's "all done" is followed by its time stamp, and the next module's license box by its
// banner.
TEST(MolecularLog, TurbomoleLogsTellTheLinesTheyLost) {
  const auto geometry = [](bool whole) {
    return std::string{"      atomic coordinates            atom    charge  isotop\n"
                       "  0.00000000  0.00000000  0.00000000    mg    12.000     0\n"} +
           (whole ? "  0.00000000  0.00000000  3.97000000    o      8.000     0\n" : "") +
           "  3.97000000  0.00000000  0.00000000    mg    12.000     0\n\n";
  };
  const std::string basis =
      "   type   atoms  prim   cont   basis\n"
      "   ---------------------------------------------------------------------------\n"
      "    mg       1     42     14   def2-TZVP   [5s4p2d|14s10p2d]\n"
      "   ---------------------------------------------------------------------------\n"
      "   total:    3     42     14\n"
      "   ---------------------------------------------------------------------------\n";
  const std::string spectrum =
      "   mode     symmetry     wave number     intensity     selection rules\n"
      "                          cm**(-1)         km/mol\n"
      "     1                        0.00       0.0000000        -       -\n"
      "     9        a            1170.50      70.1200000       YES     YES\n"
      " -----------------------------------------\n";
  const std::string scf = "   |  total energy      =   -275.10000000000  |\n";
  const std::string box =
      "     **********************************************************************\n"
      "     *   RHF  energy                             :   -275.1000000000      *\n"
      "     *   correlation energy                      :     -0.3471278042      *\n"
      "     *                                                                    *\n"
      "     *   Final CC2 energy                        :   -275.4471278042      *\n"
      "     **********************************************************************\n";
  const std::string mp2 = "              *   Final MP2 energy      :   -275.4000000000       *\n";
  const std::string done = "   ****  dscf : all done  ****\n\n\n    2021-03-10 09:06:37.727\n\n";
  const std::string license =
      "  ========================================================================\n"
      "                license information\n"
      "  ========================================================================\n\n"
      "   OpenMP run-time library returned nthreads =  8\n";
  const std::string dscf = " dscf (host) : TURBOMOLE rev. V7.4.1\n" + geometry(true) + basis + scf + done;
  const std::string ricc2 = " ricc2 (host) : TURBOMOLE rev. V7.4.1\n" + geometry(true) + mp2 + box +
                            "   ****  ricc2 : all done  ****\n\n    2021-03-10 09:06:39.407\n";
  const std::string cut = "run.out: The file ends inside the rest of the output, which is left out.";
  const struct {
    std::string text, outcome;  // the refusal or the message; none for a sound log
    const char* energy2Name;
  } cases[] = {
      {dscf + license + ricc2, "", "CC2 Energy"},
      {ReplaceAll(dscf, geometry(true), geometry(false)) + license + ricc2,
       "line 10: The basis set's table counts 3 atoms in all, and the coordinates 2", nullptr},
      {" freeh (host) : TURBOMOLE V7.3\n" + geometry(true) + spectrum + " freeh ended normally\n", "", ""},
      {" freeh (host) : TURBOMOLE V7.3\n" + geometry(false) + spectrum + " freeh ended normally\n",
       "line 9: The spectrum lists 9 modes, and the geometry 2 atoms, of 3 modes each", nullptr},
      {dscf + license + ReplaceAll(ricc2, "     *   Final CC2 energy                        :   -275.4471278042      *\n",
                                   ""),
       "run.out, line 35: The box of energies that ends here has lost its method's total; the step keeps that of the "
       "method before it, if any.",
       "MP2 Energy"},
      {dscf.substr(0, dscf.size() - done.size()) + "   ****  dscf : all done  ****\n\n", cut, ""},
      {dscf + license, cut, ""},
      {dscf + license.substr(0, 80), cut, ""},
  };
  for (const auto& [text, outcome, energy2Name] : cases) {
    SCOPED_TRACE(text);
    if (!energy2Name) {
      EXPECT_THAT([&] { OpenText("run.out", text); }, FailsWith("run.out, " + outcome));
      continue;
    }
    const CapturedMessages messages;
    const molData record = OpenText("run.out", text);
    EXPECT_EQ(record.values.energy2Name, energy2Name);
    if (outcome.empty()) {
      EXPECT_THAT(messages.texts, ElementsAre());
    } else {
      EXPECT_THAT(messages.texts, ElementsAre(outcome));
    }
  }
}

// Turbomole's modes are read under their heading, with the infrared intensities of the file: without it they are
// said to be left out. freeh's table of the spectrum, without modes, is no such loss.
TEST(MolecularLog, TurbomoleModesAreReadUnderTheirHeadingWithTheirIntensities) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "turbomole.out");
  const std::string heading = " NORMAL MODES and VIBRATIONAL FREQUENCIES (cm**(-1))\n";
  ASSERT_NE(text.find(heading), std::string::npos);
  const molData record = OpenText("run.out", text);
  ASSERT_EQ(record.vibrations.at(0).modes.size(), 2u);
  EXPECT_EQ(record.vibrations[0].modes[1].intensity, 70.12);
  EXPECT_TRUE(record.values.hasInfraredIntensities);
  EXPECT_EQ(record.vibrations[0].intensityUnit, "km/mol");
  const std::string spectrum =
      "    VIBRATIONAL SPECTRUM :\n\n"
      "   mode     symmetry     wave number     intensity     selection rules\n"
      "                          cm**(-1)         km/mol\n"
      "     1                        0.00       0.0000000        -       -\n"
      "     5                        0.00       0.0000000        -       -\n"
      "     6        a            2170.50      70.1200000       YES     YES\n\n";
  {
    const CapturedMessages none;
    const std::string freeh = text.substr(0, text.find(heading)) + spectrum + " all done\n ridft ended normally\n";
    EXPECT_TRUE(OpenText("run.out", freeh).vibrations.empty());
    EXPECT_THAT(none.texts, ElementsAre());
  }
  const CapturedMessages messages;
  const molData lost = OpenText("run.out", ReplaceAll(text, heading, ""));
  EXPECT_TRUE(lost.vibrations.empty());
  EXPECT_FALSE(lost.values.hasInfraredIntensities);
  EXPECT_THAT(messages.texts,
              ElementsAre(AllOf(HasSubstr("run.out, line 26: "), HasSubstr("The modes have lost their heading"))));
}

// The geometry's heading names its columns: a table of one atom, with a coordinate cut out, would read the next
// column as one.
TEST(MolecularLog, AnAdfAtomAloneHoldsTheColumnsOfItsHeading) {
  const std::string row = "    1  Mo              0.0000    0.0000    0.0000     42.00      6.00       97.9054\n";
  const std::string log =
      " *   Amsterdam Density Functional  (ADF)         2013.01   *\n"
      " G E O M E T R Y  ***  Single Atom  ***\n\n ATOMS\n"
      " =====                            X Y Z                    CHARGE\n"
      "                                (Angstrom)             Nucl     +Core       At.Mass\n"
      "                       --------------------------    ----------------       -------\n" +
      row + "\n NORMAL TERMINATION\n";
  {
    const CapturedMessages messages;
    const molData record = OpenText("run.out", log);
    EXPECT_EQ(Symbols(record), "Mo");
    EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({0, 0, 0}));
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  EXPECT_THAT(
      [&] {
        OpenText("run.out",
                 ReplaceAll(log, row, "    1  Mo              0.0000    0.0000     42.00      6.00       97.9054\n"));
      },
      FailsWith("run.out, line 8: The row of atom 1 has 6 columns, not 7"));
}

// ADF: a table of gross charges that lost its heading, and a section's title lost from its box of stars, are said.
TEST(MolecularLog, AdfHeadingsLostAreSaid) {
  const std::string text = ReadWholeFile(FixturePath("molecular") / "adf.out");
  const std::string heading =
      " Gross Charges per Atom (Z minus electrons)\n ============================================================\n    "
      "0.2000";
  ASSERT_NE(text.find(heading), std::string::npos);
  const std::string stars = "                                        ***********************************\n";
  const std::string box =
      stars + "                                        *  R U N   T Y P E : FREQUENCIES  *\n" + stars;
  const std::string boxed = ReplaceAll(text, " G E O M E T R Y  ***", box + " G E O M E T R Y  ***");
  {
    const CapturedMessages messages;
    EXPECT_TRUE(OpenText("run.out", text).values.hasCharge1);
    OpenText("run.out", boxed);
    EXPECT_THAT(messages.texts, ElementsAre());
  }
  {
    const CapturedMessages messages;
    EXPECT_FALSE(
        OpenText("run.out",
                 ReplaceAll(text, heading, " ============================================================\n    0.2000"))
            .values.hasCharge1);
    EXPECT_THAT(messages.texts,
                ElementsAre("run.out, line 18: A table of gross charges has lost its heading and is left out."));
  }
  const CapturedMessages messages;
  OpenText("run.out",
           ReplaceAll(boxed, "                                        *  R U N   T Y P E : FREQUENCIES  *\n", ""));
  EXPECT_THAT(messages.texts, ElementsAre(AllOf(HasSubstr("run.out, line 7: "),
                                                HasSubstr("The title of a section between two rules of stars"))));
}

// GAMESS tables of atoms whose heading or rule was lost or given twice are refused, not left without rows.
TEST(MolecularLog, GamessTablesOfAtomsWithoutTheirHeadingAreRefused) {
  const std::string us = ReadWholeFile(FixturePath("molecular") / "gamess_us.out");
  const std::string heading = " COORDINATES OF ALL ATOMS ARE (ANGS)\n";
  const std::string rule = " ------------------------------------------------------------\n";
  const std::size_t second = us.find(heading, us.find(heading) + 1);
  ASSERT_NE(second, std::string::npos);
  const std::string uk = ReadWholeFile(FixturePath("molecular") / "gamess_uk.out");
  const std::string columns =
      "   x   y   z   chg  tag\n ============================================================\n";
  ASSERT_NE(uk.find(columns), std::string::npos);
  const std::pair<std::string, const char*> cases[] = {
      {ReplaceAll(us, heading, heading + heading), "run.out, line 9: The heading of a table of atoms is not followed"},
      {ReplaceAll(us, rule, rule + rule), "run.out, line 11: The table of atoms has no rows under its rule"},
      {std::string{us}.erase(second, heading.size()), "run.out, line 19: A table of atoms has lost its heading"},
      {ReplaceAll(uk, columns, columns + " ============================================================\n"),
       "run.out, line 16: The nuclear coordinates have no rows"},
  };
  for (const auto& [damaged, message] : cases)
    EXPECT_THAT([&] { OpenText("run.out", damaged); }, FailsWith(message)) << message;
}

// A step whose point group the run could not keep prints its standard orientation twice, the second after the group
// is determined anew: the step stands in the second, the frame of its energy, forces and modes.
TEST(MolecularLog, GaussianStepTakesItsRedeterminedStandardOrientation) {
  const std::string rule = " ---------------------------------------------------------------------\n";
  const auto table = [&](const char* heading, const char* x, const char* y) {
    return Sprintf("                         %s\n", heading) + rule +
           " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
           " Number     Number       Type             X           Y           Z\n" +
           rule + "      1          8           0        0.000000    0.000000    0.119159\n" +
           Sprintf("      2          1           0        %s    %s   -0.476637\n", x, y) + rule;
  };
  const std::string scf = " SCF Done:  E(RHF) =  -74.9629282887     A.U. after    5 cycles\n";
  const std::string text =
      " This is part of the Gaussian(R) 09 program.\n #P HF/STO-3G Opt\n" +
      table("Input orientation:", "0.000000", "0.790649") + table("Standard orientation:", "0.000000", "0.790649") +
      scf + table("Input orientation:", "0.000000", "0.791000") +
      table("Standard orientation:", "0.058170", "0.788858") +
      " Unable to use previous symmetry information.  Redetermining point group.\n" +
      table("Standard orientation:", "0.000000", "0.791000") + scf +
      " Normal termination of Gaussian 09 at Wed Feb 19 07:06:51 2014.\n";
  const CapturedMessages messages;
  const molData record = OpenText("w.log", text);
  ASSERT_EQ(record.NumberOfSteps(), 2);
  EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear({0, 0.790649, -0.476637}));
  EXPECT_THAT(record.atoms[1].GetPosition(1), IsNear({0, 0.791, -0.476637}));
  EXPECT_THAT(messages.texts, ElementsAre());
}

}  // namespace
}  // namespace osprey
