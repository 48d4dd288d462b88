#include "plot/plot_files.h"

#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;

std::vector<Plot> TwoPlots() {
  Plot bands{.title = "a) \\ (b BoundingBox, and a title far wider than its plot"};
  bands.curves = {
      {.x = {0, 1, 2},
       .y = {-1, 0, 1},
       .weight = {1, 1, 0},
       .pointLabels = {"", "", "(1 -1 0)"},
       .style = CurveStyle::FatBand,
       .weightColour = {1, 0, 0}}};
  bands.axes[PlotAxisId::X].tickLabels = {{0, "\u0393"}, {2, "X"}};
  bands.axes[PlotAxisId::Y].title = "2\u03B8 (\u00C5) \u4E2D";
  Plot density{.number = 2};
  density.curves = {{.x = {0, 3e6, 1.25e-7},
                     .y = {-1, 0.1234567, 1},
                     .integral = {0, 1, 2},
                     .integralAlongX = false,
                     .showIntegral = true,
                     .fill = true,
                     .colour = {0, 0, 1}},
                    {.x = {1, 2}, .y = {0, 1}, .yShift = -0.25, .dashed = true}};
  return {bands, density};
}

// Renders an EPS file on a larger page, and checks that all ink is inside its box and that both colours are there.
const std::string kCheckEps = R"(
import re, subprocess, sys, numpy
def check(path):
    text = open(path, encoding='latin-1').read()
    x0, y0, x1, y1 = map(int, re.search(r'^%%BoundingBox: (.*)', text, re.M)[1].split())
    w, h = x1 + 400, y1 + 400
    out = subprocess.run(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=ppmraw', '-r72', f'-g{w}x{h}',
                          '-sstdout=%stderr', '-o', '-', '-c', '200 200 translate', '-f', path], check=True, capture_output=True).stdout
    assert w * h * 3 < len(out) < w * h * 3 + 200, 'one page'
    image = numpy.frombuffer(out[-w * h * 3:], numpy.uint8).reshape(h, w, 3)[::-1]
    ys, xs = numpy.nonzero(image.min(axis=2) < 255)
    assert x0 <= xs.min() - 200 and xs.max() - 200 <= x1 and y0 <= ys.min() - 200 and ys.max() - 200 <= y1
    assert xs.max() - xs.min() > 0.7 * (x1 - x0)
    for colour in (255, 0, 0), (0, 0, 255):
        assert (image == colour).all(axis=2).sum() > 2000, colour
)";

TEST(PlotFiles, GhostscriptRunsThePostScriptAndItsInkLiesInTheBox) {
  const TemporaryFolder folder;
  for (const PlotFileFormat format : {PlotFileFormat::PostScript, PlotFileFormat::LargePostScript}) {
    const std::string text = WritePlots(TwoPlots(), format, "CFT");
    EXPECT_THAT(text, HasSubstr("(a\\051 \\134 \\050b BoundingBox"));
    EXPECT_THAT(text, HasSubstr("CFS\n(G) "));
    EXPECT_THAT(text, HasSubstr("( \\050\\305\\051 ?) S"));
    EXPECT_THAT(text, HasSubstr("(\\0501 -1 0\\051)"));
    RunPython(kCheckEps + "check(sys.argv[1])", {folder.Write("plot.eps", text)});
  }
}

// The second plot of a sheet lies beside the first, or below it when the plots are flipped, and the box holds both.
TEST(PlotFiles, EachPlotOfTheSheetHasItsOwnPlaceInTheBox) {
  const TemporaryFolder folder;
  for (const bool flipped : {false, true}) {
    std::vector<Plot> plots = TwoPlots();
    for (Plot& plot : plots) plot.flipped = flipped;
    const Path file = folder.Write(flipped ? "stacked.eps" : "beside.eps", WritePlots(plots, PlotFileFormat::PostScript, "CFT"));
    RunPython(kCheckEps + R"(
check(sys.argv[1])
text = open(sys.argv[1], encoding='latin-1').read()
x0, y0, x1, y1 = map(int, re.search(r'^%%BoundingBox: (.*)', text, re.M)[1].split())
w, h = x1 + 400, y1 + 400
out = subprocess.run(['gs', '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=ppmraw', '-r72', f'-g{w}x{h}',
                      '-sstdout=%stderr', '-o', '-', '-c', '200 200 translate', '-f', sys.argv[1]], check=True, capture_output=True).stdout
image = numpy.frombuffer(out[-w * h * 3:], numpy.uint8).reshape(h, w, 3)[::-1]
red = numpy.nonzero((image == (255, 0, 0)).all(axis=2))
blue = numpy.nonzero((image == (0, 0, 255)).all(axis=2))
if sys.argv[2] == '1':
    assert red[0].min() > blue[0].max(), 'first plot above the second'
else:
    assert red[1].max() < blue[1].min(), 'first plot left of the second'
)",
              {file.string(), flipped ? "1" : "0"});
  }
}

TEST(PlotFiles, Fig2devConvertsTheFig) {
  const TemporaryFolder folder;
  RunPython(kCheckEps + R"(
done = subprocess.run(['fig2dev', '-L', 'eps', sys.argv[1], sys.argv[1] + '.eps'], check=True, capture_output=True)
assert not done.stderr, done.stderr
check(sys.argv[1] + '.eps')
)",
            {folder.Write("plot.fig", WritePlots(TwoPlots(), PlotFileFormat::Fig))});
}

TEST(PlotFiles, XyTextHoldsTheSamples) {
  EXPECT_EQ(WritePlots(std::span<const Plot>{TwoPlots()}.last(1), PlotFileFormat::Xy),
            "# Start of Property 2\n0.000000 -1.000000\n3000000.000000 0.123457\n1.25e-07 1.000000\n"
            "\n# End of Data\n# Start of Integral\n0.000000 -1.000000\n1.000000 0.123457\n2.000000 1.000000\n"
            "\n# End of Integral\n\n1.000000 -0.250000\n2.000000 0.750000\n\n\n# End of Property 2\n\n# End of File\n");
}

}  // namespace
}  // namespace osprey
