// Run by scripts/check_real_programs. Each program must accept the inputs written for a primitive and for centred
// cells, and find their atoms and volume; ABINIT also the number of symmetry operations that spglib finds.
#include <cmath>
#include <map>

#include "base/constants.h"
#include "base/numbers.h"
#include "base/process.h"
#include "base/text.h"
#include "base/tokens.h"
#include "export/cell_table.h"
#include "export/writers/periodic_inputs.h"

namespace osprey {
namespace {

using testing::HasSubstr;

struct RealCrystal {
  std::string name;
  CellConstants constants;  // angstrom and degrees
  std::string group;
  std::vector<TestSite> sites;
  int atoms;  // in the cell written
};

// Lattice constants of textbooks; the monoclinic cell is made up, with sites that keep C 2/m and nothing higher.
const RealCrystal kCrystals[]{
    {"primitive Si", {3.83959, 3.83959, 3.83959, 60, 60, 60}, "P 1", {{14, {}}, {14, {0.25, 0.25, 0.25}}}, 2},
    {"rock salt", {5.64, 5.64, 5.64, 90, 90, 90}, "F m -3 m", {{11, {}}, {17, {0.5, 0.5, 0.5}}}, 8},
    {"MgO", {4.212, 4.212, 4.212, 90, 90, 90}, "F m -3 m", {{12, {}}, {8, {0.5, 0.5, 0.5}}}, 8},
    {"rutile", {4.594, 4.594, 2.959, 90, 90, 90}, "P 42/m n m", {{22, {}}, {8, {0.305, 0.305, 0}}}, 6},
    {"C-centred monoclinic", {6.1, 3.9, 5.2, 90, 104, 90}, "C 1 2/m 1", {{12, {}}, {8, {0.31, 0, 0.22}}}, 6},
};

// Pseudopotentials that Debian ships. pw.x has none for sodium or chlorine: those of aluminium stand in, which
// changes the electrons but not the cell that pw.x is to read.
const std::map<int, std::string> kAbinitPotentials{{8, "08o.pspgth"},  {11, "11na.pspnc"}, {12, "12mg.pspnc"},
                                                   {14, "14si.pspgth"}, {17, "17cl.pspnc"}, {22, "22ti.pspnc"}};
const std::map<int, std::string> kEspressoPotentials{{8, "O.pz-rrkjus.UPF"}, {11, "Al.pz-vbc.UPF"},
                                                     {12, "Mg.pz-n-vbc.UPF"}, {14, "Si.pz-vbc.UPF"},
                                                     {17, "Al.pz-vbc.UPF"}, {22, "Ti.pz-sp-van_ak.UPF"}};

double VolumeInBohr(const CellConstants& k) {
  const double degree = std::numbers::pi / 180;
  const double ca = std::cos(k.alpha * degree), cb = std::cos(k.beta * degree), cc = std::cos(k.gamma * degree);
  return k.a * k.b * k.c * std::sqrt(1 - ca * ca - cb * cb - cc * cc + 2 * ca * cb * cc) /
         std::pow(kAngstromPerBohr, 3);
}

// Symmetry operations of the whole cell written, centring translations included, as spglib counts them.
int SymmetryCount(const RealCrystal& crystal) {
  std::string sites;
  for (const auto& [element, p] : crystal.sites) sites += Sprintf("(%d, %.9f, %.9f, %.9f), ", element, p.x, p.y, p.z);
  const CellConstants& k = crystal.constants;
  return static_cast<int>(RequireInt(RunPython(Sprintf(R"(
import gemmi, spglib, numpy as np
cell = gemmi.UnitCell(%.9f, %.9f, %.9f, %.9f, %.9f, %.9f)
places, numbers = [], []
for element, *site in [%s]:
    for operation in gemmi.SpaceGroup('%s').operations():
        image = np.array(operation.apply_to_xyz(site)) %% 1
        if all(np.abs((image - other + 0.5) %% 1 - 0.5).max() > 1e-4 for other in places):
            places.append(image)
            numbers.append(element)
lattice = np.array(cell.orthogonalization_matrix.tolist()).T
print(len(spglib.get_symmetry((lattice, places, numbers), symprec=1e-4)['rotations']))
)",
                                                       k.a, k.b, k.c, k.alpha, k.beta, k.gamma, sites, crystal.group))));
}

std::vector<int> Elements(const RealCrystal& crystal) {
  std::vector<int> elements;
  for (const TestSite& site : crystal.sites) elements.push_back(site.element);
  return elements;
}

struct DISABLED_RealPrograms : testing::Test {
  TemporaryFolder folder;

  static molData Record(const RealCrystal& crystal) {
    return MakeCrystal(CellRecord{crystal.constants}, crystal.group, crystal.sites);
  }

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
  for (const RealCrystal& crystal : kCrystals) {
    for (const int element : Elements(crystal)) {
      folder.Write(std::string{ElementSymbol(element)} + ".UPF",
                   ReadWholeFile("/usr/share/espresso/pseudo/" + kEspressoPotentials.at(element)));
    }
    std::string text = ReplaceAll(Written(With(WriteEspressoInput), Record(crystal)), "6 6 6", "2 2 2");
    text = ReplaceAll(text, "30.0, ecutrho = 240.0", "10.0");
    folder.Write("in", ReplaceAll(text, "conv_thr =  1.0d-6", "conv_thr = 1.0d-2"));
    const std::string output = Run({"pw.x", "-in", "in"});
    EXPECT_NEAR(NumberAfter(output, "unit-cell volume"), VolumeInBohr(crystal.constants), 0.01) << crystal.name;
    EXPECT_EQ(NumberAfter(output, "number of atoms/cell"), crystal.atoms) << crystal.name;
  }
}

TEST_F(DISABLED_RealPrograms, Elk) {
  for (const RealCrystal& crystal : kCrystals) {
    for (const int element : Elements(crystal)) {
      const std::string name = std::string{ElementSymbol(element)} + ".in";
      folder.Write(name, ReadWholeFile("/usr/share/elk-lapw/species/" + name));
    }
    for (const bool inBohr : {false, true}) {
      folder.Write("elk.in", Written(With(WriteExcitingInput, {inBohr}), Record(crystal)) + "\nmaxscl\n 1\n");
      Run({"elk-lapw"});
      const std::string report = ReadWholeFile(folder / "INFO.OUT");
      EXPECT_NEAR(NumberAfter(report, "Unit cell volume"), VolumeInBohr(crystal.constants), 0.01) << crystal.name;
      EXPECT_EQ(NumberAfter(report, "Total number of atoms per unit cell"), crystal.atoms) << crystal.name;
    }
  }
}

TEST_F(DISABLED_RealPrograms, Abinit) {
  for (const RealCrystal& crystal : kCrystals) {
    const std::string text = Written(With(WriteAbinitInput), Record(crystal));
    if (crystal.name == "rock salt") {
      // What ABINIT accepted, kept for the tests that run without it.
      EXPECT_EQ(text, ReadWholeFile(SourcePath("tests/fixtures/periodic/abinit/rock_salt_accepted.abi")));
    }
    std::vector<std::string> potentials;
    for (Tokens charges{Before(After(text, "znucl"), "\n")}; !charges.AtEnd();)
      potentials.push_back("/usr/share/abinit/psp/" + kAbinitPotentials.at(charges.NextInt()));
    folder.Write("in.abi", text + "pseudos \"" + Join(potentials, ", ") + "\"\n");
    const std::string output = Run({"abinit", "in.abi", "--dry-run"});

    const Vector3 lengths = Tokens{After(output, "   acell ")}.NextVector();
    Matrix3 directions = Matrix3::Identity();  // not echoed when it is the default
    if (Contains(output, "   rprim ")) {
      const std::string rows = ReplaceAll(After(output, "   rprim "), "\n", " ");
      Tokens axes{rows};
      directions = {axes.NextVector(), axes.NextVector(), axes.NextVector()};
    }
    EXPECT_NEAR((Matrix3::Diagonal(lengths) * directions).Determinant(), VolumeInBohr(crystal.constants), 0.01)
        << crystal.name;
    EXPECT_EQ(NumberAfter(output, "            natom "), crystal.atoms) << crystal.name;
    EXPECT_EQ(NumberAfter(output, "             nsym "), SymmetryCount(crystal)) << crystal.name;
  }
}

}  // namespace
}  // namespace osprey
