#include "volume/derived_data.h"

#include "support/test_support.h"
#include "volume/grids.h"

namespace osprey {
namespace {

using testing::ElementsAre;

double OneToEight(const Vector3& f) { return 1 + 2 * f.x + 4 * f.y + 8 * f.z; }

TEST(DerivedData, ADifferenceHasItsOwnRangeAndNeedsEqualGrids) {
  const auto first = SampledGrid({2, 2, 2}, GridLayout::Periodic, OneToEight);
  const auto second = SampledGrid({2, 2, 2}, GridLayout::Periodic, [](const Vector3&) { return 3; });
  const IsoDataSet difference = GenerateNewDataSet(*first, *second, {GridOperation::Subtract, 2, ""});
  EXPECT_THAT(difference.values, ElementsAre(-4, -2, 0, 2, 4, 6, 8, 10));
  EXPECT_EQ(std::tuple(difference.minValue, difference.maxValue, difference.isSigned, difference.name),
            std::tuple(-4, 10, true, "Generic Data Set"));
  first->frames = FrameSpan{10, 20};  // a snapshot of a run
  const IsoDataSet sum = GenerateNewDataSet(*first, *second, {GridOperation::Add, 0, "sum"});
  EXPECT_EQ(std::pair(sum.maxValue, sum.isSigned), std::pair(11.0, false));
  EXPECT_FALSE(sum.frames) << "made from chosen grids, it is no snapshot and shows at every step";

  const auto reshaped = SampledGrid({4, 2, 1}, GridLayout::Periodic, OneToEight);
  EXPECT_THAT([&] { GenerateNewDataSet(*first, *reshaped, {}); }, FailsWith("2 x 2 x 2 and 4 x 2 x 1"));
  first->box = kTriclinicBox;
  second->box = GridBox{{}, kTriclinicBox.edges};
  EXPECT_THAT([&] { GenerateNewDataSet(*first, *second, {}); }, FailsWith("different places"));
}

TEST(DerivedData, AGridTooLargeForMemoryIsRefusedByItsPoints) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer maps its own memory and cannot live under a lowered address-space limit";
#endif
  const auto grid = SampledGrid({160, 160, 160}, GridLayout::Periodic, OneToEight);  // 33 MB of values
  EXPECT_EQ(WhatFailsWithLittleMemory([&] { GenerateNewDataSet(*grid, *grid, {}); }),
            "Another grid of 160 x 160 x 160 points needs more memory than the program may use.");
}

TEST(DerivedData, ProfilesCountARepeatedPlaneOnce) {
  for (const auto& [count, layout] : {std::pair{2, GridLayout::Periodic}, {3, GridLayout::RepeatsFarPlane}}) {
    const auto grid =
        SampledGrid({count, count, count}, layout, [](const Vector3& f) { return OneToEight(f - Floor(f)); });
    const auto profiles = PlaneAverages(*grid, kTriclinicBox);
    EXPECT_THAT(profiles[0].means, ElementsAre(4, 5));
    EXPECT_THAT(profiles[1].means, ElementsAre(3.5, 5.5));
    EXPECT_THAT(profiles[2].means, ElementsAre(2.5, 6.5));
    EXPECT_DOUBLE_EQ(profiles[1].step, kTriclinicBox.edges[1].Length() / 2);
  }
}

}  // namespace
}  // namespace osprey
