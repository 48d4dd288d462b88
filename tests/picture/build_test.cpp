#include <cmath>
#include <map>
#include <numeric>
#include <regex>
#include <sstream>

#include "base/constants.h"
#include "picture/builders.h"
#include "picture/picture_writer.h"
#include "picture/subdivide.h"
#include "picture_support.h"
#include "scene/scene_builder.h"
#include "scene/sizes.h"
#include "support/documents.h"
#include "support/test_support.h"
#include "volume/colour_scale.h"

namespace osprey {
namespace {

using testing::Each;
using testing::HasSubstr;

constexpr ViewSize kSize{800, 600};

struct Point2 {
  double x = 0, y = 0;
};

// The turn a -> b -> c: +1 anticlockwise on a y-up page.
int Turn(const Point2& a, const Point2& b, const Point2& c) {
  const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  return cross > 0 ? 1 : -1;
}

std::vector<double> Numbers(const std::string& line) {
  std::istringstream in{line};
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// The centre of each atom's sphere pieces, by the number in "A<n>c".
std::map<int, Point2> EpsCentres(const std::string& eps) {
  std::map<int, std::pair<Point2, int>> sums;
  const std::regex piece{R"(((?:-?[\d.]+ ){8})[\d.]+ A(\d+)c PA2F?\n)"};
  for (auto it = std::sregex_iterator(eps.begin(), eps.end(), piece); it != std::sregex_iterator(); ++it) {
    const std::vector<double> v = Numbers((*it)[1]);
    auto& [sum, count] = sums[std::stoi((*it)[2])];
    for (int k = 0; k < 4; ++k) sum.x += v[2 * k], sum.y += v[2 * k + 1];
    count += 4;
  }
  std::map<int, Point2> centres;
  for (const auto& [number, sum] : sums) centres[number] = {sum.first.x / sum.second, sum.first.y / sum.second};
  return centres;
}

struct Cluster {
  Point2 centre;
  double size = 0;
};

// The outlines of a FIG file gathered by where they lie; y turned up again.
std::vector<Cluster> FigClusters(const std::string& fig, double gap) {
  std::vector<Point2> points;
  std::istringstream in{fig};
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("2 1 0 1 0 7 50 0 -1 0.000 0 0 -1 0 0 5")) continue;
    std::string corners;
    std::getline(in, corners);
    const std::vector<double> v = Numbers(corners);
    points.push_back({v[0], -v[1]});
  }
  std::vector<std::size_t> parent(points.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  const auto root = [&](std::size_t n) {
    while (parent[n] != n) n = parent[n] = parent[parent[n]];
    return n;
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      if (std::hypot(points[i].x - points[j].x, points[i].y - points[j].y) < gap) parent[root(i)] = root(j);
    }
  }
  std::map<std::size_t, std::vector<Point2>> groups;
  for (std::size_t i = 0; i < points.size(); ++i) groups[root(i)].push_back(points[i]);
  std::vector<Cluster> clusters;
  for (const auto& [_, group] : groups) {
    Point2 mean;
    for (const Point2& p : group) mean.x += p.x / group.size(), mean.y += p.y / group.size();
    double size = 0;
    for (const Point2& p : group) size = std::max(size, std::hypot(p.x - mean.x, p.y - mean.y));
    clusters.push_back({mean, size});
  }
  return clusters;
}

// CHFClBr, with its atoms far apart so that no two spheres meet on the page.
TEST(PictureHand, TheTurnOfFClBrIsTheViewsInEpsAndFig) {
  const double d = 4;
  OspreyMolecule document = DocumentOf({{6, {0, 0, 0}},
                                        {9, {d, d, d}},
                                        {17, {-d, -d, d}},
                                        {35, {-d, d, -d}},
                                        {1, {d, -d, -d}}});
  molData& record = document.Current();
  record.display.displayStyle = DrawStyle::Spacefill;
  // Told apart by their sizes on the page: H, F, C, Cl, Br from the smallest.
  record.atoms[0].MutableExtras().radius = 0.8, record.atoms[1].MutableExtras().radius = 0.8;
  record.atoms[3].MutableExtras().radius = 1.4;
  const PreferenceSet preferences;
  const auto turn = [](const Vector3& axis, double angle) {
    const Vector3 v = axis.Normalized() * std::sin(angle / 2);
    return Quaternion{v.x, v.y, v.z, std::cos(angle / 2)};
  };
  for (const Quaternion& rotation : {Quaternion{}, turn({1, 0, 0}, kPi / 2), turn({0.3, 1, 0.2}, 2.1)}) {
    record.view.rotation = rotation;
    const Scene scene = BuildScene(document, preferences, SceneOptions{}, kSize);
    const RecordScene& shapes = scene.records.at(0);
    ASSERT_EQ(shapes.balls.size(), 5u);
    std::vector<Point2> view;
    for (const Ball& ball : shapes.balls) {
      const Pixel pixel = scene.camera.Project(shapes.placement.Apply(ball.centre));
      view.push_back({pixel.x, -pixel.y});
    }
    const int expected = Turn(view[1], view[2], view[3]);

    const PrintOptions options{.quality = PictureQuality::HighEps, .segmentCount = 2, .iterations = 0};
    const std::map<int, Point2> eps = EpsCentres(PrintText(scene, record, options));
    ASSERT_EQ(eps.size(), 5u);
    EXPECT_EQ(Turn(eps.at(2), eps.at(3), eps.at(4)), expected);

    std::vector<Cluster> fig = FigClusters(PrintText(scene, record, {.quality = PictureQuality::Fig, .segmentCount = 2,
                                                                     .iterations = 0}), 200);
    ASSERT_EQ(fig.size(), 5u);
    std::ranges::sort(fig, {}, &Cluster::size);  // H, F, C, Cl, Br by their radii
    EXPECT_EQ(Turn(fig[1].centre, fig[3].centre, fig[4].centre), expected);
  }
}

TEST(PictureBuild, FlatBenzeneInPerspectiveHasFiniteCoordinates) {
  std::vector<std::pair<int, Vector3>> atoms;
  for (int n = 0; n < 6; ++n) {
    const double a = n * kPi / 3;
    atoms.push_back({6, {1.39 * std::cos(a), 1.39 * std::sin(a), 0}});
    atoms.push_back({1, {2.47 * std::cos(a), 2.47 * std::sin(a), 0}});
  }
  OspreyMolecule document = DocumentOf(atoms);
  const Scene scene = BuildScene(document, PreferenceSet{}, SceneOptions{}, kSize);
  const VectorPicture picture = BuildPicture(scene, document.Current(), {.perspective = true}, {});
  ASSERT_FALSE(picture.primitives.empty());
  for (const Primitive& p : picture.primitives) {
    ASSERT_TRUE(std::isfinite(p.box.min.x) && std::isfinite(p.box.max.y) && std::isfinite(p.depth));
  }
  EXPECT_THAT(WritePicture(picture, PictureQuality::HighEps), testing::Not(HasSubstr("nan")));
}

// Radii and widths are the view's; in perspective nearer atoms grow.
TEST(PictureBuild, BallsAndTubesHaveTheViewsSizes) {
  OspreyMolecule document = DocumentOf({{6, {0, 0, 0}}, {6, {1.5, 0, 0}}});
  const Scene scene = BuildScene(document, PreferenceSet{}, SceneOptions{}, kSize);
  const RecordScene& shapes = scene.records.at(0);
  VectorPicture picture = BuildPicture(scene, document.Current(), {.iterations = 0}, {});
  double widest = 0;
  for (const Primitive& p : picture.primitives) {
    if (p.kind == PrimitiveKind::SpherePiece) widest = std::max(widest, p.box.max.x - p.box.min.x);
  }
  EXPECT_NEAR(picture.extentMaxX - picture.extentMinX, 1.5 + 2 * shapes.balls[0].radius, 1e-9);
  const VectorPicture reduced = BuildPicture(scene, document.Current(), {.reducedRadii = true}, {});
  EXPECT_NEAR(reduced.extentMaxX - reduced.extentMinX, 1.5 + 0.6, 1e-9);
}

TEST(PictureBuild, ASliceInAHexagonalCellStaysOnTheCellsEdges) {
  // Corners on the edges of a hexagonal cell of a = 3, c = 5, turned obliquely.
  const Vector3 a{3, 0, 0}, b{-1.5, 3 * std::sqrt(3.0) / 2, 0}, c{0, 0, 5};
  RecordScene shapes;
  auto slice = std::make_shared<SliceImage>();
  slice->polygon = {{a * 0.5, 0, 0}, {a + b * 0.5, 1, 0}, {a + b + c * 0.5, 1, 1}, {b * 0.5 + c, 0, 1}};
  slice->sampleCount = 4;
  slice->pixels.assign(16, {200, 100, 50, 255});
  shapes.slices.push_back(slice);
  Camera camera;
  camera.rotation = Matrix3::Rotation({1, 2, 3}, 0.7);
  const Projector projector{camera, {}, false, 1};
  VectorPicture picture;
  AddSlices({picture, shapes, projector});
  ASSERT_EQ(picture.groups.size(), 1u);
  const auto& cells = picture.groups[0].items;
  ASSERT_FALSE(cells.empty());
  const auto onSegment = [](const Vector3& p, const Vector3& from, const Vector3& to) {
    const Vector3 along = to - from;
    const double t = std::clamp((p - from).Dot(along) / along.SquaredLength(), 0.0, 1.0);
    return p.DistanceTo(from + along * t) < 1e-6;
  };
  const std::vector<Segment> edges{{projector.Project({}), projector.Project(a)},
                                   {projector.Project(a), projector.Project(a + b)},
                                   {projector.Project(a + b), projector.Project(a + b + c)},
                                   {projector.Project(b + c), projector.Project(c)},
                                   {projector.Project(c), projector.Project(b + c)}};
  for (const SliceCorner& corner : slice->polygon) {
    const Vector3 projected = projector.Project(corner.position);
    const bool isCellCorner = std::ranges::any_of(cells, [&](const Primitive& cell) {
      return std::ranges::any_of(std::get<QuadShape>(cell.shape).corners,
                                 [&](const Vector3& p) { return p.DistanceTo(projected) < 1e-6; });
    });
    EXPECT_TRUE(isCellCorner);
    EXPECT_TRUE(std::ranges::any_of(edges, [&](const Segment& e) { return onSegment(projected, e.from, e.to); }));
  }
  // A texture coordinate of 1 stays within the image: every cell has its colour.
  for (const Primitive& cell : cells) {
    EXPECT_EQ(std::get<QuadShape>(cell.shape).colour, Colour::FromBytes(200, 100, 50));
  }
}

TEST(PictureSubdivision, OnlyInterleavingFacesAreCutAndTubeEndsInsideBallsVanish) {
  const auto square = [](double z0, double z1) {
    QuadShape shape{{Vector3{0, 0, z0}, {1, 0, z0}, {1, 1, z1}, {0, 1, z1}}};
    return MakeQuad(shape, PrimitiveKind::SpherePiece, 1);
  };
  struct Case {
    double bz0, bz1;
    std::size_t atomPieces;
  };
  for (const Case& c : {Case{1, 2, 1}, {0.5, 1.5, 10}}) {  // depths that only touch, then that interleave
    VectorPicture picture{.options = {.segmentCount = 3, .iterations = 1}};
    picture.groups.push_back({.kind = PrimitiveGroup::Kind::Atom, .centre = {0.5, 0.5, 0.5}, .radius = 1,
                              .items = {square(0, 1)}});
    picture.groups.push_back({.kind = PrimitiveGroup::Kind::Atom, .centre = {0.5, 0.5, 1}, .radius = 1,
                              .items = {square(c.bz0, c.bz1)}});
    SubdivideOverlaps(picture);
    EXPECT_EQ(picture.groups[0].items.size(), c.atomPieces);
    EXPECT_EQ(picture.groups[1].items.size(), c.atomPieces);
  }
  // A segment count below 1 still leaves the face whole, as one piece.
  std::vector<Primitive> faces{square(0, 1)};
  EXPECT_TRUE(SubdivideQuad(faces, 0, 0, 1));
  EXPECT_EQ(faces.size(), 2u);

  // An end of a tube that interleaves with a ball's face goes, whatever the limit; its side is never cut at 0.
  VectorPicture picture{.options = {.segmentCount = 3, .iterations = 0}};
  const auto triangle = [](PrimitiveKind kind) {
    return MakeTriangle({{Vector3{0.2, 0.2, 0.4}, {0.8, 0.2, 0.6}, {0.5, 0.8, 0.5}}}, kind, 1);
  };
  picture.groups.push_back({.kind = PrimitiveGroup::Kind::Atom, .centre = {0.5, 0.5, 0.5}, .radius = 1,
                            .items = {square(0, 1)}});
  picture.groups.push_back({.kind = PrimitiveGroup::Kind::Tube, .axis = {{0, 0, 0}, {1, 1, 1}}, .width = 0.1,
                            .items = {triangle(PrimitiveKind::TubeEndFirst), triangle(PrimitiveKind::FaceTriangle)}});
  SubdivideOverlaps(picture);
  CollectPrimitives(picture);
  ASSERT_EQ(picture.primitives.size(), 2u);
  EXPECT_EQ(picture.primitives[1].kind, PrimitiveKind::FaceTriangle);
}

TEST(PictureBuild, AnnotationsSitWhereTheViewShowsThemAndLobesKeepTheirPhase) {
  PreferenceSet preferences;
  OspreyMolecule document = ChainDocument();
  Scene scene = RichScene(document, preferences);
  scene.texts = {{0, 0, "top left"}, {1, 1, "bottom right"}};
  const VectorPicture picture = BuildPicture(scene, document.Current(), {}, {});
  std::map<std::string, LabelShape> labels;
  int lobes = 0;
  for (const Primitive& p : picture.primitives) {
    if (const auto* label = std::get_if<LabelShape>(&p.shape)) labels[label->text] = *label;
    lobes += p.kind == PrimitiveKind::LobePositive || p.kind == PrimitiveKind::LobeNegative;
  }
  EXPECT_DOUBLE_EQ(labels.at("top left").x, picture.FrameMinX());
  EXPECT_DOUBLE_EQ(labels.at("top left").y, picture.FrameMaxY());
  EXPECT_DOUBLE_EQ(labels.at("bottom right").x, picture.FrameMaxX());
  EXPECT_DOUBLE_EQ(labels.at("bottom right").y, picture.FrameMinY());
  EXPECT_EQ(lobes, 2) << "the flattened ring of d(z2) is left out";
}

// Each atom's label is sized from its own ball: oxygen, carbon, nitrogen and sulfur have four radii.
TEST(PictureBuild, EachLabelIsAsLargeAsItsAtom) {
  OspreyMolecule document = ChainDocument();
  molData& record = document.Current();
  record.display.showSymbols = true;
  const VectorPicture picture = BuildPicture(BuildScene(document, {}, {}, kSize), record, {}, {});
  std::map<std::string, double> sizes;
  for (const Primitive& p : picture.primitives) {
    if (const auto* label = std::get_if<LabelShape>(&p.shape)) sizes[label->text] = label->size;
  }
  ASSERT_EQ(sizes.size(), 4u);
  for (const AtomRecord& atom : record.atoms) {
    EXPECT_DOUBLE_EQ(sizes.at(std::string{ElementSymbol(atom.element)}), 100 * AtomRadius(record, atom) / 48)
        << ElementSymbol(atom.element);
  }
}

// Three carbons at 120 degrees: a bond of twice the thickness, a line bond, and a distance mark across the corner.
OspreyMolecule MarkedCorner() {
  OspreyMolecule document = DocumentOf({{6, {0, 0, 0}}, {6, {1.5, 0, 0}}, {6, {2.2, 1.4 * std::sqrt(0.75), 0}}});
  molData& record = document.Current();
  std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
  EXPECT_EQ(bonds.size(), 2u);
  for (BondRecord& bond : bonds) {
    if (bond.Touches(record.atoms[0].id)) bond.thickness = 2;
    else bond.style.Set(BondStyle::Line);
  }
  record.distanceMarks.push_back({.atom1 = record.atoms[0].id, .atom2 = record.atoms[2].id,
                                  .type = BondType::DistanceMark});
  record.angleMarks.push_back({{record.atoms[0].id, record.atoms[1].id, record.atoms[2].id}});
  record.display.colourBonds = false;
  record.display.showDistance = true;
  return document;
}

// With reduced radii a bond is 0.07 wide times its own thickness, a line bond 0.15 of that; marks keep the view's.
TEST(PictureBuild, ReducedRadiiKeepEachBondsOwnThickness) {
  OspreyMolecule document = MarkedCorner();  // angles hidden: their legs lie on the bonds
  const Scene scene = BuildScene(document, {}, {}, kSize);
  const Projector projector{scene.camera, scene.records.at(0).placement, false, 1};
  std::map<long, double> widths, viewWidths;  // by length in milliangstrom
  for (const bool reduced : {true, false}) {
    VectorPicture picture{.options = {.reducedRadii = reduced}};
    AddTubes({picture, scene.records.at(0), projector});
    for (const PrimitiveGroup& tube : picture.groups)
      (reduced ? widths : viewWidths)[std::lround(1000 * tube.axis.Length())] = tube.width;
  }
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_DOUBLE_EQ(widths.at(1500), 0.14);
  EXPECT_DOUBLE_EQ(widths.at(1400), 0.07 * 0.15);
  EXPECT_DOUBLE_EQ(widths.at(2512), viewWidths.at(2512));
  EXPECT_NE(viewWidths.at(1500), viewWidths.at(1400));
}

// Angles print their unit as an "o" where the view shows a prime; without units both values stand bare.
TEST(PictureBuild, MarkValuesCarryTheirUnitsOnlyWithLabelUnits) {
  for (const bool units : {true, false}) {
    OspreyMolecule document = MarkedCorner();
    document.Current().display.labelUnits = units;
    document.Current().display.showAngle = true;
    const VectorPicture picture = BuildPicture(BuildScene(document, {}, {}, kSize), document.Current(), {}, {});
    std::vector<std::string> texts;
    for (const Primitive& p : picture.primitives) {
      if (const auto* label = std::get_if<LabelShape>(&p.shape)) texts.push_back(label->text);
    }
    std::ranges::sort(texts);
    const std::vector<std::string> expected = units ? std::vector<std::string>{"120.000o", "2.512A"}
                                                    : std::vector<std::string>{"120.000", "2.512"};
    EXPECT_EQ(texts, expected);
  }
}

TEST(PictureBuild, CancellingStopsTheRun) {
  OspreyMolecule document = ChainDocument();
  const Scene scene = BuildScene(document, PreferenceSet{}, SceneOptions{}, kSize);
  EXPECT_THROW(BuildPicture(scene, document.Current(), {}, [](double) { return false; }), Cancelled);
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

TEST(PictureOverlaps, BoxesAreClassifiedByHowTheyLie) {
  const Box a{{0, 0, 0}, {2, 2, 1}};
  struct Case {
    Box b;
    int code;
    int interleaved;
  };
  const Case cases[] = {
      {{{0.5, 0.5, 1}, {1, 1, 2}}, 111, 0},           // inside on the page, wholly in front
      {{{-1, -1, -2}, {3, 3, 0}}, 288, 0},            // covering it, behind
      {{{1, -1, 0.5}, {3, 1, 1.5}}, 824, 24},         // beyond the upper end in x and the lower in y, interleaved
      {{{-1, 0, 0.5}, {2, 1, 1.5}}, 841, 81},         // equal upper ends in x: beyond both for the second rule
      {{{3, 0, 0}, {4, 1, 1}}, 0, 0},                 // apart
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyOverlap(a, c.b), c.code);
    EXPECT_EQ(ClassifyInterleavedOverlap(a, c.b), c.interleaved);
  }
  std::vector<Primitive> as{MakeQuad({{Vector3{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 1}}}, PrimitiveKind::SpherePiece, 1)};
  std::vector<Primitive> bs{MakeQuad({{Vector3{-1, -1, 2}, {3, -1, 2}, {3, 3, 3}, {-1, 3, 3}}}, PrimitiveKind::FaceQuad, 1)};
  ResolveOverlapWithHiding(as, 0, bs, 0, 3, 2);
  EXPECT_EQ(as[0].kind, PrimitiveKind::Replaced) << "covered by a face in front";
}

TEST(PictureBuild, TheColourBarIsAColumnOfBorderedLines) {
  VectorPicture picture;
  AddSliceColourBar(picture, HueTable(), "low", "high");
  CollectPrimitives(picture);
  ASSERT_EQ(picture.primitives.size(), 258u);
  const auto& top = std::get<LineShape>(picture.primitives[255].shape);
  EXPECT_DOUBLE_EQ(top.from.y, 4.55);
  EXPECT_EQ(picture.primitives[255].kind, PrimitiveKind::BorderedLine);
  EXPECT_THAT(WritePicture(picture, PictureQuality::HighEps), HasSubstr("(high) 1025.00 456.00"));
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// A structure without any surface: each lobe keeps its sign, which B&W EPS shows as a grey (CIRC1) or white (CIRC0)
// disc, whatever colours the display set gives the two phases.
TEST(PictureBuild, LobesOfASurfacelessRecordKeepTheirSignsInGrey) {
  for (const bool sameColours : {false, true}) {
    PreferenceSet preferences;
    if (sameColours) preferences.negsurfacecolor = preferences.surfacecolor;
    OspreyMolecule document = DocumentOf({{6, {0, 0, 0}}, {8, {5, 0, 0}}});
    molData& record = document.Current();
    record.orbitalView.shown = true;
    record.atoms[0].MutableExtras().orbitals = {{.type = 10, .c1 = -0.4}};  // s: one negative lobe
    record.atoms[1].MutableExtras().orbitals = {{.type = 11, .c1 = 0.3}};   // p along x: + at +x, - at -x
    const Scene scene = BuildScene(document, preferences, SceneOptions{}, kSize);
    const VectorPicture picture = BuildPicture(scene, record, {.quality = PictureQuality::BwEps}, {});
    std::vector<std::pair<double, PrimitiveKind>> lobes;  // by x
    for (const Primitive& p : picture.primitives) {
      if (const auto* ball = std::get_if<BallShape>(&p.shape); ball != nullptr && p.kind != PrimitiveKind::Replaced)
        lobes.emplace_back(ball->centre.x, p.kind);
    }
    std::ranges::sort(lobes);
    ASSERT_EQ(lobes.size(), 3U) << sameColours;
    EXPECT_EQ(lobes[0].second, PrimitiveKind::LobeNegative) << "the s lobe of -0.4";
    EXPECT_EQ(lobes[1].second, PrimitiveKind::LobeNegative) << "the back lobe of p";
    EXPECT_EQ(lobes[2].second, PrimitiveKind::LobePositive) << "the front lobe of p";
    const std::string eps = WritePicture(picture, PictureQuality::BwEps, "lobes.eps");
    const auto count = [&](const std::string& word) {
      int n = 0;
      for (std::size_t at = eps.find(word); at != std::string::npos; at = eps.find(word, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count(" CIRC1\n"), 1) << sameColours;
    EXPECT_EQ(count(" CIRC0\n"), 2) << sameColours;
  }
}

// A surface whose triangles name a vertex that its mesh lacks fails on its own: the atoms and faces after it are
// still printed.
TEST(PictureBuild, AFailingBuilderIsReportedAndTheOthersGoOn) {
  OspreyMolecule document = ChainDocument();
  Scene scene = BuildScene(document, PreferenceSet{}, SceneOptions{}, {800, 600});
  RecordScene& shapes = scene.records.at(0);
  auto mesh = std::make_shared<IsoSurfaceMesh>();
  mesh->vertices = {{0, 0, 2}, {1, 0, 2}};
  mesh->triangles.positive = {{0, 1, 2}};
  shapes.surfaces.push_back(
      {mesh, {{{0, 0, 0}, std::make_shared<LobeTriangles>(mesh->triangles)}}, {1, 0, 0}, {0, 1, 0}});
  shapes.faces.push_back({{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0.5}}, {0, 0, 1}, {0.2, 0.3, 0.9}});
  const CapturedMessages messages;
  const VectorPicture picture = BuildPicture(scene, document.Current(), {}, {});
  EXPECT_THAT(messages.texts, testing::ElementsAre("Error: An isosurface names a corner that it lacks."));
  const auto kinds = [&](PrimitiveKind kind) {
    return std::ranges::count(picture.primitives, kind, &Primitive::kind);
  };
  EXPECT_GT(kinds(PrimitiveKind::FaceTriangle), 0);
  EXPECT_GT(kinds(PrimitiveKind::SpherePiece), 0);
  EXPECT_EQ(kinds(PrimitiveKind::IsoTriangle), 0);
}

TEST(PictureBuild, OrbitalsWithoutLobesAreReportedOncePerPrint) {
  OspreyMolecule document = ChainDocument();
  Scene scene = BuildScene(document, PreferenceSet{}, SceneOptions{}, {800, 600});
  const CapturedMessages messages;
  BuildPicture(scene, document.Current(), {}, {});
  EXPECT_TRUE(messages.texts.empty());
  scene.records.at(0).shapelessOrbitals = 2;
  BuildPicture(scene, document.Current(), {}, {});
  EXPECT_THAT(messages.texts, testing::ElementsAre("OHOH! No Orbital of this type can be printed!"));

  // An s or a hybrid of coefficients 0 has nothing to print, but is no unknown shape; type 19 is.
  molData& record = document.Current();
  record.orbitalView.shown = true;
  for (const auto& [type, reported] : {std::pair{10, false}, std::pair{14, false}, std::pair{19, true}}) {
    record.atoms[0].MutableExtras().orbitals = {{.type = type}};
    const CapturedMessages shown;
    BuildPicture(BuildScene(document, PreferenceSet{}, SceneOptions{}, {800, 600}), record, {}, {});
    EXPECT_EQ(shown.texts.size(), reported ? 1U : 0U) << type;
  }
}

}  // namespace
}  // namespace osprey
