#include <GL/gl.h>
#include <sys/resource.h>

#include "base/text.h"
#include "render/glyph_scaling.h"
#include "render/picture.h"
#include "render/text_batch.h"
#include "scene/scene_builder.h"
#include "support/documents.h"
#include "support/test_support.h"
#include "volume/grids.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

constexpr ViewSize kSize{321, 240};

Vector3 ColourAt(const Picture& picture, const Pixel& pixel) {
  const std::uint8_t* rgb =
      &picture.rgb.at(3 * (static_cast<std::size_t>(pixel.y) * picture.width + static_cast<int>(pixel.x)));
  return Vector3{1.0 * rgb[0], 1.0 * rgb[1], 1.0 * rgb[2]} / 255;
}

// The box round the pixels in which a channel is lit.
Extent LitBox(const Picture& picture, int channel) {
  Extent box{{1e9, 1e9, 0}, {-1, -1, 0}};
  for (double y = 0; y < picture.height; ++y) {
    for (double x = 0; x < picture.width; ++x) {
      if (ColourAt(picture, {x, y})[channel] > 0.15) box = Union(box, {{x, y, 0}, {x, y, 0}});
    }
  }
  return box;
}

class RenderTest : public testing::Test {
 protected:
  Picture Render(int scale = 1) const {
    return RenderPicture(BuildScene(document, preferences, options, kSize), scale);
  }

  void AddGrid() {
    const auto grid = SampledGrid({12, 12, 12}, GridLayout::Open, [](const Vector3& f) {
      return (f.x - 0.5) * std::exp(-30 * (f - Vector3{0.5, 0.5, 0.5}).SquaredLength());
    });
    grid->isSigned = true;
    grid->box = GridBox{{-2, -2, -2}, Matrix3::Diagonal({4, 4, 4})};
    SetDataSets(record.surfacePages.emplace_back(), {*grid});
    record.surfacePages[0].settings.isoFraction = 0.7;
  }

  GlContext context;
  PreferenceSet preferences;
  SceneOptions options{.background = {}};
  OspreyMolecule document = ChainDocument();
  molData& record = document.Current();
};

TEST_F(RenderTest, AnAtomIsDrawnAndPickedAtThePixelThatTheCameraPredicts) {
  const std::array<Colour, 4> colours{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}};
  for (int n = 0; n < 4; ++n) record.atoms[n].MutableExtras().colour = colours[n];
  record.view = {.extent = record.view.extent, .rotation = {0.1, 0.15, 0.3, 0.9}, .zoom = 0.9, .panX = 0.1};
  for (const bool perspective : {true, false}) {
    record.view.perspective = perspective;
    const Picture picture = Render();
    for (int n = 0; n < 4; ++n) {
      const Pixel pixel = CameraOf(document, kSize).Project(record.atoms[n].GetPosition(0));
      EXPECT_THAT(ColourAt(picture, pixel),
                  IsNear(Vector3{colours[n].red, colours[n].green, colours[n].blue} * 0.9, 0.2));
      EXPECT_EQ(PickAt(document, preferences, kSize, pixel), (Hit{0, {PickTarget::Kind::Atom, n}}));
    }
    EXPECT_EQ(ColourAt(picture, {1, 1}), Vector3{});
  }
}

TEST_F(RenderTest, TheFirstStereoColourIsTheLeftImage) {
  document = DocumentOf({{6, {}}});
  document.Current().atoms[0].MutableExtras().colour = Colour{1, 1, 1};
  options.stereo = true;
  const double apart = 0.12 * CameraOf(document, kSize).PixelsPerUnit(-5);
  options.stereoMode = StereoMode::RedCyan;
  EXPECT_NEAR(LitBox(Render(), 0).min.x - LitBox(Render(), 2).min.x, apart, 2);
  options.stereoMode = StereoMode::GreenRed;
  EXPECT_NEAR(LitBox(Render(), 1).min.x - LitBox(Render(), 0).min.x, apart, 2);
  EXPECT_EQ(LitBox(Render(), 2).max.x, -1);
}

TEST_F(RenderTest, TextsStartWhereTheyShouldAndGrowWithThePicture) {
  Scene scene = BuildEmptyScene(preferences, options, kSize);
  scene.texts = {{0.25, 0.5, "HÅH", {1, 1, 1}}};
  const Extent small = LitBox(RenderPicture(scene), 0);
  EXPECT_NEAR(small.min.x, 81, 2);
  EXPECT_NEAR(small.max.y, 119, 1);
  EXPECT_NEAR(small.Size().x, 52, 6);
  EXPECT_THAT(LitBox(RenderPicture(scene, 2), 0).max, IsNear(small.max * 2, 3));
}

TEST_F(RenderTest, LobesAndSlicesLieOverTheirValuesAndClipPlanesCutOnlyThem) {
  AddGrid();
  SurfaceSettings& settings = record.surfacePages[0].settings;
  const Camera camera = CameraOf(document, kSize);
  const Pixel right = camera.Project({0.5, -0.45, 0});
  const Pixel left = camera.Project({-0.5, -0.6, 0});
  settings.showIsosurface = true;
  EXPECT_THAT(ColourAt(Render(), right).Normalized(), IsNear({1, 0, 0}, 0.2));
  EXPECT_THAT(ColourAt(Render(), left).Normalized(), IsNear({0, 1, 0}, 0.2));

  settings.clipPlanes = {{{1, 0, 0}, 0}};
  EXPECT_EQ(ColourAt(Render(), left), Vector3{});
  EXPECT_NE(ColourAt(Render(), camera.Project(record.atoms[0].GetPosition(0))), Vector3{});

  settings = {.colourScale = {.blackWhiteScale = true}};
  settings.slices[0].active = true;
  EXPECT_GT(ColourAt(Render(), right).z, 0.7);
  EXPECT_LT(ColourAt(Render(), left).z, 0.3);
}

std::vector<GLint> GlState() {
  std::vector<GLint> state;
  for (const GLenum name :
       {GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, GL_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH,
        GL_MATRIX_MODE, GL_LIGHTING, GL_LIGHT1, GL_BLEND, GL_DEPTH_TEST, GL_DEPTH_WRITEMASK, GL_CULL_FACE,
        GL_CLIP_PLANE0, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, GL_ALPHA_TEST, GL_VERTEX_ARRAY, GL_COLOR_ARRAY,
        GL_PACK_ALIGNMENT, GL_FRAMEBUFFER_BINDING}) {
    glGetIntegerv(name, &state.emplace_back());
  }
  return state;
}

TEST_F(RenderTest, ASceneWithEverythingLeavesOpenGlAsItWas) {
  AddGrid();
  SurfaceSettings& settings = record.surfacePages[0].settings;
  settings.showIsosurface = settings.slices[0].active = settings.slices[1].active = settings.slices[1].contourPlot =
      true;
  settings.clipPlanes.assign(20, {{1, 0, 0}, 1});
  record.cell = CellRecord{Matrix3::Diagonal({3, 3, 3})};
  record.display = {
      .showCell = true, .coordSysInZero = true, .showKey = true, .showXCube = true, .showVibrationArrows = true};
  record.AddAtom(kGhostElement, {0, 1, 0});
  AtomRecord& atom = record.atoms[0];
  atom.colourScaled = true;
  atom.MutableExtras().vibrationArrow = Vector3{0, 0, 1};
  atom.MutableExtras().samplePoints = {{1, 0, 0}};
  atom.MutableExtras().orbitals = {{31, 0.5}};
  record.triangles = record.planeFaces = {{.vertices = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                           .drawKind = FaceDrawKind::Outlined,
                                           .opacity = 0.5,
                                           .showNormal = true}};
  options = {.stereo = true, .orbitals = OrbitalDisplay::Simple};
  document.coordSystemMoving = true;

  const std::vector<GLint> before = GlState();
  for (const RenderQuality style : {RenderQuality::Default, RenderQuality::Normal, RenderQuality::Enhanced}) {
    document.renderQuality = style;
    document.realAtomSize = style == RenderQuality::Default;
    record.display.solidFaces = record.display.fineSpheres = style != RenderQuality::Normal;
    const Picture first = Render();
    EXPECT_TRUE(Render().rgb == first.rgb);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_EQ(GlState(), before);
  }
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Each glyph is four vertices, of which the software driver keeps some hundred bytes each until it draws them: the
// labels of a large structure, or a text without end, are drawn in bounded memory, and still where they belong.
TEST_F(RenderTest, TheLabelsOfALargeStructureAreDrawnInBoundedMemory) {
  const auto labelled = [&](const ViewSize& size, std::size_t count, const std::string& text) {
    Scene scene = BuildScene(document, preferences, options, size);
    RecordScene& shown = scene.records.at(0);
    shown.balls.clear();
    shown.rods.clear();
    shown.labels.assign(count, {.position = record.atoms[0].GetPosition(0), .text = text, .onTop = true});
    return scene;
  };
  // The driver's memory for one label is taken before; that of 900,000 glyphs drawn at once would be some 500 MB.
  const Scene many = labelled(kSize, 150'000, "C12345");
  RenderPicture(labelled(kSize, 1, "C12345"));
  const long before = PeakResidentKilobytes();
  RenderPicture(many);
  EXPECT_LT(PeakResidentKilobytes() - before, 250'000) << "kilobytes";

  const Scene endless = labelled(kSize, 1, std::string(1'000'000, 'W'));
  const Extent lit = LitBox(RenderPicture(endless), 0);
  const RecordScene& shown = endless.records[0];
  EXPECT_NEAR(lit.min.x, endless.camera.Project(shown.placement.Apply(shown.labels[0].position)).x, 3);
  EXPECT_EQ(lit.max.x, kSize.width - 1) << "the text runs off the right edge";
}

// Labels that begin at one place lie glyph over glyph: only the nearest is drawn, whatever their order; a label that
// begins elsewhere is drawn as before.
TEST_F(RenderTest, OfLabelsThatBeginAtOnePlaceOnlyTheNearestIsDrawn) {
  Scene scene = BuildScene(document, preferences, options, kSize);
  RecordScene& shown = scene.records.at(0);
  shown.balls.clear();
  shown.rods.clear();
  // A point of the ray through the pixel, beyond (or before) the one nearest the structure's centre, in the record's
  // own coordinates.
  const auto along = [&](const Pixel& pixel, double beyond) {
    const Ray ray = scene.camera.RayThrough(pixel);
    const Vector3 world = ray.origin + ray.direction * ((shown.placement.Apply({}) - ray.origin).Dot(ray.direction) + beyond);
    return shown.placement.rotation.Transposed() * world - shown.placement.shift;
  };
  shown.labels = {{.position = along({100, 150}, 0.5), .text = "WWWW"},
                  {.position = along({100, 150}, -0.5), .text = "I"},
                  {.position = along({250, 60}, 0), .text = "H"}};
  ASSERT_NEAR(scene.camera.Project(shown.placement.Apply(shown.labels[0].position)).x, 100, 0.5);
  const Picture picture = RenderPicture(scene);
  const Extent lit = LitBox(picture, 0);
  EXPECT_NEAR(lit.max.x, 250 + TextBatch::Width("H"), 4) << "the label elsewhere";
  Picture left = picture;
  for (int y = 0; y < left.height; ++y)
    for (int x = 200; x < left.width; ++x) std::fill_n(&left.rgb[3 * (std::size_t(y) * left.width + x)], 3, 0);
  const Extent near = LitBox(left, 0);
  EXPECT_NEAR(near.min.x, 100, 3);
  EXPECT_LT(near.max.x, 100 + TextBatch::Width("I") + 4) << "the far label, behind the near one, is left out";
}

TEST_F(RenderTest, APictureTooLargeForOpenGlIsRefused) {
  EXPECT_THAT([&] { Render(1000); }, FailsWith("321000 x 240000"));
}

// A glyph's diagonal edge enlarged four times: plain enlargement leaves steps of four pixels, which a picture shows as
// blocks; the smooth one steps by at most two, and keeps straight edges straight.
TEST(GlyphScaling, DiagonalEdgesGetSmallStepsAndStraightOnesStay) {
  constexpr int kSide = 8;
  InkMask staircase{kSide, std::vector<unsigned char>(kSide * kSide)};
  InkMask bar = staircase;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      staircase.ink[y * kSide + x] = x <= y ? 1 : 0;
      bar.ink[y * kSide + x] = y >= 2 && y < 5 ? 1 : 0;
    }
  }
  const InkMask large = EnlargeSmoothly(staircase, 4);
  ASSERT_EQ(large.size, 4 * kSide);
  std::vector<int> lastInk;  // in each row, after which column the ink ends
  for (int y = 0; y < large.size; ++y) {
    int end = 0;
    while (end < large.size && large.At(end, y)) ++end;
    for (int x = end; x < large.size; ++x) ASSERT_EQ(large.At(x, y), 0) << x << ", " << y;
    lastInk.push_back(end);
  }
  for (int y = 8; y + 8 < large.size; ++y) EXPECT_LE(std::abs(lastInk[y + 1] - lastInk[y]), 2) << y;

  const InkMask largeBar = EnlargeSmoothly(bar, 4);
  for (int y = 0; y < largeBar.size; ++y) {
    for (int x = 0; x < largeBar.size; ++x) ASSERT_EQ(largeBar.At(x, y), bar.At(x / 4, y / 4)) << x << ", " << y;
  }
  EXPECT_EQ(EnlargeSmoothly(bar, 1).ink, bar.ink);
}

TEST(GlyphScaling, DistanceToInkCountsStepsAlongRowsAndColumns) {
  InkMask dot{5, std::vector<unsigned char>(25)};
  dot.ink[2 * 5 + 2] = 1;
  const std::vector<int> distance = DistanceToInk(dot);
  EXPECT_EQ(distance[2 * 5 + 2], 0);
  EXPECT_EQ(distance[2 * 5 + 3], 1);
  EXPECT_EQ(distance[3 * 5 + 3], 2);
  EXPECT_EQ(distance[0], 4);
}

TEST_F(RenderTest, AWrappedTextKeepsItsWordsWithinTheWidth) {
  const std::string hint = "After finishing moving please select MERGE COORD.Sys. in the ACTION menu!";
  ASSERT_GT(TextBatch::Width(hint), 400);
  const std::vector<std::string> lines = TextBatch::Wrap(hint, 400);
  EXPECT_GE(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_LE(TextBatch::Width(line), 400) << line;
  EXPECT_EQ(Join(lines, " "), hint);
  EXPECT_THAT(TextBatch::Wrap("Supercalifragilistic word", 10), testing::ElementsAre("Supercalifragilistic", "word"));
}

}  // namespace
}  // namespace osprey
