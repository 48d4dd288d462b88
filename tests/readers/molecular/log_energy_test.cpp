// Which geometry each step of a log is, and which energy it carries under which name.
#include <tuple>

#include "base/text.h"
#include "readers/open_text.h"

namespace osprey {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::string Fixture(const char* name) { return ReadWholeFile(FixturePath("molecular") / name); }

// A Gaussian table of carbon monoxide, with the oxygen at (x, 0, 0) or (0, 0, x).
std::string GaussianTable(const char* heading, double x, bool alongZ) {
  return Sprintf(
      "     %s\n"
      " ------------------------------------------------------------\n"
      " Center Atomic Atomic Coordinates\n"
      " Number Number Type X Y Z\n"
      " ------------------------------------------------------------\n"
      "  1  6  0  0.000000  0.000000  0.000000\n"
      "  2  8  0  %.6f  0.000000  %.6f\n"
      " ------------------------------------------------------------\n",
      heading, alongZ ? 0.0 : x, alongZ ? x : 0.0);
}

std::string ScfDone(double energy) {
  return Sprintf(" SCF Done:  E(RB3LYP) =  %.7f     A.U. after    9 cycles\n", energy);
}

// A dynamics run prints its standard table once, before the first SCF; an optimisation one after each input table.
TEST(LogSteps, GaussianStandardTablesStandForTheStepsOnlyOneToOne) {
  const std::string head = " This is part of the Gaussian(R) 16 program.\n # BOMD(MaxPoints=2) B3LYP/STO-3G\n";
  const std::string end = " Normal termination of Gaussian 16 at Thu Apr  5 09:06:04 2018.\n";
  const std::string dynamics = head + GaussianTable("Input orientation:", 1.10, false) +
                               GaussianTable("Standard orientation:", 1.10, true) + ScfDone(-113.1) +
                               GaussianTable("Input orientation:", 1.12, false) + ScfDone(-113.2) +
                               GaussianTable("Input orientation:", 1.14, false) + ScfDone(-113.3) + end;
  {
    const CapturedMessages messages;
    const molData record = OpenText("run.out", dynamics);
    ASSERT_EQ(record.NumberOfSteps(), 3);
    for (int step = 0; step < 3; ++step) {
      EXPECT_THAT(record.atoms[1].GetPosition(step), IsNear({1.10 + 0.02 * step, 0, 0}, 1e-9));
      EXPECT_DOUBLE_EQ(record.steps[step].energy1.value_or(NAN), -113.1 - 0.1 * step);
    }
    EXPECT_THAT(messages.texts, IsEmpty());
  }
  // The last point's SCF was not printed: it has no energy, and the steps before keep their own.
  {
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(dynamics, ScfDone(-113.3), ""));
    ASSERT_EQ(record.NumberOfSteps(), 3);
    EXPECT_DOUBLE_EQ(record.steps[0].energy1.value_or(NAN), -113.1);
    EXPECT_DOUBLE_EQ(record.steps[1].energy1.value_or(NAN), -113.2);
    EXPECT_FALSE(record.steps[2].energy1.has_value());
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr("Step 3 of 3 gives no energy")));
  }
  // Each input table with its standard one: the steps are in the standard orientation.
  const std::string optimisation = head + GaussianTable("Input orientation:", 1.10, false) +
                                   GaussianTable("Standard orientation:", 1.10, true) + ScfDone(-113.1) +
                                   GaussianTable("Input orientation:", 1.12, false) +
                                   GaussianTable("Standard orientation:", 1.12, true) + ScfDone(-113.2) + end;
  const molData record = OpenText("run.out", optimisation);
  ASSERT_EQ(record.NumberOfSteps(), 2);
  EXPECT_THAT(record.atoms[1].GetPosition(1), IsNear({0, 0, 1.12}, 1e-9));
  EXPECT_DOUBLE_EQ(record.steps[0].energy1.value_or(NAN), -113.1);
  EXPECT_DOUBLE_EQ(record.steps[1].energy1.value_or(NAN), -113.2);
  // Each job pairs its own tables: a dynamics job, then an optimisation.
  const molData both =
      OpenText("run.out", dynamics + " Link1:  Proceeding to internal job step number  2.\n" + optimisation);
  ASSERT_EQ(both.NumberOfSteps(), 5);
  EXPECT_THAT(both.atoms[1].GetPosition(2), IsNear({1.14, 0, 0}, 1e-9));
  EXPECT_THAT(both.atoms[1].GetPosition(4), IsNear({0, 0, 1.12}, 1e-9));
}

// GAMESS-US heads each SCF's iterations and ends them with "FINAL ... ENERGY IS": without that line the step has no
// energy, and the totals printed later are not taken for it.
TEST(LogSteps, GamessScfWithoutItsFinalEnergySaysSo) {
  const std::string text = Fixture("gamess_us.out");
  const std::string final = " FINAL RHF ENERGY IS     -113.2500000000 AFTER   9 ITERATIONS\n";
  ASSERT_TRUE(Contains(text, final));
  const std::string iterations = " ITER EX DEM     TOTAL ENERGY        E CHANGE  DENSITY CHANGE    DIIS ERROR\n";
  for (const bool lost : {false, true}) {
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(text, final, iterations + (lost ? "" : final)));
    EXPECT_EQ(record.steps.at(1).energy1, lost ? std::optional<double>{} : std::optional{-113.25});
    if (lost) {
      EXPECT_THAT(messages.texts,
                  ElementsAre("run.out, line 25: The SCF gives no final energy (\"FINAL ... ENERGY IS\"); its step has "
                              "none.",
                              HasSubstr("Step 2 of 2 gives no energy")));
    } else {
      EXPECT_THAT(messages.texts, IsEmpty());
    }
  }
}

// GAMESS-UK prints the SCF's total in its final energies, and a correlated method's as "total energy (mp3)": an MP3
// run's is its last, after the MP2 one.
TEST(LogSteps, GamessUkKeepsTheScfEnergyUnderItsName) {
  const std::string text = Fixture("gamess_uk.out");
  const std::string mp2 = " total energy (mp2) -113.5000000000\n";
  const std::string mp3 = " total energy (mp3) -113.6000000000\n";
  ASSERT_TRUE(Contains(text, mp2));
  const struct {
    std::string lines;
    std::optional<double> second;
    const char* name;
  } cases[] = {{mp2, -113.5, "MP2 Energy"},
               {mp3, -113.6, "MP3 Energy"},
               {mp2 + mp3, -113.6, "MP3 Energy"},
               {" total energy (a.u.) -113.6000000000\n", std::nullopt, ""}};
  for (const auto& [lines, second, name] : cases) {
    SCOPED_TRACE(lines);
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(text, mp2, lines));
    EXPECT_EQ(record.steps.at(1).energy1, -113.25);
    EXPECT_EQ(record.values.energy1Name, "SCF Energy");
    EXPECT_EQ(record.steps[1].energy2, second);
    EXPECT_EQ(record.values.energy2Name, name);
    EXPECT_THAT(messages.texts, IsEmpty());
  }
  // The block of an MP2 calculation that lost its total says so.
  const std::string block = " mp2 calculation\n mp2 correlation energy   -0.25\n";
  const CapturedMessages messages;
  const molData record = OpenText("run.out", ReplaceAll(text, mp2, block));
  EXPECT_FALSE(record.steps.at(1).energy2.has_value());
  EXPECT_THAT(messages.texts,
              ElementsAre("run.out, line 28: The MP2 calculation gives no total energy; its step has none."));
  EXPECT_EQ(OpenText("run.out", ReplaceAll(text, mp2, block + mp2)).steps.at(1).energy2, -113.5);
  // The input's echo names the level whose total comes last: without that total's line the MP2 one is said.
  const std::string named = ReplaceAll(text, " G A M E S S - U K\n", " G A M E S S - U K\n >>>>> SCFTYPE MP3\n");
  {
    const CapturedMessages none;
    EXPECT_EQ(OpenText("run.out", ReplaceAll(named, mp2, mp2 + mp3)).steps.at(1).energy2, -113.6);
    EXPECT_THAT(none.texts, IsEmpty());
  }
  const CapturedMessages lost;
  EXPECT_EQ(OpenText("run.out", named).values.energy2Name, "MP2 Energy");
  EXPECT_THAT(lost.texts, ElementsAre("run.out, line 2: The input names MP3, and the run gives no \"total energy "
                                      "(mp3)\"; it shows its MP2 Energy."));
  // Nor is it passed over where no lower total is held.
  const CapturedMessages none;
  EXPECT_FALSE(OpenText("run.out", ReplaceAll(named, mp2, "")).values.hasEnergy2);
  EXPECT_THAT(none.texts, ElementsAre("run.out, line 2: The input names MP3, and the run gives no \"total energy "
                                      "(mp3)\"; it shows no correlated energy."));
}

// A row of orbital energies holds the columns of the first; the table without its rule under the heading is whole.
TEST(LogSteps, GamessUkOrbitalRowsKeepTheirColumns) {
  const std::string text = Fixture("gamess_uk.out");
  const std::string heading = "  m.o. irrep        orbital         orbital       orbital\n ====";
  ASSERT_TRUE(Contains(text, heading));
  const molData clean = OpenText("run.out", text);
  ASSERT_EQ(clean.orbitalSets.size(), 1u);
  {
    // The rule lost: the same orbitals.
    const CapturedMessages messages;
    const std::string ruleLost = ReplaceAll(
        text, "  m.o. irrep        orbital         orbital       orbital\n"
              " ============================================================\n",
        "  m.o. irrep        orbital         orbital       orbital\n");
    ASSERT_NE(ruleLost, text);
    const molData record = OpenText("run.out", ruleLost);
    EXPECT_EQ(record.orbitalSets, clean.orbitalSets);
    EXPECT_THAT(messages.texts, IsEmpty());
  }
  // The irrep lost: the electron volts are no energy, and the orbitals are left out by name. So are they where a
  // block lost its energies, whose orbitals' numbers would be taken for them.
  for (const auto& [clean, damaged, problem] :
       {std::tuple{"     2     1     0.12500000", "     2     0.12500000",
                   "A table of orbital energies is left out: run.out, line 32"},
        {"                -20.5000   0.1250   0.9000\n", "",
         "A table of orbitals is left out: run.out, line 39: A block of orbitals lacks its row of energies"}}) {
    ASSERT_TRUE(Contains(text, clean));
    const CapturedMessages messages;
    const molData record = OpenText("run.out", ReplaceAll(text, clean, damaged));
    EXPECT_THAT(record.orbitalSets, IsEmpty());
    EXPECT_THAT(messages.texts, ElementsAre(HasSubstr(problem)));
  }
}

}  // namespace
}  // namespace osprey
