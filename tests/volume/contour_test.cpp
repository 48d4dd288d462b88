#include "base/constants.h"
#include "support/test_support.h"
#include "volume/contour_strips.h"
#include "volume/grid_contours.h"

namespace osprey {
namespace {

constexpr ContourGrid kSquare{-2, 2, -2, 2, 33, 33, 257, 257};

TEST(Contours, CirclesComeBackAsOneClosedStripEach) {
  const std::vector levels{0.04, 1.0, 2.25};
  const auto segments = ComputeContours(kSquare, levels, [](double x, double y) { return x * x + y * y; });
  for (int level = 0; level < 3; ++level) {
    const auto strips = AssembleStrips(kSquare, segments, level);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_NEAR(std::abs(StripArea(kSquare, strips[0])), kPi * levels[level], 0.04);
    EXPECT_EQ(OutlierFraction(kSquare, strips[0], 1.02), level == 2 ? 1 : 0);
  }
}

TEST(Contours, TheBranchesOfASaddleStayApart) {
  const ContourGrid oneCell{-1, 1, -1, 1, 1, 1, 100, 100};
  for (const double level : {0.2, -0.2}) {
    const auto segments = ComputeContours(oneCell, std::vector{level}, [](double x, double y) { return x * y; });
    ASSERT_EQ(segments.size(), 2u);
    for (const ContourSegment& s : segments)
      EXPECT_GT((s.from.x + s.to.x - 100) * (s.from.y + s.to.y - 100) * level, 0);
  }
}

TEST(ContourStrips, OpenStripsAreWeldedAndMustEndOnTheBoundary) {
  CapturedMessages messages;
  std::vector<ContourSegment> segments{{0, {0, 9}, {100, 9}}, {0, {257, 9}, {102, 9}}, {0, {50, 50}, {50, 50}}};
  const auto strips = AssembleStrips(kSquare, segments, 0);
  EXPECT_THAT(strips, testing::ElementsAre(PointStrip{{0, 9}, {100, 9}, {102, 9}, {257, 9}}));
  EXPECT_EQ(StripArea(kSquare, strips[0]), 0);
  EXPECT_THAT(messages.texts, testing::ElementsAre("# open strip ends on boundary, continue.\n", "# open curve!\n"));
  ShowLevelStrips(kSquare, 1, strips);
  EXPECT_THAT(messages.texts.back(), testing::StartsWith("0 4 2322 2579 -2 "));

  segments.resize(1);
  EXPECT_THAT([&] { AssembleStrips(kSquare, segments, 0); }, FailsWith("open strip at 3"));
}

TEST(GridContours, APlaneGivesAStraightLineOfTheRightLength) {
  const std::vector<double> x{0, 1, 3}, y{0, 2, 3};
  const std::vector<std::vector<double>> sum{{0, 2, 3}, {1, 3, 4}, {3, 5, 6}};
  double length = 0;
  for (const SegmentRecord& s : TraceGridContours(sum, x, y, std::vector{2.4, 7.0})) {
    EXPECT_NEAR(s.startX + s.startY, 2.4, 1e-12);
    EXPECT_NEAR(s.endX + s.endY, 2.4, 1e-12);
    length += std::hypot(s.endX - s.startX, s.endY - s.startY);
  }
  EXPECT_NEAR(length, 2.4 * std::sqrt(2), 1e-12);

  // A row too short, or a column of coordinates too many, would be read past its end.
  const std::vector<std::vector<double>> ragged{{0, 2, 3}, {1, 3}, {3, 5, 6}};
  EXPECT_THAT([&] { TraceGridContours(ragged, x, y, std::vector{2.4}); }, FailsWith("does not match"));
  EXPECT_THAT(
      [&] {
        TraceGridContours(sum, std::vector<double>{0, 1, 3, 4}, y, std::vector{2.4});
      },
      FailsWith("does not match"));
}

}  // namespace
}  // namespace osprey
