#include "loader/load_grid.h"

#include "base/text.h"
#include "support/test_support.h"

namespace osprey {
namespace {

// A cube of one hydrogen atom with n points each way, whose values `value` gives in the file's order.
std::string Cube(int n, const std::function<std::string(int)>& value) {
  std::string text = Sprintf(
      "grid\nfor a test\n    1    0.0 0.0 0.0\n%5d 0.2 0.0 0.0\n%5d 0.0 0.2 0.0\n%5d 0.0 0.0 0.2\n"
      "    1    1.0    0.0 0.0 0.0\n",
      n, n, n);
  const int count = n * n * n;
  for (int index = 0; index < count; ++index) text += value(index) + (index % 6 == 5 ? "\n" : " ");
  return text;
}

struct CubeGrid : testing::Test {
  std::vector<IsoDataSet> Load(const Path& file) {
    molData record;
    record.source.formatCode = Format::Gaussian;
    record.source.fileName = file;
    return LoadVolumetricData({file, GridType::GaussianCube}, record, {});
  }
  TemporaryFolder folder;
};

// A density is drawn at one level; orbitals and differences, which take both signs, at plus and minus it.
TEST_F(CubeGrid, IsSignedOnlyWhenItHoldsNegativeValues) {
  const IsoDataSet density =
      Load(folder.Write("density.cube", Cube(4, [](int i) { return Sprintf("%.5E", 1.7e-8 + 3.0 * i); }))).at(0);
  EXPECT_GT(density.minValue, 0);
  EXPECT_FALSE(density.isSigned);
  const IsoDataSet orbital =
      Load(folder.Write("orbital.cube", Cube(4, [](int i) { return Sprintf("%.5E", i % 2 ? 0.25 : -0.5); }))).at(0);
  EXPECT_EQ(std::pair(orbital.minValue, orbital.maxValue), std::pair(-0.5, 0.25));
  EXPECT_TRUE(orbital.isSigned);
}

TEST_F(CubeGrid, AGridTooLargeForMemoryIsRefusedAsTheLoaderRefusesAFile) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer maps its own memory and cannot live under a lowered address-space limit";
#endif
  const Path file = folder.Write("large.cube", Cube(200, [](int) { return "0"; }));  // 64 MB of values
  const std::string message = WhatFailsWithLittleMemory([&] { Load(file); });
  EXPECT_THAT(message,
              testing::StartsWith("The file " + file.string() + " (15 MB) needs more memory than the program"));
}

}  // namespace
}  // namespace osprey
