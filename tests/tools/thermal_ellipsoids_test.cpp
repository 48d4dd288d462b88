#include "tools/crystal/thermal_ellipsoids.h"

#include <cmath>

#include "support/test_support.h"

namespace osprey {
namespace {

// U along a unit mode of one atom, from the CODATA constants themselves: hbar / (2 m omega) coth(hbar omega / 2kT).
double TextbookMeanSquare(double mass, double wavenumber, double kelvin) {
  constexpr double hbar = 1.054571817e-34, c = 2.99792458e10, k = 1.380649e-23, u = 1.66053906660e-27;
  const double omega = 2 * M_PI * c * wavenumber;
  return hbar / (2 * mass * u * omega) / std::tanh(hbar * omega / (2 * k * kelvin)) * 1e20;
}

molData OneCarbon(std::vector<VibrationSet> sets) {
  molData record;
  record.AddAtom(6, {0, 0, 0}).MutableExtras().mass = 12;
  record.AddAtom(8, {1.2, 0, 0});
  record.atoms[0].fileIndex = 0;
  record.atoms[1].fileIndex = 5;  // beyond every mode's displacements
  record.vibrations = std::move(sets);
  return record;
}

VibrationSet UnitMode(double frequency, FrequencyFactors factors = kFromWavenumber) {
  return {.factors = factors, .modes = {{.frequency = frequency, .displacements = {{3, 0, 0}}}}};
}

TEST(ThermalEllipsoids, AUnitModeGivesTheHarmonicMeanSquareDisplacement) {
  struct Case {
    std::vector<VibrationSet> sets;
    double expected;
  };
  const Case cases[] = {
      {{UnitMode(500)}, 0.0033715},
      {{UnitMode(500 * kTerahertzPerWavenumber, kFromTerahertz)}, 0.0033715},
      {{UnitMode(500), UnitMode(500)}, 0.0033715},  // sets are averaged
      {{UnitMode(500), UnitMode(0), UnitMode(-40)}, 0.0033715 / 3},
  };
  for (const Case& c : cases) {
    molData record = OneCarbon(c.sets);
    CapturedMessages messages;
    ComputeThermalTensors(record, 300, std::nullopt);
    const Matrix3& u = record.atoms[0].Extras().calculatedTensor.value();
    EXPECT_NEAR(u[0].x, c.expected, 2e-7);
    EXPECT_NEAR(u[1].y, 0, 1e-12);
    EXPECT_NEAR(u[0].y, 0, 1e-12);
    EXPECT_THAT(messages.texts, testing::ElementsAre(testing::HasSubstr("missing")));
  }
  EXPECT_NEAR(0.0033715, TextbookMeanSquare(12, 500, 300), 2e-7);
}

TEST(ThermalEllipsoids, TensorsFollowMassWeightingAndStayFiniteWhenCold) {
  // Two atoms in one mode: the unit mass-weighted vector puts more of the motion on the lighter one.
  molData record;
  record.AddAtom(1, {0, 0, 0});
  record.AddAtom(6, {1.1, 0, 0}).MutableExtras().mass = 12;
  record.atoms[0].MutableExtras().mass = 1;
  record.atoms[0].fileIndex = 0;
  record.atoms[1].fileIndex = 1;
  record.vibrations = {{.modes = {{.frequency = 3500, .displacements = {{0, 0, 1}, {0, 0, -1}}}}}};
  ComputeThermalTensors(record, 10, std::nullopt);
  const double h = record.atoms[0].Extras().calculatedTensor->Column(2).z, c = record.atoms[1].Extras().calculatedTensor->Column(2).z;
  ASSERT_TRUE(std::isfinite(h) && std::isfinite(c));
  // e = (1, -sqrt(12)) / sqrt(13) by mass weight; U_i = <Q^2> e_i^2 / m_i.
  const double q = TextbookMeanSquare(1, 3500, 10);
  EXPECT_NEAR(h, q / 13, 1e-7);
  EXPECT_NEAR(c, q * 12 / 13 / 12, 1e-7);
  EXPECT_NEAR(record.atoms[0].Extras().samplePoints.at(0).z, std::sqrt(q / 13), 1e-6);

  record.vibrations[0].massWeighted = true;  // the displacements are e already
  ComputeThermalTensors(record, 10, std::nullopt);
  EXPECT_NEAR(record.atoms[0].Extras().calculatedTensor->Column(2).z, q / 2, 1e-7);
}

// An image whose own index lies past the mode takes the entry of the atom it was made from, and weighs that entry,
// even when that atom itself is gone.
TEST(ThermalEllipsoids, AnImageTakesItsParentsEntry) {
  molData record;
  record.AddAtom(6, {1.1, 0, 0}).MutableExtras().mass = 12;
  record.AddAtom(2, {0, 0, 0}).MutableExtras().mass = 4;
  record.atoms[0].fileIndex = 1;
  record.atoms[1].fileIndex = 9;
  record.atoms[1].parentNumber = 1;
  record.vibrations = {{.modes = {{.frequency = 1000, .displacements = {{0, 0, 1}, {0, 0, -1}}}}}};
  CapturedMessages messages;
  ComputeThermalTensors(record, 300, std::nullopt);
  // e = (2, -sqrt(12)) / 4 by mass weight, so U = <Q^2> e^2 / m is 1/16 of the unit-mass value for both.
  const double q = TextbookMeanSquare(1, 1000, 300);
  for (const AtomRecord& atom : record.atoms) {
    ASSERT_TRUE(atom.Extras().calculatedTensor) << atom.number;
    EXPECT_NEAR(atom.Extras().calculatedTensor->Column(2).z, q / 16, 1e-7) << atom.number;
    EXPECT_EQ(atom.Extras().samplePoints.size(), 1u);
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST(ThermalEllipsoids, OnlyTheChosenAtomsTakePartAndAreReported) {
  molData record = OneCarbon({UnitMode(500)});
  const AtomId carbon = record.atoms[0].id;
  const std::string report = ComputeThermalTensors(record, 300, std::span{&carbon, 1});
  EXPECT_EQ(report,
            "Atom selected: C 1 (Temp: 300K)\nFor the Rest:\n\n"
            "Matrix:   0.0034   0.0000   0.0000\nMatrix:   0.0000   0.0000   0.0000\n"
            "Matrix:   0.0000   0.0000   0.0000\n\n"
            "50%-Matrix:   0.0017   0.0000   0.0000\n50%-Matrix:   0.0000   0.0000   0.0000\n"
            "50%-Matrix:   0.0000   0.0000   0.0000\n\n");
  EXPECT_FALSE(record.atoms[1].Extras().calculatedTensor);
  EXPECT_EQ(record.atoms[0].Extras().samplePoints.size(), 1u);

  EXPECT_EQ(ComputeThermalTensors(record, 300, std::span<const AtomId>{}), "");
  EXPECT_FALSE(record.atoms[0].Extras().calculatedTensor);
  EXPECT_TRUE(record.atoms[0].Extras().samplePoints.empty());
  EXPECT_THAT([&] { ComputeThermalTensors(record, 0, std::nullopt); }, FailsWith("temperature"));
}

}  // namespace
}  // namespace osprey
