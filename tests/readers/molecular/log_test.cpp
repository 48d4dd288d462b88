#include "base/text.h"
#include "readers/molecular/molecular.h"
#include "readers/open_text.h"

namespace osprey {
namespace {

using testing::ElementsAre;

molData OpenFixture(const char* name) { return OpenText("run.out", ReadWholeFile(FixturePath("molecular") / name)); }

TEST(MolecularLog, EachProgramsCarbonMonoxideGivesStepsEnergyChargesAndItsStretch) {
  const struct {
    const char* name;
    int steps, modes;
    double energy, intensity;  // the stretch's IR intensity as the file prints it; 0 where it prints none
  } logs[] = {{"gaussian.out", 2, 1, -113.25, 70.1234},
              {"gamess_us.out", 2, 2, -113.25, 1.5},
              {"gamess_uk.out", 2, 6, -113.25, 0},
              {"adf.out", 2, 1, 0, 0},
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

// Its two Cartesian tables are geometries displaced for the numerical frequencies, not steps.
TEST(MolecularLog, AnAdfFrequencyRunShowsItsEquilibrium) {
  const molData record = OpenFixture("adf_frequencies.out");
  EXPECT_EQ(record.NumberOfSteps(), 1);
  EXPECT_THAT(record.atoms[0].GetPosition(0), IsNear({0, 0, 0}));
  EXPECT_THAT(record.atoms[1].GetPosition(0), IsNear({0, 0, 1.128}));
  EXPECT_EQ(record.vibrations.at(0).modes.at(0).frequency, 2170.5);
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

TEST(MolecularLog, GaussianIsNoCrystalForItsFunctionalAndReadsMp2AndExcitedStates) {
  const molData record = OpenFixture("gaussian.out");
  EXPECT_FALSE(record.cell);
  EXPECT_EQ(record.steps[1].energy2, -113.5);
  EXPECT_EQ(record.orbitalSets.at(0).homo, 1);
  EXPECT_THAT(record.excitedStates, ElementsAre(ExcitedState{"SingletPI", 8.5, "eV", 145.86, "nm", 0.0812}));
}

// Written by MPQC 2.3.1 for an HF/STO-3G optimisation of water, whose minimum is at 0.989 A and -74.9659 hartree.
TEST(MolecularLog, MpqcGivesTheOptimisedWater) {
  const molData record = OpenFixture("mpqc_water.out");
  EXPECT_EQ(record.NumberOfSteps(), 5);
  EXPECT_NEAR(record.atoms[0].GetPosition(4).DistanceTo(record.atoms[1].GetPosition(4)), 0.989, 1e-3);
  EXPECT_NEAR(record.steps[4].energy1, -74.9659, 1e-4);
  EXPECT_NEAR(record.atoms[0].GetCharge(4) + 2 * record.atoms[1].GetCharge(4), 0, 1e-5);
  EXPECT_LT(record.atoms[0].GetCharge(4), -0.3);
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

}  // namespace
}  // namespace osprey
