#include <regex>

#include "picture/eps_prologue.h"
#include "picture/picture_writer.h"
#include "picture_support.h"
#include "support/documents.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr PictureQuality kEpsQualities[] = {PictureQuality::HighEps, PictureQuality::BwEps, PictureQuality::LowEps};

struct Box2 {
  double x0, y0, x1, y1;
};

Box2 BoundingBoxIn(const std::string& text) {
  std::smatch found;
  const std::regex line{R"(%%BoundingBox:\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+))"};
  if (!std::regex_search(text, found, line)) throw Error{"no bounding box in\n" + text};
  return {std::stod(found[1]), std::stod(found[2]), std::stod(found[3]), std::stod(found[4])};
}

class PictureWriterTest : public testing::Test {
 protected:
  std::string Print(PictureQuality quality) {
    return PrintText(RichScene(document, preferences), document.Current(),
                     {.perspective = true, .shadedBalls = true, .quality = quality, .segmentCount = 2});
  }

  PreferenceSet preferences;
  OspreyMolecule document = ChainDocument();
};

TEST_F(PictureWriterTest, GhostscriptDrawsEveryQualityWithinItsBoxAndLeavesNothingOnTheStack) {
  for (const PictureQuality quality : kEpsQualities) {
    SCOPED_TRACE(static_cast<int>(quality));
    const std::string eps = Print(quality);
    EXPECT_THAT(eps, HasSubstr("\\050")) << "parentheses of labels are escaped";
    EXPECT_THAT(eps, Not(HasSubstr("O(1)")));
    const auto run = RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "-"},
                             eps + "\ncount ==\n");
    if (!run) GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_EQ(run->status, 0) << run->errors;
    EXPECT_EQ(run->errors, "");
    EXPECT_EQ(run->output, "0\n");

    const auto bbox = RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", "-"}, eps);
    const Box2 drawn = BoundingBoxIn(bbox->errors);
    const Box2 declared = BoundingBoxIn(eps);
    EXPECT_GE(drawn.x0, declared.x0);
    EXPECT_GE(drawn.y0, declared.y0);
    EXPECT_LE(drawn.x1, declared.x1);
    EXPECT_LE(drawn.y1, declared.y1);
    EXPECT_GT(drawn.x1 - drawn.x0, 10);
  }
}

TEST_F(PictureWriterTest, Fig2devConvertsTheFigWithoutComplaint) {
  const std::string fig = Print(PictureQuality::Fig);
  EXPECT_THAT(fig, Not(HasSubstr(" show"))) << "no PostScript in a FIG file";
  const auto eps = RunTool({"fig2dev", "-L", "eps"}, fig);
  if (!eps) GTEST_SKIP() << "fig2dev is not installed";
  EXPECT_EQ(eps->status, 0);
  EXPECT_EQ(eps->errors, "");
  EXPECT_THAT(eps->output, HasSubstr("%%BoundingBox"));
  const TemporaryFolder folder;
  const Path in = folder.Write("view.fig", fig);
  const auto png = RunTool({"fig2dev", "-L", "png", in.string(), (folder / "view.png").string()});
  EXPECT_EQ(png->status, 0);
  EXPECT_EQ(png->errors, "");
  EXPECT_TRUE(FileExists(folder / "view.png"));
}

TEST_F(PictureWriterTest, EveryColourNameThatALineUsesIsDefined) {
  for (const PictureQuality quality : {PictureQuality::HighEps, PictureQuality::LowEps}) {
    const std::string eps = Print(quality);
    const std::regex used{R"( ([ABCFI]\d+c[12]?) PA[12]F?\n)"};
    int count = 0;
    for (auto it = std::sregex_iterator(eps.begin(), eps.end(), used); it != std::sregex_iterator(); ++it, ++count) {
      ASSERT_THAT(eps, HasSubstr("/" + (*it)[1].str() + " {"));
    }
    EXPECT_GT(count, 100);
  }
}

TEST_F(PictureWriterTest, ASecondPrintGivesTheSameBytes) {
  EXPECT_EQ(Print(PictureQuality::HighEps), Print(PictureQuality::HighEps));
  EXPECT_EQ(Print(PictureQuality::Fig), Print(PictureQuality::Fig));
}

// One line from (1, 2) to (3, 4), of width 0.5, in red.
TEST(PictureLines, KindsAreWrittenAsTheirTableSays) {
  struct Case {
    PrimitiveKind kind;
    PictureQuality quality;
    std::string line;
  };
  const Case cases[] = {
      {PrimitiveKind::BorderedLine, PictureQuality::HighEps, "100.000 200.000 300.000 400.000 1.000 0.000 0.000 0.500 HB\n"},
      {PrimitiveKind::BorderedLine, PictureQuality::BwEps, "100.000 200.000 300.000 400.000 0.750 CB\n"},
      {PrimitiveKind::GreyLine, PictureQuality::LowEps, "300.000 400.000 100.000 200.000 GB\n"},
      {PrimitiveKind::ColouredLine2, PictureQuality::HighEps, "100.000 200.000 300.000 400.000 0. 0. 0. 3 BL\n"},
      {PrimitiveKind::WideDoubleLineMiddle, PictureQuality::BwEps, "300.000 400.000 100.000 200.000 0. 0. 0. 0.600 DBM\n"},
      {PrimitiveKind::NarrowDoubleLine, PictureQuality::BwEps, "100.000 200.000 300.000 400.000 0. 0. 0. 0.600 FDB\n"},
      // FIG's y runs down: the picture is mirrored there, not in the file.
      {PrimitiveKind::ColouredLine, PictureQuality::Fig, "2 1 0 1 0 7 50 0 -1 0.000 0 0 -1 0 0 2\n1400 1200 2200 400\n"},
      {PrimitiveKind::GreyLine, PictureQuality::Fig, "2 1 0 1 0 7 50 0 -1 0.000 0 0 -1 0 0 2\n2200 400 1400 1200\n"},
  };
  for (const Case& c : cases) {
    VectorPicture picture;
    picture.primitives.push_back(MakeLine({{1, 2, 0}, {3, 4, 0}, 0.5, Colour{1, 0, 0}}, c.kind));
    EXPECT_THAT(WritePicture(picture, c.quality), HasSubstr(c.line)) << static_cast<int>(c.kind);
  }
  VectorPicture picture;
  picture.primitives.push_back(MakeLine({{1, 2, 0}, {300, 4, 0}, 0.5, {}}, PrimitiveKind::BorderedLineMiddle));
  const std::string reserved = WritePicture(picture, PictureQuality::HighEps);
  EXPECT_THAT(reserved, Not(HasSubstr("300.000")));
  EXPECT_GT(BoundingBoxIn(reserved).x1, BoundingBoxIn(WritePicture({}, PictureQuality::HighEps)).x1);
}

TEST(PictureFile, AnEmptyPictureHasAZeroBoxAndTheProloguesDifferByQuality) {
  const std::string empty = WritePicture({}, PictureQuality::BwEps);
  EXPECT_THAT(empty, HasSubstr("%%BoundingBox:        0        0        0        0\n"));
  EXPECT_THAT(empty, HasSubstr("\n%%START OF COLOURDEFS\n%%END OF COLOURDEFS\n"));
  EXPECT_THAT(empty, HasSubstr("/CIRC20 {"));
  const std::string high = WritePicture({}, PictureQuality::HighEps);
  EXPECT_THAT(high, HasSubstr("/Gcirc {"));
  EXPECT_THAT(high, HasSubstr("/PSLICE {gsave translate newpath 0 0 moveto 0.000 0.000 lineto"));
  EXPECT_THAT(high, Not(HasSubstr("/CIRC2 ")));
  EXPECT_THAT(WritePicture({}, PictureQuality::LowEps), Not(HasSubstr("/PSLICE")));
  EXPECT_THAT(WritePicture({}, PictureQuality::Fig), HasSubstr("#FIG 3.2\n"));
}

TEST(PictureFile, HighEpsInvertsTheFontColourAndCommasStay) {
  VectorPicture picture;
  picture.fontColour = {1, 1, 1};
  picture.primitives.push_back(MakeLabel({1, 1, 2, "a,b"}, 0));
  EXPECT_THAT(WritePicture(picture, PictureQuality::HighEps), HasSubstr("(a,b) 100.00 100.00 0.000 0.000 0.000 2.000 LH\n"));
  EXPECT_THAT(WritePicture(picture, PictureQuality::BwEps), HasSubstr("(a,b) 100.00 100.00 2.000 LHB\n"));
}

}  // namespace
}  // namespace osprey
