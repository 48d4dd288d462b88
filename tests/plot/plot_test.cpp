#include "plot/plot.h"

#include <limits>

#include "plot/plot_painter.h"
#include "plot/polyline.h"
#include "support/test_support.h"

namespace osprey {

void PrintTo(const PlotPoint& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }

namespace {

using enum PlotAxisId;
using testing::ElementsAre;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct RecordingSurface : PlotSurface {
  void DrawLines(std::span<const PlotPoint> points, const PlotPen&) override {
    lines.emplace_back(points.begin(), points.end());
  }
  void FillPolygon(std::span<const PlotPoint> corners, const Colour&) override {
    polygons.emplace_back(corners.begin(), corners.end());
  }
  void FillCircle(const PlotPoint&, double radius, const Colour&) override { radii.push_back(radius); }
  void DrawText(const PlotText& text) override { texts[text.text] = text; }

  std::vector<std::vector<PlotPoint>> lines;
  std::vector<std::vector<PlotPoint>> polygons;
  std::vector<double> radii;
  std::map<std::string, PlotText> texts;
};

RecordingSurface Paint(const Plot& plot) {
  RecordingSurface surface;
  DrawAll(surface, plot, PlotLayout{plot});
  return surface;
}

double Area(const std::vector<PlotPoint>& corners) {
  double twice = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const PlotPoint& next = corners[(i + 1) % corners.size()];
    twice += corners[i].x * next.y - next.x * corners[i].y;
  }
  return std::abs(twice) / 2;
}

TEST(PlotCurve, IntegratesByRightEndRectanglesAndInterpolates) {
  PlotCurve curve{.x = {0, 1, 2}, .y = {0, 2, 4}};
  curve.ComputeIntegral();
  EXPECT_THAT(curve.integral, ElementsAre(0, 2, 6));
  EXPECT_EQ(curve.ValueAtX(false, 1.5).value, 3);
  EXPECT_EQ(curve.ValueAtX(false, 1.5).integral, 4);
  EXPECT_EQ(curve.ValueAtX(true, 4).value, 2);
  EXPECT_EQ(curve.ValueAtX(false, 2.5).value, 0);
}

TEST(PlotCurve, PaletteRunsFromRedToBlue) {
  EXPECT_EQ(PaletteColour(0), Colour::FromBytes(255, 0, 2));
  EXPECT_EQ(PaletteColour(0.5), Colour::FromBytes(255, 0, 255));
  EXPECT_EQ(PaletteColour(7), Colour::FromBytes(0, 0, 255));
  EXPECT_EQ(PaletteColour(kNan), PaletteColour(0));
}

TEST(Plot, PicksTheNearestCurveBelowZeroAndShifted) {
  Plot plot{.curves = {{.x = {0, 1}, .y = {3.1, 3.1}}, {.x = {0, 1}, .y = {3, 3}}}};
  for (PlotCurve& curve : plot.curves) curve.SetShift(0, -5);
  EXPECT_EQ(plot.FindNearestPoint(0.5, -1.98), 1);
  EXPECT_EQ(plot.FindNearestPoint(0.5, 3), std::nullopt);
}

TEST(Plot, RefusesATinyCanvas) {
  EXPECT_THAT([] { Plot{}.SetCanvasSize(99, 400); }, FailsWith("really small"));
}

TEST(AxisScale, FindsStepsAndFormats) {
  const struct {
    Interval range;
    std::size_t count;
    std::string first, last;
  } cases[] = {{{0, 10}, 11, "0", "10"},
               {{10, 0}, 11, "0", "10"},
               {{-0.3, 0.3}, 13, "-0.30", "0.30"},
               {{-0.04, 0.9}, 10, "0.0", "0.9"},
               {{20000, 50000}, 7, "2.0e+04", "5.0e+04"},
               {{-20000, 3}, 11, "-20000", "0"}};
  for (const auto& [range, count, first, last] : cases) {
    const std::vector<PlotLabel> ticks = ComputeTics(range, {.pixels = 600}).value().Ticks();
    ASSERT_EQ(ticks.size(), count) << first;
    EXPECT_EQ(ticks.front().text, first);
    EXPECT_EQ(ticks.back().text, last);
  }
  EXPECT_FALSE(ComputeTics({0, 0}, {.pixels = 600}));
  EXPECT_FALSE(ComputeTics({kNan, 1}, {.pixels = 600}));
  EXPECT_TRUE((AxisScale{.range = {0, 1}, .step = 0}.Ticks().empty()));
}

TEST(Clipping, KeepsThePartInside) {
  const PlotRectangle area{{0, 1000}, {0, 1000}};
  using Ends = std::pair<PlotPoint, PlotPoint>;
  EXPECT_EQ(ClipCurveSegment({300, 400}, {-500, -400}, area), (Ends{{300, 400}, {0, 100}}));
  EXPECT_EQ(ClipCurveSegment({200, -200}, {1200, 800}, area), (Ends{{400, 0}, {1000, 600}}));
  EXPECT_EQ(ClipCurveSegment({5, -1e15}, {5, 1e15}, area), (Ends{{5, 0}, {5, 1000}}));
  EXPECT_FALSE(ClipCurveSegment({-200, 100}, {100, -200}, area));
  const PlotPoint broken[] = {{1, 1}, {2, 2}, {kNan, 3}, {4, 4}, {5, 5}};
  EXPECT_EQ(ClipPolyline(broken, area).size(), 2);
  const PlotPoint around[] = {{-5000, -10}, {5000, -10}, {0, 9000}};
  EXPECT_NEAR(Area(ClipPolygon(around, area)), 1e6, 1e-6);
}

// Every point left out lies within the tolerance of the kept line; what the eye would miss is dropped.
TEST(Polyline, ThinsOnlyWhatCannotBeSeen) {
  constexpr double kTolerance = 0.05;
  std::vector<PlotPoint> wave;
  for (int i = 0; i <= 2000; ++i) wave.push_back({0.3 * i, 100 + 40 * std::sin(0.01 * i) + (i == 700 ? 5 : 0)});
  wave.push_back({300, 120});
  const std::vector<PlotPoint> thinned = ThinPolyline(wave, kTolerance);
  EXPECT_LT(thinned.size(), wave.size() / 4);
  EXPECT_EQ(thinned.front(), wave.front());
  EXPECT_EQ(thinned.back(), wave.back());
  EXPECT_NE(std::ranges::find(thinned, wave[700]), thinned.end());
  for (const PlotPoint& point : wave) {
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < thinned.size(); ++i) {
      const PlotPoint& a = thinned[i - 1];
      const PlotPoint& b = thinned[i];
      const double t = std::clamp(((point.x - a.x) * (b.x - a.x) + (point.y - a.y) * (b.y - a.y)) /
                                      (std::pow(b.x - a.x, 2) + std::pow(b.y - a.y, 2)),
                                  0.0, 1.0);
      nearest = std::min(nearest, std::hypot(point.x - std::lerp(a.x, b.x, t), point.y - std::lerp(a.y, b.y, t)));
    }
    ASSERT_LE(nearest, kTolerance) << point.x;
  }
  const PlotPoint straight[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  EXPECT_THAT(ThinPolyline(straight, kTolerance), ElementsAre(PlotPoint{0, 0}, PlotPoint{3, 3}));
  const PlotPoint overshoot[] = {{0, 0}, {30, 0}, {20, 0}};
  EXPECT_EQ(ThinPolyline(overshoot, kTolerance).size(), 3);
}

TEST(PlotLayout, KeepsItsMargins) {
  Plot plot{.canvasWidth = 600, .canvasHeight = 300};
  EXPECT_EQ(PlotLayout{plot}.picture().x, (Interval{0, 740}));
  EXPECT_EQ(PlotLayout{plot}.area().y, (Interval{80, 380}));
  plot.flipped = true;
  plot.margins = {false, false, false, false};
  const Plot two[] = {plot, plot};
  EXPECT_EQ(SheetSize(ArrangePlots(two)), (PlotPoint{300, 1200}));
}

TEST(PlotLayout, EverythingSharesOneMappingInAllEightOrientations) {
  for (int state = 0; state < 8; ++state) {
    SCOPED_TRACE(state);
    Plot plot{.curves = {{.x = {2, 8}, .y = {30, 70}}},
              .flipped = !!(state & 1),
              .xReversed = !!(state & 2),
              .yReversed = !!(state & 4)};
    plot.curves[0].SetShift(0, 100);
    plot.axes[X] = {.userRange = Interval{0, 10}, .ticksShown = true, .tickLabels = {{2, "K"}}};
    plot.axes[Y] = {.userRange = Interval{100, 200}, .ticksShown = true, .lines = {{130, "E_F"}}};
    const PlotLayout layout{plot};
    RecordingSurface surface = Paint(plot);
    const PlotPoint sample = surface.lines[0][0];
    EXPECT_NEAR(layout.PixelToData(X, sample), 2, 1e-9);
    EXPECT_NEAR(layout.PixelToData(Y, sample), 130, 1e-9);
    EXPECT_EQ(layout.ReadOut(sample), "Position1: 2.000 130.000\n");
    EXPECT_NEAR(layout.PixelToData(X, surface.texts["K"].at), 2, 0.2);
    EXPECT_NEAR(layout.PixelToData(Y, surface.texts["130"].at), 130, 1);
    EXPECT_NEAR(layout.PixelToData(Y, surface.texts["E_F"].at), 130, 1);

    const PlotPoint other = surface.lines[0][1];
    const bool xGrowsNaturally = plot.flipped ? other.y < sample.y : other.x > sample.x;
    EXPECT_NE(xGrowsNaturally, plot.xReversed);
    const auto zoom = layout.Zoom(other, sample).value();
    EXPECT_NEAR(zoom[Y]->min, 130, 1e-9);
    EXPECT_NEAR(zoom[X]->max, 8, 1e-9);
    EXPECT_FALSE(zoom[X2]);
    EXPECT_FALSE(layout.Zoom(sample, {sample.x + 20, sample.y + 90}));
  }
}

TEST(PlotPainter, FillsToTheBaselineAndClipsTheIntegral) {
  Plot plot{.curves = {{.x = {5, 5},
                        .y = {0, 10},
                        .integral = {-10, 10},
                        .integralAlongX = false,
                        .showIntegral = true,
                        .fill = true}}};
  plot.axes[X].userRange = Interval{0, 10};
  plot.axes[X2].userRange = Interval{-1, 1};
  const RecordingSurface surface = Paint(plot);
  EXPECT_NEAR(Area(surface.polygons.at(0)), 300 * 600 / 2, 30);
  const std::vector<PlotPoint>& integral = surface.lines.at(1);
  EXPECT_EQ(integral.back().x - integral.front().x, 300);
}

TEST(PlotPainter, ShowsWeightsAsWidthsAndColours) {
  Plot plot{
      .curves = {{.x = {0, 1, 2, 3}, .y = {0, 1, 2, 3}, .weight = {-0.5, 0.5, 0.05, 0}, .style = CurveStyle::FatBand}}};
  EXPECT_THAT(Paint(plot).radii, ElementsAre(5));
  plot.curves[0].style = CurveStyle::WeightColours;
  const RecordingSurface surface = Paint(plot);
  EXPECT_LT(surface.texts.at("0.5000").at.y, surface.texts.at("0.0000").at.y);
  EXPECT_LT(surface.texts.at("0.0000").at.y, surface.texts.at("-0.5000").at.y);
}

// A break, as after a jump of a band path, ends the line, the fat band's strip and the coloured segment before it.
TEST(PlotPainter, DrawsNothingAcrossABreak) {
  Plot plot{.curves = {{.x = {0, 1, 2, 3}, .y = {0, 3, 1, 2}, .weight = {1, 1, 1, 1}, .breaks = {2}}}};
  plot.axes[X].userRange = Interval{-1, 4};
  plot.axes[Y].userRange = Interval{-1, 4};
  const PlotLayout layout{plot};
  const auto at = [&](int i) { return layout.DataToPixel(plot.curves[0].x[i], plot.curves[0].y[i], X, Y); };
  const auto drawn = [&](const RecordingSurface& surface) {
    std::vector<std::vector<PlotPoint>> curve;
    std::ranges::copy_if(surface.lines, std::back_inserter(curve), [&](const std::vector<PlotPoint>& line) {
      return std::ranges::find(line, at(0)) != line.end() || std::ranges::find(line, at(3)) != line.end();
    });
    return curve;
  };
  EXPECT_THAT(drawn(Paint(plot)), ElementsAre(ElementsAre(at(0), at(1)), ElementsAre(at(2), at(3))));
  plot.curves[0].style = CurveStyle::FatBand;
  EXPECT_EQ(Paint(plot).polygons.size(), 2u);  // the strips from 0 to 1 and from 2 to 3
  plot.curves[0].style = CurveStyle::WeightColours;
  plot.curves[0].weight = {0, 0.5, 1, 0.25};
  std::size_t segments = 0;
  for (const std::vector<PlotPoint>& line : Paint(plot).lines) {
    for (int i = 0; i + 1 < 4; ++i) segments += line == std::vector<PlotPoint>{at(i), at(i + 1)};
  }
  EXPECT_EQ(segments, 2u);
}

// The energy of a run of one step, or a band cut to one sample between two breaks, is a dot rather than nothing.
TEST(PlotPainter, ALoneSampleIsADot) {
  Plot plot{.curves = {{.x = {1}, .y = {-6.9715}}, {.x = {0, 1, 2, 3}, .y = {0, 1, 2, 3}, .breaks = {1, 2}}}};
  plot.axes[X].userRange = Interval{0, 3};
  plot.axes[Y].userRange = Interval{-7, 3};
  EXPECT_EQ(Paint(plot).radii.size(), 3u);  // the first curve's sample, and the second curve's first two
  plot.curves[1].breaks.clear();
  plot.curves[0].y = {-8};  // outside the frame
  EXPECT_THAT(Paint(plot).radii, testing::IsEmpty());
}

TEST(Plot, WeightScaleReachesZero) {
  Plot plot{.curves = {{.x = {0, 1}, .y = {0, 1}, .weight = {0.2, 0.5}, .style = CurveStyle::WeightColours}}};
  EXPECT_EQ(plot.WeightExtent(), (Interval{0, 0.5}));
  plot.curves[0].weight = {0.5, 0.5};
  EXPECT_EQ(plot.WeightExtent(), (Interval{0, 0.5}));
  plot.curves[0].weight = {0.2, 0.5, -0.3};
  EXPECT_EQ(plot.WeightExtent(), (Interval{-0.3, 0.5}));
  plot.curves[0].style = CurveStyle::Line;
  EXPECT_EQ(plot.WeightExtent(), std::nullopt);
}

// Names at one place, as a jump of a band path gives them, are one; names merely close are each drawn, apart, where
// their ticks are not.
TEST(PlotPainter, JoinsNamesAtOnePlaceAndSpreadsNamesThatWouldTouch) {
  Plot plot;
  plot.axes[X] = {.userRange = Interval{0, 100},
                  .ticksShown = true,
                  .tickLabels = {{0, "L"}, {30, "U"}, {30, "K"}, {50, "K'"}, {51, "Sigma1"}, {80, "M"}}};
  const PlotLayout layout{plot};
  const RecordingSurface surface = Paint(plot);
  EXPECT_THAT(surface.texts, testing::UnorderedElementsAre(testing::Key("L"), testing::Key("U|K"), testing::Key("K'"),
                                                           testing::Key("Sigma1"), testing::Key("M")));
  const double left = surface.texts.at("K'").at.x, right = surface.texts.at("Sigma1").at.x;
  const double tickLeft = layout.ToPixel(X, 50), tickRight = layout.ToPixel(X, 51);
  EXPECT_GT(right - left, tickRight - tickLeft + 10);             // moved apart
  EXPECT_NEAR((left + right) / 2, (tickLeft + tickRight) / 2, 1e-9);  // about their ticks' middle
  EXPECT_DOUBLE_EQ(surface.texts.at("M").at.x, layout.ToPixel(X, 80));  // a name with room stays

  // Names at the end of the path stay inside: the last stands at its tick, the frame's corner, and the one before
  // moves left of its own.
  plot.axes[X].tickLabels = {{0, "G"}, {50, "M"}, {99, "L"}, {100, "H"}};
  const RecordingSurface end = Paint(plot);
  EXPECT_DOUBLE_EQ(end.texts.at("H").at.x, layout.ToPixel(X, 100));
  EXPECT_LT(end.texts.at("L").at.x, layout.ToPixel(X, 99));
  EXPECT_DOUBLE_EQ(end.texts.at("G").at.x, layout.ToPixel(X, 0));
}

// The hexagonal path of a delafossite (AgCoO2: a = 2.906, c = 12.438 angstrom), as its KPOINTS gives it, on a plot 300
// pixels wide: its last three names crowd, and none may stand nearer another's tick than its own.
TEST(PlotPainter, KeepsCrowdedNamesAtTheirTicksOrLeavesThemOut) {
  Plot plot{.canvasWidth = 300};
  plot.axes[X] = {.userRange = Interval{0, 7.576},
                  .ticksShown = true,
                  .tickLabels = {{0, "G"}, {1.248, "M"}, {1.968, "K"}, {3.409, "G"}, {3.662, "A"}, {4.910, "L"},
                                 {5.630, "H"}, {7.071, "A"}, {7.071, "L"}, {7.324, "M"}, {7.324, "K"}, {7.576, "H"}}};
  const PlotLayout layout{plot};
  const RecordingSurface surface = Paint(plot);
  std::vector<double> ticks;
  for (const PlotLabel& tick : plot.axes[X].tickLabels) ticks.push_back(layout.ToPixel(X, tick.position));
  const auto nearest = [&](double pixel) {
    return std::ranges::min(ticks, {}, [&](double tick) { return std::abs(tick - pixel); });
  };
  for (const auto& [name, position] : {std::pair{"A|L", 7.071}, {"M|K", 7.324}, {"H", 7.576}, {"L", 4.910}}) {
    if (surface.texts.contains(name))
      EXPECT_DOUBLE_EQ(nearest(surface.texts.at(name).at.x), layout.ToPixel(X, position)) << name;
  }
  EXPECT_TRUE(surface.texts.contains("H"));
}

TEST(PlotPainter, NamesLabelledSamplesBesideThemAndKeepsTheHigherWhereTheyMeet) {
  Plot plot{.curves = {{.x = {0, 10, 20, 20.05, 25, 30, 38, 40, 50},
                        .y = {0, 100, 50, 10, 0.01, 5, 20, 30, 40},
                        .pointLabels = {"", "[1 1 1]", "[2 2 0]", "[2 0 0]", "[2 1 0]", "[3 1 1]", "[4 1 0]", "[3 3 1]",
                                        "[4 0 0]"}}}};
  plot.axes[X].userRange = Interval{0, 40};
  plot.axes[Y].userRange = Interval{0, 100};
  const PlotLayout layout{plot};
  const RecordingSurface surface = Paint(plot);
  EXPECT_FALSE(surface.texts.contains("[2 0 0]"));  // under the stronger [2 2 0]
  EXPECT_FALSE(surface.texts.contains("[4 0 0]"));  // outside the range
  EXPECT_FALSE(surface.texts.contains("[2 1 0]"));  // no line to be seen
  const double size = layout.style().TickTextSize();
  // At the right edge the name moves to the left of its line, inside the frame.
  const PlotText& edge = surface.texts.at("[3 3 1]");
  EXPECT_LT(edge.at.x, layout.DataToPixel(40, 30).x);
  EXPECT_GT(edge.at.x, layout.DataToPixel(40, 30).x - size);
  EXPECT_FALSE(surface.texts.contains("[4 1 0]"));  // where that name went
  for (const auto& [name, x, y] : {std::tuple{"[2 2 0]", 20.0, 50.0}, {"[3 1 1]", 30.0, 5.0}}) {
    const PlotText& text = surface.texts.at(name);
    const PlotPoint sample = layout.DataToPixel(x, y);
    EXPECT_EQ(text.direction, TextDirection::Up);
    EXPECT_EQ(text.anchor, TextAnchor::Start);
    EXPECT_GT(text.at.x, sample.x);
    EXPECT_LT(text.at.x, sample.x + size * 1.5);
    EXPECT_LT(text.at.y, sample.y);
    EXPECT_GT(text.at.y, sample.y - size);
  }
  // The strongest line reaches the frame, so its name runs down beside it instead of out of the plot.
  const PlotText& top = surface.texts.at("[1 1 1]");
  EXPECT_GE(top.at.y - EstimateTextWidth(top.text, size), layout.area().y.min);
  EXPECT_LT(top.at.y, layout.DataToPixel(0, 0).y);
}

}  // namespace
}  // namespace osprey
