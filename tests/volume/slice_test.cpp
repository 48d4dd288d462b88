#include "volume/slice.h"

#include "base/constants.h"
#include "support/test_support.h"
#include "volume/grids.h"

namespace osprey {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;

SliceRequest RequestFor(const std::shared_ptr<IsoDataSet>& grid) {
  SliceRequest request;
  request.dataSet = grid;
  request.box = kTriclinicBox;
  request.cell = kTriclinicBox;
  request.displayRange = {grid->minValue, grid->maxValue};
  return request;
}

Vector3 PlaceOf(const SliceImage& slice, int pixel) {
  const auto [row, column] = std::div(pixel, slice.sampleCount);
  return slice.firstSample + slice.columnStep * column + slice.rowStep * row;
}

TEST(ColourScale, ValuesGetTheirEntries) {
  EXPECT_THAT(
      (std::vector{HueRamp(0), HueRamp(0.5), HueRamp(1), ContourColour(1), ContourColour(9), ContourColour(14)}),
      ElementsAre(Rgba{0, 0, 255, 255}, Rgba{0, 255, 0, 255}, Rgba{255, 0, 0, 255}, Rgba{0, 255, 253, 255},
                  Rgba{191, 191, 191, 255}, Rgba{1, 255, 0, 255}));
  struct Case {
    double value;
    Interval range;
    bool isSigned;
    int index;
  };
  for (const Case& c : {Case{3, {1, 3}, false, 255},
                        {0.9, {1, 3}, false, 0},
                        {2, {1, 3}, false, 128},
                        {1, {1, 1}, false, 0},
                        {1, {1, 3}, true, 128},
                        {0.5, {1, 3}, true, 0},
                        {0, {-2, 2}, true, 128},
                        {-1, {-2, 2}, true, 64},
                        {-9, {-9, 2}, true, 0}}) {
    EXPECT_EQ(ColourIndex(c.value, c.range, c.isSigned), c.index) << c.value;
  }
}

TEST(Slice, ShowsTheValueThatLiesUnderEachCornerOfItsPolygon) {
  const auto field = [](const Vector3& f) { return f.x + 2 * f.y + 4 * f.z; };
  SliceRequest request = RequestFor(SampledGrid({6, 6, 6}, GridLayout::RepeatsFarPlane, field));
  request.settings = {.active = true, .highQuality = true, .azimuthAngle = 35, .polarAngle = 315, .offset = 0.45};
  request.colourScale.blackWhiteScale = true;
  const SliceImage slice = BuildSlice(request);
  ASSERT_EQ(slice.polygon.size(), 6u);

  SliceCorner middle;
  for (const SliceCorner& c : slice.polygon)
    middle = {middle.position + c.position / 6, middle.s + c.s / 6, middle.t + c.t / 6};
  for (const SliceCorner& corner : slice.polygon) {
    const Vector3 position = corner.position.Lerp(middle.position, 0.1);
    const int column = static_cast<int>(std::lerp(corner.s, middle.s, 0.1) * slice.sampleCount);
    const int row = static_cast<int>(std::lerp(corner.t, middle.t, 0.1) * slice.sampleCount);
    const double expected = field((position - kTriclinicBox.origin) * *Invert3x3(kTriclinicBox.edges));
    EXPECT_NEAR(slice.pixels[row * slice.sampleCount + column][0], expected / 7 * 256, 2);
  }
}

TEST(Slice, OffsetRunsAcrossTheDisplayedCells) {
  SliceRequest request = RequestFor(SampledGrid({2, 2, 2}, GridLayout::Periodic, [](const Vector3& f) { return f.z; }));
  request.range = {{0, 0, 1}, {9, 1, 3}};
  for (const double offset : {0.0, 0.25, 1.0}) {
    request.settings.offset = offset;
    const SliceImage slice = BuildSlice(request);
    EXPECT_EQ(slice.polygon.size(), 4u);
    EXPECT_NEAR(slice.firstSample.z, 1 + 2 * offset, 1e-4);
    EXPECT_NEAR(slice.columnStep.x * slice.sampleCount, 9, 1e-9);
  }
}

TEST(Slice, TheZeroContourLiesOnTheZeroSurface) {
  const auto field = [](const Vector3& f) { return std::sin(2 * kPi * (f.x + f.y)); };
  const auto grid = SampledGrid({24, 24, 1}, GridLayout::Periodic, field);
  for (const Vector3& vertex : GenerateIsoSurface(grid, {{}, Matrix3::Identity()}, 0).vertices) {
    ASSERT_NEAR(field(vertex), 0, 1e-9);
  }
  SliceRequest request = RequestFor(grid);
  request.settings = {.active = true, .contourPlot = true, .contourCount = 2};
  const SliceImage slice = BuildSlice(request);
  EXPECT_THAT(ContourLevels(slice.sampleRange, 2), ElementsAre(DoubleNear(0, 1e-3), DoubleNear(1, 1e-2)));
  double length = 0;
  const auto fractional = [](const Vector3& r) { return (r - kTriclinicBox.origin) * *Invert3x3(kTriclinicBox.edges); };
  for (const ContourLine& line : slice.contours) {
    if (line.colour != ContourColour(0)) continue;
    length += fractional(line.segment.from).DistanceTo(fractional(line.segment.to));
    ASSERT_NEAR(field(fractional(line.segment.from)), 0, 0.005);
  }
  // The lines x + y = 0.5, 1 and 1.5.
  EXPECT_NEAR(length, 2 * std::sqrt(2), 0.05);
}

TEST(Slice, HidesWhatIsOutsideTheRangeOrBeyondAnOpenGridAndStretchesOnRequest) {
  SliceRequest request =
      RequestFor(SampledGrid({4, 4, 4}, GridLayout::Open, [](const Vector3& f) { return f.x + 10 * f.z; }));
  request.displayRange = {5.1, 9};
  request.colourScale.hideOutside = true;
  const SliceImage slice = BuildSlice(request);
  for (int pixel = 0; pixel < std::ssize(slice.pixels); ++pixel) {
    const Vector3 f = PlaceOf(slice, pixel);
    ASSERT_EQ(slice.pixels[pixel][3] != 0, f.x > 0.125 && f.x < 0.75 && f.y < 0.75) << pixel;
  }
  request.colourScale = {.maxRange = true};
  const SliceImage stretched = BuildSlice(request);
  EXPECT_EQ(stretched.legendRange, (Interval{5, 5.75}));
  EXPECT_THAT(stretched.pixels, testing::IsSupersetOf({HueRamp(0), HueRamp(1)}));
}

// Elk's plotting box, say, half a cell high: its grid is not repeated by its own edges.
TEST(Slice, AnOpenGridOnABoxOfItsOwnIsShownOnce) {
  SliceRequest request = RequestFor(SampledGrid({4, 4, 4}, GridLayout::Open, [](const Vector3& f) { return 1 + f.x; }));
  request.range = {{0, 0, 0}, {1, 1, 2}};
  request.settings = {.active = true, .polarAngle = 90};
  for (const bool ownBox : {false, true}) {
    request.cell.edges[2] = kTriclinicBox.edges[2] * (ownBox ? 2 : 1);
    const SliceImage slice = BuildSlice(request);
    ASSERT_FALSE(slice.pixels.empty());
    for (int pixel = 0; pixel < std::ssize(slice.pixels); ++pixel) {
      const Vector3 f = PlaceOf(slice, pixel);
      const bool inFirstCopy = f.x < 0.75 && f.z < 0.75;
      const bool inAnyCopy = f.x < 0.75 && f.z - std::floor(f.z) < 0.75;
      ASSERT_EQ(slice.pixels[pixel][3] != 0, ownBox ? inFirstCopy : inAnyCopy) << pixel;
    }
  }
}

TEST(Slice, AFlatFieldHasNoContours) {
  SliceRequest request = RequestFor(SampledGrid({2, 2, 2}, GridLayout::Periodic, [](const Vector3&) { return 3; }));
  request.settings.contourPlot = true;
  EXPECT_TRUE(BuildSlice(request).contours.empty());
}

}  // namespace
}  // namespace osprey
