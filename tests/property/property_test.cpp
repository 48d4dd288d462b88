#include "base/constants.h"
#include "base/text.h"
#include "plot/plot_layout.h"
#include "property/curve_builder.h"
#include "property/merge.h"
#include "property/property_script.h"
#include "property/smoothing.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using enum PlotAxisId;
using enum PropertyType;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;

const PreferenceSet kPreferences;

// Two atoms with two spins and a constant value each: 1 and 2 for the first atom, 3 and 4 for the second.
PropertyItem Densities(PropertyType type = Doscar, double fermiEnergy = 5) {
  PropertyItem item{.type = type, .record = {.fermiEnergy = fermiEnergy}};
  double value = 0;
  for (const char* name : {"No.1:Ga1->N2", "No.2:N3[2s]->Ga1[4s]"}) {
    for (PropertySeries& series : item.record.AddDataSet(name, 1, 2).series) {
      value += 1;
      series = {.x = {value, value, value},
                .y = {fermiEnergy - 2, fermiEnergy, fermiEnergy + 1},
                .integral = {0, 2 * value, 3 * value}};
    }
  }
  item.record.SetWindowFromData();
  return item;
}

// One band whose energy counts the k-points.
PropertyItem Bands(const std::vector<std::string>& segments) {
  PropertyItem item{.type = VaspBands};
  double energy = 0;
  for (const std::string& name : segments) {
    item.record.AddCurve(name, {0, 1, 2}, {energy, energy + 1, energy + 2});
    energy += 3;
  }
  return item;
}

struct PropertyTest : testing::Test {
  PropertyPage& Add(PropertyItem item) {
    PropertyPage& page = book.AddProperty(std::move(item), kPreferences);
    page.ShowSlot(0);
    return page;
  }
  void Run(std::string_view script) {
    for (const std::string_view line : Split(script, '\n'))
      RunPropertyLine({book, kPreferences, {}}, After(line, "prop "));
  }
  Plot FirstPlot() const { return book.BuildSheet().plots.at(0); }
  std::string ReadOut(int page = 0) const { return std::string{After(book.BuildSheet().readOuts[page][0], ": ")}; }

  PropertyBook book;
};

TEST_F(PropertyTest, CurveAndIntegralAreSummedAndScaledAlike) {
  const struct {
    PropertyType type;
    SlotSettings slot;
    bool perAtom;
    int unit;
    std::string expected;
  } cases[] = {{Doscar, {}, false, 0, "10.0000 (20.0000)"},
               {Doscar, {.classes = {1, 7}, .spins = {0}}, false, 0, "3.0000 (6.0000)"},
               {Doscar, {.flip = true, .average = true}, false, 0, "-2.5000 (-5.0000)"},
               {Doscar, {}, true, 0, "5.0000 (10.0000)"},
               {Doscar, {}, false, 1, "136.0569 (20.0000)"},
               {ElkPdos, {}, false, 1, "5.0000 (20.0000)"},
               {Cohpcar, {}, false, 2, "-10.0000 (-1929.7066)"},
               {Cohpcar, {.flip = true}, false, 0, "10.0000 (20.0000)"},
               {Coopcar, {}, false, 1, "10.0000 (20.0000)"},
               {Doscar, {.classes = {9}}, false, 0, "NA"}};
  for (auto [type, slot, perAtom, unit, expected] : cases) {
    book = {};
    PageSettings& settings = Add(Densities(type)).settings;
    slot.visible = slot.integral = true;
    settings.slots[0] = slot;
    settings.unitPerAtom = perAtom;
    settings.unitIndex = unit;
    EXPECT_EQ(ReadOut(), expected);
  }
}

// The integral is drawn against an axis of its own, which spans it, not against the curve's.
TEST_F(PropertyTest, TheIntegralHasAnAxisOfItsOwn) {
  for (const PropertyType type : {Doscar, Cohpcar}) {
    book = {};
    PageSettings& settings = Add(Densities(type)).settings;
    settings.axes[X].mirrorTics = true;
    settings.slots[0].visible = settings.slots[0].integral = true;
    const Plot plot = FirstPlot();
    EXPECT_TRUE(plot.axes[X2].ticksShown) << static_cast<int>(type);
    EXPECT_FALSE(plot.axes[X].ticksMirrored);
    const PlotLayout layout{plot};
    ASSERT_FALSE(layout.Ticks(X2).empty());
    const Interval integral = *plot.DataExtent(X2);
    EXPECT_NE(integral, *plot.DataExtent(X));
    EXPECT_GE(layout.Ticks(X2).back().position, integral.min);
    EXPECT_LE(layout.Ticks(X2).front().position, integral.max);
  }
}

TEST_F(PropertyTest, UnitsAndTheFermiLevelLeaveTheSameEnergiesInView) {
  PropertyPage& page = Add(Densities());
  EXPECT_EQ(FirstPlot().axes[Y].userRange, (Interval{-2, 1}));
  page.SetShownRange(Y, Interval{-1, 0.5});
  const PageSettings before = page.settings;
  const std::vector<PlotCurve> curves = FirstPlot().curves;

  SetUnit(page.settings, page.Kind(), 1);
  page.SetRelativeToEF(false);
  const Plot plot = FirstPlot();
  EXPECT_EQ(plot.axes[Y].title, "Energy (Ryd)");
  EXPECT_NEAR(plot.axes[Y].userRange->min, 4 / kEvPerRydberg, 1e-12);
  EXPECT_NEAR(plot.axes[Y].lines.back().position, 5 / kEvPerRydberg, 1e-12);

  SetUnit(page.settings, page.Kind(), 0);
  page.SetRelativeToEF(true);
  EXPECT_EQ(page.settings, before);
  EXPECT_EQ(FirstPlot().curves, curves);

  SetUnit(page.settings, page.Kind(), 2);
  book.Fit(0, Y);
  book.Fit(0, Y);
  EXPECT_NEAR(page.ShownRange(Y)->max, kKilojoulePerMolPerEv, 1e-9);
}

TEST(PropertyPage, TakesThePreferredRangesThatTheUserHasChanged) {
  PreferenceSet preferences;
  preferences.dosPlot.yMin = -4;
  preferences.dosPlot.sParameter = 3;
  const PropertyPage page{Densities(ElkPdos), preferences};
  EXPECT_NEAR(page.ShownRange(Y)->min, -4, 1e-12);
  EXPECT_FALSE(page.ShownRange(X));
  EXPECT_EQ(page.settings.smoothIndex, 2);
}

// The last 25 characters, less a folder name that they would cut.
TEST(PropertyPage, ATabShowsTheEndOfTheTitleWithoutPartOfAFolder) {
  const struct {
    const char* name;
    const char* tab;
  } cases[] = {{"/work/shared/samples/vasp/dos_si/vasprun.xml", "vasp/dos_si/vasprun.xml"},
               {"/data/vasp/DOSCAR", "/data/vasp/DOSCAR"},
               {"/a/very_long_folder_name/x/DOSCAR", "x/DOSCAR"},
               {"/data/a_file_name_of_thirty_letters.xml", "ame_of_thirty_letters.xml"},
               {"Merged", "Merged"}};
  for (const auto& c : cases) {
    PropertyItem item = Densities(Cohpcar);
    item.name = c.name;
    EXPECT_EQ(PropertyPage(item, kPreferences).TabText(), c.tab) << c.name;
  }
}

TEST(PropertyPage, SelectsTheInteractionsOfPickedAtoms) {
  PropertyPage page{Densities(Cohpcar), kPreferences};
  EXPECT_TRUE(page.SelectInteractions(1, {{std::pair{1, 3}}}));
  EXPECT_THAT(page.settings.slots[1].classes, ElementsAre(1));
  EXPECT_FALSE(page.SelectInteractions(1, {{std::pair{2, 3}}}));
}

TEST_F(PropertyTest, SmoothingKeepsTheAreaAndHasTheChosenWidth) {
  PropertyItem item{.type = LmtoDos};
  PropertySeries& peak = item.record.AddCurve("", std::vector<double>(401), {});
  for (int i = 0; i <= 400; ++i) peak.y.push_back((i - 200) * 0.01 / kEvPerRydberg);
  peak.x[200] = peak.x[3] = 100 * kEvPerRydberg;
  PageSettings& settings = Add(item).settings;
  settings.smooth = true;
  settings.smoothIndex = 3;
  const PlotCurve curve = FirstPlot().curves[0];
  EXPECT_NEAR(curve.ValueAtX(true, 0.2).value / curve.x[200], 0.5, 1e-6);
  EXPECT_NEAR(curve.integral.back() + curve.x[0] * 0.005, 2, 1e-6);
  EXPECT_THAT(SmoothByIndex(std::vector<double>(30, 2.0), 3), testing::Each(DoubleNear(2, 1e-4)));
}

TEST_F(PropertyTest, LineSpectraAreBroadenedInWavenumbers) {
  PropertyItem item{.type = VibrationalSpectrum};
  item.record.AddCurve("IR", {1000, 1e9}, {7, 1});
  PropertyPage& page = Add(item);
  page.settings.smooth = true;
  page.SetShownRange(X, Interval{900, 1100});
  SetUnit(page.settings, page.Kind(), 1);
  const PlotCurve curve = FirstPlot().curves[0];
  EXPECT_NEAR(curve.ValueAtX(false, 29.97925).value, 1, 1e-6);
  EXPECT_NEAR(curve.ValueAtX(false, 1.01 * 29.97925).value, std::exp(-1), 1e-6);
  EXPECT_THAT(BroadenLines({.x = {1}, .y = {0}}, {0, 2}, 10).y, testing::Each(0));
}

// The tallest stick of a vibrational spectrum stands below the frame; a curve of another kind reaches it.
TEST_F(PropertyTest, SticksOfASpectrumStandClearOfTheFrame) {
  PropertyItem sticks = MakeXyItem("IR-Spectra", "Wave Number (cm-1)", "IR Intensity (km/mol)", VibrationalSpectrum);
  sticks.record.AddCurve("IR", {999.9, 1000, 1000.1}, {0, 98.4, 0});
  Add(sticks);
  const Interval range = *FirstPlot().axes[Y].userRange;
  EXPECT_EQ(range.min, 0);
  EXPECT_GT(range.max, 98.4 * 1.03);
  EXPECT_LT(range.max, 98.4 * 1.1);
  book.ClosePage(0);
  Add(Bands({"G X"}));
  EXPECT_EQ(FirstPlot().axes[Y].userRange->max, 2);
}

TEST_F(PropertyTest, ReflectionsKeepTheirNamesThroughSmoothing) {
  PropertyItem item{.type = Diffraction};
  std::vector<PropertySeries>& series = item.record.AddDataSet("Intensity", 2, 1).series;
  series[0] = {.x = {0, 28.44, 47.3}, .y = {0, 100, 67}, .pointLabels = {"", "[1 1 1]", "[2 2 0]"}};
  series[1] = {.x = {0, 1}, .y = {0, 1}, .pointLabels = {"[1 0 0]"}};
  Add(item).settings.smooth = true;
  const Plot plot = FirstPlot();
  ASSERT_EQ(plot.curves.size(), 2);
  EXPECT_THAT(plot.curves[0].pointLabels, ElementsAre("", "[1 1 1]", "[2 2 0]"));
  EXPECT_THAT(plot.curves[0].x, ElementsAre(0, 28.44, 47.3));
  EXPECT_TRUE(plot.curves[1].pointLabels.empty());  // a list that does not match its points names none
}

TEST_F(PropertyTest, BandSegmentsJoinWhereTheyRepeatAPoint) {
  PropertyItem item = Bands({"G X", "X M", "M K", "U L"});
  item.record.dataSets[1].series[0].factor = 1.5;
  item.record.dataSets[2].omitsStartPoint = true;
  item.record.bandWeights = {1, 1, 12, 2, 10};
  item.record.bandWeights.Set(0, 0, 5, 1, 4, 0.31);
  item.record.bandWeights.Set(0, 0, 6, 1, 4, 0.3);
  PageSettings& settings = Add(item).settings;
  settings.markAtom = true;
  settings.pickedAtom = 2;
  settings.orbital = 4;
  const Plot plot = FirstPlot();
  EXPECT_THAT(plot.curves.at(0).x, ElementsAre(0, 1, 2, 3.5, 5, 6, 7, 8, 9, 10, 11));
  EXPECT_THAT(plot.curves[0].y, ElementsAre(0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11));
  EXPECT_THAT(plot.curves[0].weight, ElementsAre(0, 0, 0, 0, testing::Gt(0), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(plot.axes[X].tickLabels,
            (std::vector<PlotLabel>{{0, "\u0393"}, {2, "X"}, {5, "M"}, {8.5, "K|U"}, {11, "L"}}));
  // No k-point lies between K and U: the band's line breaks there, at U's first point.
  EXPECT_THAT(plot.curves[0].breaks, ElementsAre(8));
}

// A point keeps its whole name on the axis; only the spellings of Gamma become the letter. A jump of the path names
// both its points as one; a segment, however short, has a name at each end.
TEST_F(PropertyTest, BandTicksShowWholeNames) {
  PropertyItem item = Bands({"Gamma X", "X1 A1", "\u03a31 GM", "G' Z1", "Z1 K'", "K' Sigma1"});
  item.record.dataSets[5].series[0].factor = 0.01;
  Add(item);
  const Plot plot = FirstPlot();
  std::vector<std::string> names;
  for (const PlotLabel& label : plot.axes[X].tickLabels) names.push_back(label.text);
  EXPECT_THAT(names, ElementsAre("\u0393", "X|X1", "A1|\u03a31", "\u0393|\u0393'", "Z1", "K'", "Sigma1"));
  // Only the jumps break the line; where a point repeats, as at Z1 and K', it goes on.
  EXPECT_THAT(plot.curves[0].breaks, ElementsAre(3, 6, 9));
}

// A path of which the file names no points is not known to jump: its line goes on.
TEST_F(PropertyTest, BandsOfAnUnnamedPathAreNotBroken) {
  Add(Bands({"BAND 1", "BAND 2"}));
  EXPECT_THAT(FirstPlot().curves.at(0).breaks, ElementsAre());
}

TEST_F(PropertyTest, KspaceBandsTakeTheirOwnSpinAndSumTheLowerTriangle) {
  PropertyItem item{.type = KspaceCohp, .record = {.bandWeights = {2, 1, 1, 3, 3}}};
  item.record.AddDataSet("", 1, 2).At(0, 1).y = {-7};
  item.record.bandWeights.Set(1, 0, 0, 1, 0, 2);
  item.record.bandWeights.Set(1, 0, 0, 2, 1, 3);
  Add(item).settings.slots[0] = {.visible = true, .classes = {1}, .rows = {0, 2}, .spins = {1}};
  EXPECT_THAT(FirstPlot().curves.at(0).y, ElementsAre(-7));
  EXPECT_THAT(FirstPlot().curves[0].weight, ElementsAre(5));
}

TEST_F(PropertyTest, LaterPagesDrawIntoOrBesideTheFirst) {
  Add(Densities()).SetShownRange(Y, Interval{-1, 1});
  Add(Densities(Doscar, 9)).settings.drawIntoFirst = true;
  Add(Densities(Cohpcar));
  Run("prop show 3 side_on true\nprop show 3 use_0_range true");
  const PropertySheet sheet = book.BuildSheet();
  ASSERT_EQ(sheet.plots.size(), 2);
  EXPECT_EQ(sheet.plots[0].DataExtent(Y), (Interval{-2, 1}));
  EXPECT_EQ(sheet.plots[0].curves.size(), 2);
  EXPECT_FALSE(sheet.plots[0].margins.right || sheet.plots[1].margins.left);
  EXPECT_EQ(sheet.plots[1].axes[Y].userRange, (Interval{-1, 1}));
  book.ClosePage(0);
  EXPECT_EQ(book.BuildSheet().plots[0].curves.size(), 1);
}

TEST_F(PropertyTest, MergingKeepsNamesWithTheirCurvesAndAlignsFermiLevels) {
  Add(Densities(Cohpcar, 9));
  EXPECT_THAT([&] { MergeCandidates(book); }, FailsWith("suitable"));
  PropertyItem other{.type = Cohpcar, .record = {.dataMin = 7, .dataMax = 10, .fermiEnergy = 1}};
  other.record.AddCurve("coarse", {0, 40}, {-3, 5}).integral = {0, 8};
  Add(other);
  MergeSelectedPage(book, DefaultMergeOptions(book), kPreferences);
  PropertyPage& merged = book.pages.at(2);
  EXPECT_EQ(merged.item.record.dataSets.at(0).name, "coarse");
  EXPECT_THAT(merged.item.record.dataSets.at(2).At(0, 1).y, ElementsAre(-2, 0, 1));

  Run("prop merge 1 2 1\nprop set 1 prop 1 int true");
  EXPECT_EQ(ReadOut(), "-30.0000 (-24.0000)");
}

// A page whose range follows its curves is compared by the window of its data.
TEST_F(PropertyTest, OnlyPagesOfTheSameEnergyWindowAreMergeCandidates) {
  const struct {
    Interval window;
    std::optional<Interval> typed;
    bool candidate;
  } cases[] = {{{7.049, 9.951}, {}, true}, {{7.051, 10}, {}, false},          {{7, 10.051}, {}, false},
               {{-5, 20}, {}, false},      {{-5, 20}, Interval{7, 10}, true}, {{7, 10}, Interval{7, 12}, false}};
  for (const auto& [window, typed, candidate] : cases) {
    book = {};
    Add(Densities(Cohpcar, 9));
    PropertyItem other = Densities(Cohpcar, 9);
    other.record.dataMin = window.min;
    other.record.dataMax = window.max;
    Add(other).settings.axes[Y].range = typed;
    book.selected = 0;
    if (candidate) {
      EXPECT_THAT(MergeCandidates(book), ElementsAre(1)) << window.min << " " << window.max;
    } else {
      EXPECT_THAT([&] { MergeCandidates(book); }, FailsWith("suitable")) << window.min << " " << window.max;
    }
  }
}

TEST_F(PropertyTest, DoscarPagesMergeWithRowsOfTheirOwn) {
  for (const char* orbital : {"total", "4s", "2s"}) Add(Densities()).item.record.orbitalNames = {orbital};
  MergeSelectedPage(book, {}, kPreferences);
  const PropertyItem& merged = book.pages.at(3).item;
  EXPECT_THAT(ListsOf(merged).rows, ElementsAre("4s", "2s"));
  EXPECT_EQ(merged.record.fermiEnergy, 5);
  Run("prop set 4 prop 1 l 2\nprop show 4 prop 1");
  EXPECT_EQ(ReadOut(3), "10.0000");
}

TEST(PropertyKind, UnnamedOrbitalRowsShowTheirNumberApart) {
  PropertyItem item{.type = Doscar};
  item.record.AddDataSet("Fe1", 9, 1);
  const std::vector<std::string> rows = ListsOf(item).rows;
  ASSERT_EQ(rows.size(), 9);
  EXPECT_EQ(rows[0], "s (1)");
  EXPECT_EQ(rows[6], "dz2 (7)");
  EXPECT_EQ(rows[8], "dx2-y2 (9)");
  PropertyItem shells{.type = Doscar};
  shells.record.AddDataSet("Fe1", 3, 1);
  EXPECT_THAT(ListsOf(shells).rows, ElementsAre("s", "p", "d"));
}

TEST_F(PropertyTest, ASavedScriptRestoresTheSettings) {
  Add(Bands({"G X"}));
  PropertyPage& page = Add(Densities());
  SetUnit(page.settings, page.Kind(), 3);
  page.SetRelativeToEF(false);
  page.SetShownRange(X, Interval{0, 4e12});
  page.SetShownRange(Y, Interval{-2.5e-12, 8e-12});
  page.settings.title = "Iron, two  spins";
  page.settings.axes[X].mirrorTics = page.settings.axes[Y].reverse = page.settings.drawBesideFirst = true;
  page.settings.axes[Y].showLabel = page.settings.showEF = false;
  page.settings.slots[0].visible = false;
  page.settings.slots[2] = {
      .visible = true, .classes = {0, 1}, .rows = {0}, .spins = {1}, .fill = true, .integral = true};
  const PageSettings before = page.settings;
  const std::string script = SaveScript(book, 1);
  EXPECT_THAT(script,
              testing::StartsWith("prop set 2 energy erg\nprop set 2 xlabel states\nprop show 2 xlabel true\n"));
  EXPECT_THAT(script, HasSubstr("prop set 2 prop 3 spin 2\n"));

  page = {Densities(), kPreferences};
  Run(script);
  Run(script);
  Run("prop select");
  EXPECT_EQ(page.settings, before);
  EXPECT_THAT([&] { Run("prop save xy plot.xy"); }, FailsWith("writes jpeg or eps, not \"xy\""));
}

// A line whose number does not read, or names what is not there, fails rather than being passed over or taken as 0.
TEST_F(PropertyTest, ALineWithANumberThatDoesNotReadOrNamesNothingFails) {
  PropertyPage& page = Add(Densities());
  page.SetShownRange(Y, Interval{-1, 1});
  const std::pair<const char*, const char*> cases[] = {
      {"prop set yrange abc 4", "yrange: \"abc\" is not a number."},
      {"prop set yrange -8", "yrange: \"\" is not a number."},
      {"prop set 1 yrange -8 4x", "yrange: \"4x\" is not a number."},
      {"prop set 1 yrange -8 4 5", "yrange takes two numbers"},
      {"prop set 9 title none", "There is no property page 9: there are 1."},
      {"prop set 1 prop 99 flip true", "There is no prop 99"},
      {"prop set 1 prop 1x flip true", "prop: \"1x\" is not a whole number."},
      {"prop set 1 prop 1 spin 999", "There is no spin 999"},
      {"prop set 1 prop 1 class 3", "There is no class 3"},
      {"prop show 1 grid maybe", "\"maybe\" is neither true nor false."},
      {"prop set 1 prop 1 flip yes", "\"yes\" is neither true nor false."},
      {"prop show 1 prop 0", "There is no prop 0"},
      {"prop write 2", "There is no property page 2"},
      {"prop set -2147483648 prop 2 spin 2", "There is no property page -2147483648"},
      {"prop merge 1 -2147483648 1", "There is no property page -2147483648"},
      // A page's number that does not read is no setting name to pass over.
      {"prop set 4x yrange -8 4", "property page: \"4x\" is not a whole number."},
      {"prop set 1e999 yrange -8 4", "property page: \"1e999\" is not a whole number."},
      {"prop set nan yrange -8 4", "property page: \"nan\" is not a whole number."},
      {"prop set 1.5 title none", "property page: \"1.5\" is not a whole number."},
      {"prop show 4x grid true", "property page: \"4x\" is not a whole number."},
      {"prop show nan prop 1", "property page: \"nan\" is not a whole number."},
  };
  const PageSettings before = page.settings;
  for (const auto& [line, message] : cases) EXPECT_THAT([&] { Run(line); }, FailsWith(message)) << line;
  EXPECT_EQ(page.settings, before);
  EXPECT_EQ(page.ShownRange(Y), (Interval{-1, 1}));
  Run("prop set yrange -8 1/2\nprop show 1 grid true");
  EXPECT_EQ(page.ShownRange(Y), (Interval{-8, 0.5}));
  EXPECT_TRUE(page.settings.showGrid);
}

// Such lines run on, as scripts written for other pages need, but each says why it did nothing.
TEST_F(PropertyTest, ALineThatNamesNothingThePageHasIsPassedOverWithItsReason) {
  PropertyPage& page = Add(Densities());
  const PageSettings before = page.settings;
  const std::pair<const char*, const char*> cases[] = {
      {"prop show nan", "page 1 has no switch \"nan\""},
      {"prop show foo", "page 1 has no switch \"foo\""},
      {"prop show 1 nothing true", "page 1 has no switch \"nothing\""},
      {"prop set 1 foo 3", "page 1 has no setting \"foo\""},
      {"prop set nothing at all", "page 1 has no setting \"nothing\""},
      {"prop set 1 scale thz", "page 1 has no unit \"scale thz\""},
      {"prop set 1 energy furlong", "page 1 has no unit \"energy furlong\""},
      {"prop set 1 prop 1 colur true", "a curve has no setting \"colur\""},
      {"prop frobnicate 1", "\"prop\" takes set, show, save, write or merge, not \"frobnicate\""},
  };
  for (const auto& [line, reason] : cases)
    EXPECT_EQ(RunPropertyLine({book, kPreferences, {}}, After(line, "prop ")), reason) << line;
  EXPECT_EQ(page.settings, before);

  // What the page writes of itself takes effect, every line.
  const std::string script = SaveScript(book, 0);
  for (const std::string_view line : Split(script, '\n')) {
    if (line.empty()) continue;
    EXPECT_EQ(RunPropertyLine({book, kPreferences, {}}, After(line, "prop ")), "") << line;
  }
  EXPECT_EQ(RunPropertyLine({book, kPreferences, {}}, "set 1 energy ryd"), "");
  EXPECT_EQ(page.settings.unitIndex, 1);
}

TEST_F(PropertyTest, WithoutPlotsSettingsAreIgnoredButWritingFails) {
  Run("prop set title none\nprop show grid true");
  for (const char* line : {"prop save eps plot.eps", "prop write 1 bands.dat"})
    EXPECT_THAT([&] { Run(line); }, FailsWith("nothing to write: none of the files opened has given a plot")) << line;
}

}  // namespace
}  // namespace osprey
