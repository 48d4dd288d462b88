#include "base/tokens.h"
#include "loader/load_file.h"
#include "loader/load_grid.h"
#include "support/test_support.h"
#include "volume/derived_data.h"

namespace osprey {
namespace {

TEST(GridProfiles, EqualNumPyMeansOfTheDensityThatAseReads) {
  const TemporaryFolder folder;
  const std::string means = RunPython(R"(
import sys, ase, numpy
from ase.calculators.vasp import VaspChargeDensity
made = VaspChargeDensity(None)
made.atoms = [ase.Atoms("Si", cell=[3, 4, 5, 80, 95, 105], pbc=True)]
made.chg = [numpy.random.default_rng(1).random((3, 4, 5))]
made.write(sys.argv[1], format="chgcar")
density = VaspChargeDensity(sys.argv[1]).chg[0]
print(*density.mean((1, 2)), *density.mean((0, 2)), *density.mean((0, 1)))
)",
                                      {folder / "CHGCAR"});

  const Documents documents = LoadFile(folder / "CHGCAR", {});
  const molData& record = documents.at(0)->Current();
  const IsoDataSet grid = LoadVolumetricData(record.surfacePages.at(0).source, record).at(0);
  std::vector<double> ours;
  for (const Profile& profile : PlaneAverages(grid, grid.box.value())) {
    ours.insert(ours.end(), profile.means.begin(), profile.means.end());
    EXPECT_NEAR(profile.step, 1, 1e-5);
  }
  EXPECT_THAT(ours, testing::Pointwise(testing::DoubleNear(1e-6), Tokens{means}.DoublesUntilWord()));
}

}  // namespace
}  // namespace osprey
