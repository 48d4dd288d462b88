// Faces, surfaces and slices as pieces, how atoms cut them, and the order in which everything is gathered.
#include <cmath>
#include <map>
#include <span>
#include <tuple>

#include "picture/builders.h"
#include "picture/subdivide.h"
#include "picture_support.h"
#include "scene/scene_builder.h"
#include "support/documents.h"
#include "support/test_support.h"
#include "volume/page_refresh.h"

namespace osprey {
namespace {

constexpr ViewSize kSize{800, 600};

// Of the outline on the page, by the shoelace formula.
template <std::size_t kCorners>
double PageArea(const std::array<Vector3, kCorners>& corners) {
  double twice = 0;
  for (std::size_t n = 0; n < kCorners; ++n) {
    const Vector3& p = corners[n];
    const Vector3& q = corners[(n + 1) % kCorners];
    twice += p.x * q.y - q.x * p.y;
  }
  return std::abs(twice) / 2;
}

template <class Shape>
double TotalArea(std::span<const Primitive> pieces) {
  double sum = 0;
  for (const Primitive& piece : pieces) sum += PageArea(std::get<Shape>(piece.shape).corners);
  return sum;
}

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.DistanceTo(b), 0, 1e-12) << a.x << " " << a.y << " " << a.z << " against " << b.x << " " << b.y << " "
                                         << b.z;
}

TEST(PictureFaces, EachFaceBecomesAHundredPiecesThatTileItTrianglesBeforeQuads) {
  const Colour blue{0.2, 0.3, 0.9}, yellow{0.9, 0.8, 0.1};
  RecordScene shapes;
  const std::array<Vector3, 3> t{Vector3{0, 0, 0}, {3, 0, 1}, {1, 2, 2}};
  const std::array<Vector3, 4> q{Vector3{0, 0, -1}, {2, 0, -1}, {2, 3, 0}, {0, 3, -2}};
  shapes.faces.push_back({{t.begin(), t.end()}, {0, 0.6, 0.8}, blue});
  shapes.faces.push_back({{q.begin(), q.end()}, {0, 0.6, 0.8}, yellow});
  shapes.planes.push_back({{t.begin(), t.end()}, {0, 0, -1}, blue});
  const Projector projector{Camera{}, {}, false, 1};
  VectorPicture picture{.perspectiveFactor = 0.5};
  AddFaces({picture, shapes, projector});

  ASSERT_EQ(picture.groups.size(), 2u);
  const std::vector<Primitive>& triangles = picture.groups[0].items;
  const std::vector<Primitive>& quads = picture.groups[1].items;
  ASSERT_EQ(triangles.size(), 200u) << "the face's and the plane's, before the quad's";
  ASSERT_EQ(quads.size(), 100u);
  EXPECT_DOUBLE_EQ(picture.perspectiveFactor, 1);
  EXPECT_EQ(picture.colourDefinitions,
            (std::vector<std::string>{"/C1c {0.20 0.30 0.90} def\n", "/C2c {0.90 0.80 0.10} def\n"}));

  // Rows of the lattice from the edge t0 t1 towards t2: the up piece 0, then up and down pieces in turn.
  const auto lattice = [&](int j, int k) {
    const Vector3 a = t[0].Lerp(t[2], j / 10.0), b = t[1].Lerp(t[2], j / 10.0);
    return a.Lerp(b, k / (10.0 - j));
  };
  const std::array<std::array<Vector3, 3>, 3> first{{{lattice(0, 0), lattice(1, 0), lattice(0, 1)},
                                                     {lattice(0, 1), lattice(1, 1), lattice(0, 2)},
                                                     {lattice(0, 1), lattice(1, 1), lattice(1, 0)}}};
  for (int n = 0; n < 3; ++n) {
    const auto& corners = std::get<TriangleShape>(triangles[n].shape).corners;
    for (int k = 0; k < 3; ++k) ExpectNear(corners[k], first[n][k]);
  }
  ExpectNear(std::get<TriangleShape>(triangles[99].shape).corners[1], t[2]);
  EXPECT_NEAR(TotalArea<TriangleShape>({triangles.data(), 100}), PageArea(t), 1e-12);
  for (const Primitive& piece : triangles) {
    const auto& shape = std::get<TriangleShape>(piece.shape);
    EXPECT_EQ(piece.kind, PrimitiveKind::FaceTriangle);
    EXPECT_EQ(piece.colourIndex, 1);
    EXPECT_NEAR(piece.depth, (shape.corners[0].z + shape.corners[1].z + shape.corners[2].z) / 3, 1e-12);
    EXPECT_LE(shape.lightAngle, 90) << "front and back shade alike";
  }
  // The plane faces away from the light and shades as the face that faces it.
  EXPECT_DOUBLE_EQ(std::get<TriangleShape>(triangles[100].shape).lightAngle,
                   180 - AngleDegrees(kFaceLight, {0, 0, -1}));

  // A 10 x 10 grid between the edges q0 q1 and q3 q2, rows outer; its normal turned to the back.
  const auto grid = [&](int r, int m) { return q[0].Lerp(q[1], r / 10.0).Lerp(q[3].Lerp(q[2], r / 10.0), m / 10.0); };
  const auto& corner = std::get<QuadShape>(quads[0].shape).corners;
  for (int k = 0; k < 4; ++k) ExpectNear(corner[k], std::array{grid(0, 0), grid(1, 0), grid(1, 1), grid(0, 1)}[k]);
  ExpectNear(std::get<QuadShape>(quads[1].shape).corners[0], grid(0, 1));
  ExpectNear(std::get<QuadShape>(quads[99].shape).corners[2], q[2]);
  EXPECT_NEAR(TotalArea<QuadShape>(quads), PageArea(q), 1e-12);
  for (const Primitive& piece : quads) {
    const auto& shape = std::get<QuadShape>(piece.shape);
    EXPECT_EQ(piece.kind, PrimitiveKind::FaceQuad);
    EXPECT_EQ(piece.colourIndex, 2);
    EXPECT_DOUBLE_EQ(piece.depth, piece.box.min.z) << "the farthest corner";
    ExpectNear(shape.normal, {0, 0.6, -0.8});
  }

  // Nothing to draw changes nothing.
  VectorPicture empty{.perspectiveFactor = 0.5};
  AddFaces({empty, RecordScene{}, projector});
  EXPECT_DOUBLE_EQ(empty.perspectiveFactor, 0.5);
  EXPECT_TRUE(empty.colourDefinitions.empty());
}

// In perspective a surface's corners move as the atoms do, but its depths stay those of the turned mesh, as every
// other depth does: scaled depths would paint a surface over atoms in front of it.
TEST(PictureSurfaces, TrianglesKeepTheirTurnedDepthsAndTheirSignsInPerspective) {
  auto mesh = std::make_shared<IsoSurfaceMesh>();
  mesh->vertices = {{0, 0, 2}, {1, 0, 2}, {1, 1, 3}};
  mesh->triangles.positive = {{0, 1, 2}};
  mesh->triangles.negative = {{0, 2, 1}};
  RecordScene shapes;
  shapes.surfaces.push_back(
      {mesh, {{{0, 0, 0}, std::make_shared<LobeTriangles>(mesh->triangles)}}, {1, 0, 0}, {0, 1, 0}});
  Camera camera;
  camera.rotation = Matrix3::Rotation({1, 2, 3}, 0.7);
  const Projector projector{camera, {}, true, 5};
  VectorPicture picture{.perspectiveFactor = 0.5};
  AddSurfaces({picture, shapes, projector});
  ASSERT_EQ(picture.groups.size(), 1u);
  const std::vector<Primitive>& items = picture.groups[0].items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, PrimitiveKind::IsoTriangle);
  EXPECT_EQ(items[1].kind, PrimitiveKind::NegativeIsoTriangle);
  double depth = 0;
  for (const Vector3& v : mesh->vertices) depth += projector.Rotate(v).z / 3;
  for (const Primitive& item : items) {
    EXPECT_NEAR(item.depth, depth, 1e-12);
    EXPECT_EQ(item.colourIndex, 1);
  }
  ExpectNear(std::get<TriangleShape>(items[0].shape).corners[2], projector.Project(mesh->vertices[2]));
  // Unfolded: the two sides of one triangle see the light at angles that add up to 180 degrees.
  EXPECT_NEAR(std::get<TriangleShape>(items[0].shape).lightAngle + std::get<TriangleShape>(items[1].shape).lightAngle,
              180, 1e-9);
  EXPECT_DOUBLE_EQ(picture.perspectiveFactor, 1);
  EXPECT_EQ(picture.colourDefinitions,
            (std::vector<std::string>{"/F1c1 {1.00 0.00 0.00} def\n", "/F1c2 {0.00 1.00 0.00} def\n"}));
}

std::shared_ptr<SliceImage> PlainSlice(std::vector<SliceCorner> polygon, int samples) {
  auto slice = std::make_shared<SliceImage>();
  slice->polygon = std::move(polygon);
  slice->sampleCount = samples;
  slice->pixels.assign(samples * samples, {200, 100, 50, 255});
  return slice;
}

TEST(PictureSlices, CellsStayInTheirPlaneInPerspective) {
  // The plane z = y, running far in depth.
  RecordScene shapes;
  shapes.slices.push_back(
      PlainSlice({{{-4, -4, -4}, 0, 0}, {{4, -4, -4}, 1, 0}, {{4, 4, 4}, 1, 1}, {{-4, 4, 4}, 0, 1}}, 8));
  const Projector projector{Camera{}, {}, true, 5};
  VectorPicture picture;
  AddSlices({picture, shapes, projector});
  ASSERT_EQ(picture.groups.size(), 1u);
  const std::vector<Primitive>& cells = picture.groups[0].items;
  ASSERT_EQ(cells.size(), 64u);
  for (const Primitive& cell : cells) {
    EXPECT_EQ(cell.kind, PrimitiveKind::SliceCell);
    for (const Vector3& p : std::get<QuadShape>(cell.shape).corners) {
      EXPECT_NEAR(p.y / projector.Factor(p.z), p.z, 1e-9) << "off the plane at depth " << p.z;
    }
  }
  const auto& last = std::get<QuadShape>(cells.back().shape).corners;
  EXPECT_DOUBLE_EQ(picture.perspectiveFactor, projector.Factor((last[0].z + last[1].z + last[2].z + last[3].z) / 4));

  // Three corners make one quadrilateral with two corners alike. Its first edge runs across the image's diagonal,
  // where adding the steps in s and t would count no cells.
  RecordScene triangle;
  triangle.slices.push_back(PlainSlice({{{1, 0, 0}, 1, 0}, {{0, 1, 0}, 0, 1}, {{1, 1, 0}, 1, 1}}, 8));
  VectorPicture second;
  AddSlices({second, triangle, Projector{Camera{}, {}, false, 1}});
  EXPECT_FALSE(second.groups.at(0).items.empty());
}

int MaximumLevel(const std::vector<Primitive>& items) {
  int level = 0;
  for (const Primitive& item : items) {
    if (const auto* quad = std::get_if<QuadShape>(&item.shape)) level = std::max(level, quad->level);
    if (const auto* triangle = std::get_if<TriangleShape>(&item.shape)) level = std::max(level, triangle->level);
  }
  return level;
}

// An atom's face is cut "print_iter" times at most against another atom's, half as often against everything else.
TEST(PictureSubdivision, AtomsCutAsOftenAsTheirStageAllows) {
  const auto square = [](double z0, double z1, PrimitiveKind kind) {
    return MakeQuad({{Vector3{0, 0, z0}, {1, 0, z0}, {1, 1, z1}, {0, 1, z1}}}, kind, 1);
  };
  struct Case {
    PrimitiveGroup::Kind other;
    int iterations;
    int atomLevel, otherLevel;
  };
  for (const Case& c : {Case{PrimitiveGroup::Kind::Atom, 4, 4, 4},
                        {PrimitiveGroup::Kind::Faces, 4, 2, 2},
                        {PrimitiveGroup::Kind::Faces, 5, 2, 2},
                        {PrimitiveGroup::Kind::Faces, 1, 0, 0},
                        {PrimitiveGroup::Kind::Atom, 1, 1, 1}}) {
    VectorPicture picture{.options = {.segmentCount = 3, .iterations = c.iterations}};
    const PrimitiveKind kind =
        c.other == PrimitiveGroup::Kind::Atom ? PrimitiveKind::SpherePiece : PrimitiveKind::FaceQuad;
    picture.groups.push_back({.kind = PrimitiveGroup::Kind::Atom,
                              .centre = {0.5, 0.5, 0.5},
                              .radius = 1,
                              .items = {square(0, 1, PrimitiveKind::SpherePiece)}});
    // Tilted the other way, so that the two cross along y = 0.5 however finely they are cut.
    picture.groups.push_back({.kind = c.other, .centre = {0.5, 0.5, 1}, .radius = 1, .items = {square(1, 0, kind)}});
    SubdivideOverlaps(picture);
    EXPECT_EQ(MaximumLevel(picture.groups[0].items), c.atomLevel) << c.iterations;
    EXPECT_EQ(MaximumLevel(picture.groups[1].items), c.otherLevel) << c.iterations;
  }
}

TEST(PictureSubdivision, PiecesTileTheFaceTheyReplaceRowByRow) {
  const std::array<Vector3, 3> t{Vector3{0, 0, 0}, {3, 0, 1}, {1, 2, 2}};
  std::vector<Primitive> triangles{
      MakeTriangle({t, {0, 0, 1}, 33, 0, Colour{1, 0, 0}}, PrimitiveKind::FaceTriangle, 7)};
  ASSERT_TRUE(SubdivideTriangle(triangles, 0, 3, 1));
  ASSERT_EQ(triangles.size(), 10u);
  const std::span<const Primitive> triangleCuts{triangles.data() + 1, 9};
  const auto g = [&](int j, int k) { return t[0].Lerp(t[2], j / 3.0).Lerp(t[1].Lerp(t[2], j / 3.0), k / (3.0 - j)); };
  const std::array<Vector3, 3> third{g(0, 1), g(1, 1), g(1, 0)};
  for (int k = 0; k < 3; ++k) ExpectNear(std::get<TriangleShape>(triangleCuts[2].shape).corners[k], third[k]);
  EXPECT_NEAR(TotalArea<TriangleShape>(triangleCuts), PageArea(t), 1e-12);
  EXPECT_FALSE(SubdivideTriangle(triangles, 1, 3, 1)) << "a piece at the limit stays";

  const std::array<Vector3, 4> q{Vector3{0, 0, 0}, {4, 0, 1}, {3, 3, 2}, {0, 2, 3}};
  std::vector<Primitive> quads{MakeQuad({q, {0, 0, 1}, 33, 0, Colour{0, 1, 0}}, PrimitiveKind::SpherePiece, 5)};
  ASSERT_TRUE(SubdivideQuad(quads, 0, 3, 1));
  ASSERT_EQ(quads.size(), 10u);
  const std::span<const Primitive> quadCuts{quads.data() + 1, 9};
  const auto p = [&](int i, int j) { return q[0].Lerp(q[1], i / 3.0).Lerp(q[3].Lerp(q[2], i / 3.0), j / 3.0); };
  const std::array<Vector3, 4> fourth{p(1, 0), p(2, 0), p(2, 1), p(1, 1)};
  for (int k = 0; k < 4; ++k) ExpectNear(std::get<QuadShape>(quadCuts[3].shape).corners[k], fourth[k]);
  EXPECT_NEAR(TotalArea<QuadShape>(quadCuts), PageArea(q), 1e-12);

  for (const auto& [cuts, kind, index, colour] :
       {std::tuple{triangleCuts, PrimitiveKind::FaceTriangle, 7, Colour{1, 0, 0}},
        std::tuple{quadCuts, PrimitiveKind::SpherePiece, 5, Colour{0, 1, 0}}}) {
    for (const Primitive& piece : cuts) {
      EXPECT_EQ(piece.kind, kind);
      EXPECT_EQ(piece.colourIndex, index);
      std::visit(
          [&](const auto& shape) {
            if constexpr (requires { shape.level; }) {
              EXPECT_EQ(shape.level, 1);
              EXPECT_EQ(shape.colour, colour);
              EXPECT_DOUBLE_EQ(shape.lightAngle, 33);
            }
          },
          piece.shape);
    }
  }
}

// A carbon atom with a surface, a slice, a face and an arrow passing through it: only the face is cut, and the arrow
// keeps its head where it leaves the ball.
TEST(PictureSubdivision, AtomsCutOnlyTubesAndFaces) {
  OspreyMolecule document = DocumentOf({{6, {0, 0, 0}}});
  Scene scene = BuildScene(document, PreferenceSet{}, SceneOptions{}, kSize);
  RecordScene& shapes = scene.records.at(0);
  const double r = shapes.balls.at(0).radius;
  auto mesh = std::make_shared<IsoSurfaceMesh>();
  mesh->vertices = {{-r, -r, -r}, {r, -r, r}, {0, r, 0}};
  mesh->triangles.positive = {{0, 1, 2}};
  shapes.surfaces.push_back(
      {mesh, {{{0, 0, 0}, std::make_shared<LobeTriangles>(mesh->triangles)}}, {1, 0, 0}, {0, 1, 0}});
  shapes.slices.push_back(
      PlainSlice({{{-r, -r, -r}, 0, 0}, {{r, -r, r}, 1, 0}, {{r, r, r}, 1, 1}, {{-r, r, -r}, 0, 1}}, 2));
  shapes.faces.push_back({{{-r, -r, r}, {r, -r, -r}, {0, r, 0}}, {1, 0, 1}, {0.2, 0.3, 0.9}});
  shapes.arrows.push_back({{{0, 0, 0}, {0.9 * r, 0, 0}}, 0.05, {1, 0, 0}});

  const VectorPicture picture = BuildPicture(scene, document.Current(), {.segmentCount = 3}, {});
  std::map<PrimitiveKind, int> counts;
  for (const Primitive& p : picture.primitives) ++counts[p.kind];
  EXPECT_EQ(counts[PrimitiveKind::IsoTriangle], 1);
  EXPECT_EQ(counts[PrimitiveKind::SliceCell], 4);
  EXPECT_EQ(counts[PrimitiveKind::TubeEndFirst], 18) << "the arrow's foot";
  EXPECT_EQ(counts[PrimitiveKind::TubeEndSecond], 36) << "its end and its head";
  EXPECT_GT(counts[PrimitiveKind::FaceTriangle], 100);
}

// Loose primitives first, then atoms from the nearest, lobes, tubes, arrows, surfaces and slices, three-corner and
// then four-corner faces; the writer's sort keeps this order among equal depths.
TEST(PictureCollection, KindsAreGatheredInTheirOrder) {
  PreferenceSet preferences;
  OspreyMolecule document = ChainDocument();
  const Scene scene = RichScene(document, preferences);
  const VectorPicture picture = BuildPicture(scene, document.Current(), {.iterations = 0}, {});
  const auto rank = [](PrimitiveKind kind) {
    switch (kind) {
      case PrimitiveKind::Label: return 0;
      case PrimitiveKind::SpherePiece: return 1;
      case PrimitiveKind::LobeNegative:
      case PrimitiveKind::LobePositive: return 2;
      case PrimitiveKind::IsoTriangle:
      case PrimitiveKind::NegativeIsoTriangle:
      case PrimitiveKind::SliceCell: return 5;
      case PrimitiveKind::FaceTriangle: return 6;
      case PrimitiveKind::FaceQuad: return 7;
      default: return -1;  // tubes and lines come in several places
    }
  };
  int last = 0;
  std::vector<int> atoms;
  for (const Primitive& p : picture.primitives) {
    const int at = rank(p.kind);
    if (at < 0) continue;
    EXPECT_GE(at, last) << static_cast<int>(p.kind);
    last = at;
    if (p.kind == PrimitiveKind::SpherePiece && (atoms.empty() || atoms.back() != p.colourIndex))
      atoms.push_back(p.colourIndex);
  }
  EXPECT_EQ(last, 7);
  // The chain's atoms by their depths in the view: sulfur (4), oxygen (1), carbon (2), nitrogen (3).
  const Projector plain{scene.camera, scene.records[0].placement, false, 1};
  std::vector<std::pair<double, int>> depths;
  for (int n = 0; n < 4; ++n) depths.push_back({-plain.Rotate(scene.records[0].balls[n].centre).z, n + 1});
  std::ranges::sort(depths);
  ASSERT_EQ(atoms.size(), 4u);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(atoms[n], depths[n].second);
}

}  // namespace
}  // namespace osprey

namespace osprey {
namespace {

// A picture shows a slice interpolated, however the view shows it, and leaves the view's slice alone.
TEST(PictureSlices, APrintedSliceIsInterpolated) {
  IsoDataSet grid{.countA = 4, .countB = 4, .countC = 4, .layout = GridLayout::Open};
  grid.box = GridBox{{-2, -2, -2}, Matrix3::Identity() * 4};
  for (int i = 0; i < 64; ++i) grid.values.push_back(i % 4);
  grid.UpdateRange();
  OspreyMolecule document = DocumentOf({{6, {0, 0, 0}}});
  molData& record = document.Current();
  SurfacePage page{.dataSets = {std::make_shared<IsoDataSet>(grid)}};
  page.settings.slices[0].active = true;
  record.surfacePages.push_back(page);
  RefreshPages(record);
  const auto shown = record.surfacePages[0].slices[0];
  ASSERT_TRUE(shown);
  ASSERT_FALSE(shown->request.settings.highQuality);

  const Scene scene = BuildPrintScene(document, PreferenceSet{}, SceneOptions{}, kSize);
  const auto& slices = scene.records.at(0).slices;
  ASSERT_EQ(slices.size(), 1u);
  EXPECT_TRUE(slices[0]->request.settings.highQuality);
  EXPECT_EQ(slices[0]->sampleCount, 2 * shown->sampleCount);
  EXPECT_FALSE(record.surfacePages[0].settings.slices[0].highQuality);
  EXPECT_EQ(record.surfacePages[0].slices[0], shown);
}

}  // namespace
}  // namespace osprey
