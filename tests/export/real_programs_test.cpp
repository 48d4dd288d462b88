// Run by scripts/check_real_programs. Each program must accept primitive silicon and find its volume.
#include "base/process.h"
#include "base/text.h"
#include "base/tokens.h"
#include "export/cell_table.h"
#include "export/writers/periodic_inputs.h"

namespace osprey {
namespace {

using testing::HasSubstr;

constexpr double kVolume = 270.107;  // bohr^3, a quarter of (5.43 angstrom)^3

struct DISABLED_RealPrograms : testing::Test {
  TemporaryFolder folder;
  molData silicon = MakeCrystal(CellRecord{Matrix3{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}} * 2.715}, "P 1",
                                {{14, {}}, {14, {0.25, 0.25, 0.25}}});

  std::string Run(const std::vector<std::string>& command) const {
    const ProcessResult result = RunProcess({command, folder.path()});
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    return result.output;
  }

  static double NumberAfter(std::string_view text, std::string_view key) {
    return Tokens{Before(After(text, key), "\n"), "=:"}.NextDouble();
  }
};

TEST_F(DISABLED_RealPrograms, Espresso) {
  folder.Write("Si.UPF", ReadWholeFile("/usr/share/espresso/pseudo/Si.pz-vbc.UPF"));
  const std::string text = ReplaceAll(Written(With(WriteEspressoInput), silicon), "6 6 6", "2 2 2");
  folder.Write("in", ReplaceAll(text, "30.0, ecutrho = 240.0", "10.0"));
  const std::string output = Run({"pw.x", "-in", "in"});
  EXPECT_NEAR(NumberAfter(output, "unit-cell volume"), kVolume, 0.01);
}

TEST_F(DISABLED_RealPrograms, Elk) {
  folder.Write("Si.in", ReadWholeFile("/usr/share/elk-lapw/species/Si.in"));
  for (const bool inBohr : {false, true}) {
    folder.Write("elk.in", Written(With(WriteExcitingInput, {inBohr}), silicon) + "\nmaxscl\n 1\n");
    Run({"elk-lapw"});
    const std::string report = ReadWholeFile(folder / "INFO.OUT");
    EXPECT_NEAR(NumberAfter(report, "Unit cell volume"), kVolume, 0.01);
    EXPECT_EQ(NumberAfter(report, "Number of crystal symmetries"), 48);
  }
}

TEST_F(DISABLED_RealPrograms, Abinit) {
  folder.Write("si.abi", Written(With(WriteAbinitInput), silicon) + "pseudos \"/usr/share/abinit/psp/14si.pspgth\"\n");
  const std::string output = Run({"abinit", "si.abi", "--dry-run"});
  EXPECT_THAT(output, HasSubstr("(#227)"));
  const Vector3 lengths = Tokens{After(output, "   acell ")}.NextVector();
  const std::string rows = ReplaceAll(After(output, "   rprim "), "\n", " ");
  Tokens axes{rows};
  const Matrix3 directions{axes.NextVector(), axes.NextVector(), axes.NextVector()};
  EXPECT_NEAR((Matrix3::Diagonal(lengths) * directions).Determinant(), kVolume, 0.01);
}

}  // namespace
}  // namespace osprey
