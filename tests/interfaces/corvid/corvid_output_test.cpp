#include "interfaces/corvid/corvid_output.h"

#include "base/text.h"
#include "interfaces/corvid/corvid_input.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::Not;

using enum CorvidPotentialType;

// No Corvid output is at hand: these are the echoed lines as the read-back takes them apart, a marker in each, its
// values at the pieces that the read-back counts.
const std::vector<std::string> kEcho{
    "Corvid Version 3 (echo of the settings)",
    "GLOBAL = 10",
    "General Cutoff: 7.5 Angstrom",
    "Integration ALGORITHM: velocity (2)",
    "INTERACTION 8 1 of type 2",
    "  UBER2 potential",
    "  cn = 5.000 Dist1 = 1.2346 l1 = 2.500 Epot1 = -0.123457",
    "  cut -> 4.000 Dist2 = 6.5000 l2 = 7.250 Epot2 = 0.500000",
    "END INTERACTION 8 1 of type 2",
    "INTERACTION 22 8 of type 3",
    "  BLBS potential",
    "  r_0 1.9500",
    "INTERACTION 22 22 of type 5",
    "  UBER potential",
    "  Dist = 2.9000 l = 0.350 Epot = -1.500000",
    "INTERACTION 8 8 of type 6",
    "  BLBS_REP potential",
    "  r_0: 2.6000 d_0: 0.1250",
    "INTERACTION 22 8 of type 7",
    "  EXPREP potential",
    "  (no values)",
    "-->RDFDATA 3",
    "--> Ti O 6.500 200",
    "--> Qq O 5.000 100",
    "--> O O 4.000 80",
    "-->RDFSAVE",
    "RDF accounting starts at 1000",
    "Stop RDF at 9000",
    "Sum RDF every 10",
    "Print RDF every 500",
    "Metallic Shielding: l=1.5 s=2.0 zmin=0.5",
    "Number of Steps in run: 10000",
    "Print info every 100 steps",
    "Simple Coulomb Accounting hkl: 2 3 4 cutoff: 12.5",
    "Save Restart every 5000 steps",
    "TProg at 300.0 K",
    "TProg at 350.5 K",
    "TScale at 310.0 K",
    "scale at temperature-diff of 20.0 K",
    "scale temperature every 10 steps",
    "MAXCHARGE 2",
    "  element charge",
    "  charge 2.25",
    "  element 22",
    "  charge -1.5",
    "  element 8",
    "Timestep: 0.001",
    "Simulation starts now...",
    "GLOBAL = 1",
    "INTERACTION 1 1 of type 5",
    "  UBER potential",
    "  Dist = 1 l = 1 Epot = 1",
};

CorvidSettings ReadLines(const std::vector<std::string>& lines) {
  TextFileReader reader = TextFileReader::FromLines(lines);
  return ReadCorvidSettings(reader);
}

TEST(CorvidOutput, ReadsBackTheEchoedSettingsUpToTheStart) {
  const CorvidSettings s = ReadLines(kEcho);
  EXPECT_EQ(s.global, 1);  // "10"
  EXPECT_EQ(s.algorithm, 1);
  EXPECT_EQ(s.cutoff, "7.500000");
  ASSERT_TRUE(s.potentials);
  EXPECT_EQ(*s.potentials, (std::vector<CorvidPotential>{{8, 1, Uber2, {1.2346, 2.5, -0.123457, 4, 5, 6.5, 7.25, 0.5}},
                                                          {22, 8, Blbs, {}},
                                                          {22, 22, Uber, {2.9, 0.35, -1.5}},
                                                          {8, 8, BlbsRep, {2.6, 0.125}},
                                                          {22, 8, ExpRep, {}}}));
  ASSERT_TRUE(s.rdfs);
  EXPECT_EQ(*s.rdfs, (std::vector<CorvidRdf>{{22, 8, 6.5, 200}, {-1, 8, 5, 100}, {8, 8, 4, 80}}));
  EXPECT_TRUE(s.rdfSave);
  EXPECT_EQ(std::vector<std::string>({s.rdfStart, s.rdfEnd, s.rdfInterval, s.rdfPrintout}),
            std::vector<std::string>({"1000", "9000", "10", "500"}));
  EXPECT_TRUE(s.metallicShielding);
  EXPECT_EQ(std::vector<std::string>({s.shieldL, s.shieldS, s.shieldZmin}),
            std::vector<std::string>({"1.500000", "2.000000", "0.500000"}));
  EXPECT_EQ(s.stepCount, "10000");
  EXPECT_EQ(s.outputEvery, "100");
  EXPECT_EQ(s.restartEvery, "5000");
  EXPECT_TRUE(s.useCoulomb);
  EXPECT_EQ(s.coulombKind, 0);
  EXPECT_EQ(std::vector<std::string>({s.coulombH, s.coulombK, s.coulombL, s.simpleCutoff}),
            std::vector<std::string>({"2", "3", "4", "12.500000"}));
  EXPECT_EQ(s.program, (std::vector<CorvidTemperatureRow>{{-1, 300}, {-1, 350.5}}));
  EXPECT_EQ(s.scaleTemperature, 310);
  EXPECT_EQ(s.scaleTempDiff, 20);
  EXPECT_EQ(s.scaleEvery, 10);
  EXPECT_EQ(s.charges, (std::map<int, CorvidCharge>{{22, {CorvidChargeState::Maximum, 2.25}},
                                                     {8, {CorvidChargeState::Maximum, -1.5}}}));
}

TEST(CorvidOutput, ReadsEwaldSummationFromTheNextLine) {
  const CorvidSettings s =
      ReadLines({"Ewald Summation is used for charges", "  vkmax = 27, alpha = 0.35, cutoff = 9.0", "Timestep: 1"});
  EXPECT_TRUE(s.useCoulomb);
  EXPECT_EQ(s.coulombKind, 1);
  EXPECT_EQ(std::vector<std::string>({s.ewaldVkmax, s.ewaldAlpha, s.ewaldCutoff}),
            std::vector<std::string>({"27.000000", "0.350000", "9.000000"}));
  EXPECT_TRUE(s.coulombH.empty());
  EXPECT_FALSE(s.metallicShielding);
  EXPECT_EQ(s.global, -1);     // none reported
  EXPECT_EQ(s.algorithm, -1);  // not "velocity": the output reported none
  EXPECT_FALSE(s.potentials);
  EXPECT_FALSE(s.rdfs);
}

TEST(CorvidOutput, KeepsWhatWasReadWhenTheEchoIsCutOffOrPadded) {
  // Cut off within a block: the pairs before it stay, the cut one is dropped.
  std::vector<std::string> cut(kEcho.begin(), kEcho.begin() + 13);
  cut.emplace_back("  UBER potential");
  const CorvidSettings s = ReadLines(cut);
  ASSERT_TRUE(s.potentials);
  EXPECT_EQ(s.potentials->size(), 2u);

  // Many other lines, and an absurd count that runs into the end of the data.
  std::vector<std::string> padded(300, "  step 0 energy -1234.5 forces 0.0");
  padded.insert(padded.begin() + 100, kEcho.begin() + 4, kEcho.begin() + 9);
  padded.insert(padded.begin() + 200, kEcho.begin() + 12, kEcho.begin() + 15);
  padded.emplace_back("-->RDFDATA 2000000000");
  padded.emplace_back("--> Ti O 6.500 200");
  const CorvidSettings p = ReadLines(padded);
  ASSERT_TRUE(p.potentials);
  EXPECT_EQ(p.potentials->size(), 2u);
  ASSERT_TRUE(p.rdfs);
  EXPECT_EQ(p.rdfs->size(), 1u);

  EXPECT_THAT([] { ReadCorvidSettings(Path{"/nonexistent/corvid.out"}); }, FailsWith("cannot be opened"));
}

TEST(CorvidOutput, AFixtureBecomesAnInputThatKeepsItsValues) {
  const TemporaryFolder folder;
  CorvidSettings s = ReadCorvidSettings(folder.Write("corvid.out", Join(kEcho, "\n") + "\n"));
  s.sorts = {22, 8};
  EXPECT_THAT([&] { WriteCorvidInput(s); }, FailsWith("The BLBS pair Ti-O has no values"));
  s.potentials->at(1).params = {1.95};
  EXPECT_THAT([&] { WriteCorvidInput(s); }, FailsWith("The pair Ti-O has the potential type EXPREP"));
  s.potentials->pop_back();
  // The RDF pair whose first symbol no element has is refused rather than written without it.
  EXPECT_THAT([&] { WriteCorvidInput(s); },
              FailsWith("The radial distribution ?-O has an atom sort that is no element"));
  s.rdfs->erase(s.rdfs->begin() + 1);

  const std::string input = WriteCorvidInput(s);
  EXPECT_TRUE(input.starts_with("GLOBAL\n10\nALGORITHM\nvelocity\nCUTOFF\n7.500000\nINTERACT 4\n"
                                "O H UBER2 1.2346 2.500 -0.123457 4.000 5.000 6.5000 7.250 0.500000\n"
                                "Ti O BLBS 1.9500\nTi Ti UBER 2.9000 0.350 -1.500000\nO O BLBS_REP 2.6000 0.1250\n"
                                "NSTEP\n10000\n"))
      << input;
  EXPECT_THAT(input, HasSubstr("\nRDFDATA 2\nTi O 6.500 200\nO O 4.000 80\nRDFSAVE\nRDFSTART\n1000\n"));
  EXPECT_THAT(input, HasSubstr("\nSIMPLECOULOMB\n2 3 4 12.500000\nMETALLSHIELD\n1.500000 2.000000 0.500000 \n"));
  EXPECT_THAT(input, HasSubstr("\nMAXCHARGE 2\nTi 2.250000\nO -1.500000\n"));
  EXPECT_THAT(input, Not(HasSubstr("\nCHARGE")));
}

}  // namespace
}  // namespace osprey
