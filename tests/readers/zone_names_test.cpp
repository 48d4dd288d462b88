#include "readers/zone_names.h"

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace osprey {
namespace {

using ::testing::Contains;

// For each kind of zone, ASE's special points of a lattice in its standard primitive cell, turned in space, and then
// in a cell of other vectors; last pymatgen's for a triclinic cell whose reciprocal angles are not in the paper's
// order. Prints "cell", nine numbers and whether the cell is the standard one, then a line "point NAME k1 k2 k3" for
// each point.
constexpr const char* kSpecialPoints = R"(
import numpy as np
from ase.lattice import CUB, FCC, BCC, TET, BCT, ORC, ORCF, ORCI, ORCC, HEX, RHL, MCL, MCLC, TRI
lattices = [CUB(3.1), FCC(5.43), BCC(2.87), TET(4.6, 2.9), BCT(3.9, 3.0), BCT(3.0, 7.5), ORC(3.1, 4.2, 5.3),
            ORCF(3.0, 4.0, 7.0), ORCF(3.0, 3.5, 4.0), ORCF(20 / 41 ** 0.5, 4.0, 5.0), ORCI(3.1, 4.2, 5.3), ORCC(3.1, 4.2, 5.3),
            HEX(3.2, 5.2), RHL(4.7, 57.0), RHL(3.3, 101.0), MCL(5.1, 3.3, 4.2, 71.0), MCLC(3.0, 4.0, 5.0, 70.0),
            MCLC(5.0, 4.0, 6.0, 80.0), MCLC(5.3, 5.3, 6.6, 82.9), TRI(3.0, 4.0, 5.0, 70.0, 75.0, 80.0),
            TRI(3.0, 4.0, 5.0, 100.0, 105.0, 95.0)]
mix = np.array([[1, 1, 0], [0, 1, 0], [1, 1, 1]])
for lattice in lattices:
    c, s = np.cos(0.7), np.sin(0.7)
    turn = np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]]) @ np.array([[1, 0, 0], [0, c, -s], [0, s, c]])
    cell = lattice.tocell().array @ turn.T
    for vectors, standard, change in [(cell, 1, np.eye(3)), (mix @ cell, 0, mix)]:
        print("cell", *np.ravel(vectors), standard, lattice.variant)
        for name, k in lattice.get_special_points().items():
            print("point", "\u03a3" + name[1:] if lattice.variant == "BCT2" and name[0] == "S" else name, *(change @ k))
from pymatgen.core import Lattice, Structure
from pymatgen.symmetry.bandstructure import HighSymmKpath
path = HighSymmKpath(Structure(Lattice.from_parameters(5.41, 6.22, 7.40, 81, 83, 76), ["C"], [[0, 0, 0]]))
print("cell", *np.ravel(path.prim.lattice.matrix), 1, "TRI-pymatgen")
for name, k in path.kpath["kpoints"].items():
    print("point", "G" if name == "\\Gamma" else name, *k)
)";

struct Case {
  std::string variant;
  CellContent content;
  bool isStandard = false;
  std::vector<std::pair<std::string, Vector3>> points;
};

std::vector<Case> ReadCases(const std::string& printed) {
  std::vector<Case> cases;
  std::istringstream lines{printed};
  for (std::string word; lines >> word;) {
    if (word == "cell") {
      Matrix3 vectors;
      for (Vector3& row : vectors.rows) lines >> row.x >> row.y >> row.z;
      Case& added = cases.emplace_back(Case{.content = {CellRecord{vectors}, {}}});
      lines >> added.isStandard >> added.variant;
      added.content.atoms.emplace_back(6, Vector3{});
    } else {
      auto& [name, k] = cases.back().points.emplace_back();
      lines >> name >> k.x >> k.y >> k.z;
    }
  }
  return cases;
}

// Names such as A and A1 differ only by a rotation, and only the table's own cell tells them apart.
std::string WithoutNumber(const std::string& name) { return name.substr(0, name.find_first_of("0123456789")); }

TEST(ZoneNames, NameTheSpecialPointsOfEachKindOfZoneInAnyCell) {
  const std::vector<Case> cases = ReadCases(RunPython(kSpecialPoints));
  ASSERT_EQ(cases.size(), 43u);
  for (const Case& lattice : cases) {
    // Outside the given axes a triclinic zone's names are a matter of choice.
    if (lattice.variant.starts_with("TRI") && !lattice.isStandard) continue;
    const ZoneNames names = ZoneNames::Of(lattice.content);
    for (const auto& [name, k] : lattice.points) {
      // Where two kinds of zone meet, two names may fall on one point (X1 and T).
      std::vector<std::string> expected;
      for (const auto& [other, at] : lattice.points) {
        if (at.DistanceTo(k) < 1e-6) expected.push_back(lattice.isStandard ? other : WithoutNumber(other));
      }
      const std::string found = names.Name(k);
      EXPECT_THAT(expected, Contains(lattice.isStandard ? found : WithoutNumber(found)))
          << lattice.variant << " at " << k.x << " " << k.y << " " << k.z << (lattice.isStandard ? "" : " elsewhere");
    }
  }
}

TEST(ZoneNames, GammaOfAnotherZoneAndPlainPoints) {
  CellContent silicon{CellRecord{Matrix3{{0, 2.715, 2.715}, {2.715, 0, 2.715}, {2.715, 2.715, 0}}}, {}};
  silicon.atoms.emplace_back(14, Vector3{0, 0, 0});
  silicon.atoms.emplace_back(14, Vector3{0.25, 0.25, 0.25});
  const ZoneNames names = ZoneNames::Of(silicon);
  EXPECT_EQ(names.Name({0.5, 0.5, 0}), "X");
  EXPECT_EQ(names.Name({1, 1, 1}), "g");
  EXPECT_EQ(names.Name({0.25, 0, 0.25}), "");
}

TEST(ZoneNames, WithoutAGroupTheLettersKnowNoLattice) {
  const CellContent empty{CellRecord{Matrix3{{3, 0, 0}, {0, 4, 0}, {1, 0, 5}}}, {}};
  for (const ZoneNames& names : {ZoneNames::Of(empty), ZoneNames{}}) {
    EXPECT_EQ(names.Name({0.5, 0, 0.5}), "W");
    EXPECT_EQ(names.Name({0.5, 0.5, 0.5}), "M");
    EXPECT_EQ(names.Name({0.1, 0, 0}), "");
  }
}

}  // namespace
}  // namespace osprey
