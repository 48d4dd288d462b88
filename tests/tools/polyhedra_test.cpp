#include "tools/view_tools/polyhedra.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "base/tokens.h"
#include "support/test_support.h"

namespace osprey {
namespace {

constexpr int kO = 8, kTi = 22, kSr = 38, kZn = 30, kS = 16, kCs = 55, kCl = 17;

// Cubic perovskite cells, Ti at each centre and O at the face centres, without periodic images.
molData Perovskite(int cells, double a = 3.905, double jitter = 0, unsigned seed = 1) {
  molData record;
  record.cell = CellRecord{CellConstants{a * cells, a * cells, a * cells}};
  std::mt19937 random{seed};
  std::uniform_real_distribution<double> noise{-jitter, jitter};
  auto add = [&](int element, Vector3 p) {
    record.AddAtom(element, p * a + Vector3{noise(random), noise(random), noise(random)});
  };
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j)
      for (int k = 0; k < cells; ++k) {
        const Vector3 o{double(i), double(j), double(k)};
        add(kSr, o);
        add(kTi, o + Vector3{0.5, 0.5, 0.5});
        add(kO, o + Vector3{0.5, 0.5, 0});
        add(kO, o + Vector3{0.5, 0, 0.5});
        add(kO, o + Vector3{0, 0.5, 0.5});
      }
  // the faces on the far sides, so that every Ti has its six O
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      add(kO, Vector3{i + 0.5, j + 0.5, double(cells)});
      add(kO, Vector3{i + 0.5, double(cells), j + 0.5});
      add(kO, Vector3{double(cells), i + 0.5, j + 0.5});
    }
  return record;
}

PolyhedronRequest Request(std::vector<int> corners, PolyhedronForm form, CentreMode mode = CentreMode::All,
                          std::vector<int> centres = {}) {
  return {.cornerElements = std::move(corners), .centreElements = std::move(centres), .centreMode = mode,
          .form = form};
}

// The volume that the faces enclose, by pyramids from the centre: a face that is not planar or that crosses the
// polyhedron changes it.
double EnclosedVolume(const molData& record) {
  Vector3 centre;
  int count = 0;
  for (const auto& t : record.triangles)
    for (const Vector3& v : t.vertices) centre += v, ++count;
  for (const auto& q : record.quads)
    for (const Vector3& v : q.vertices) centre += v, ++count;
  centre /= count;
  double volume = 0;
  auto add = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
    volume += std::abs((a - centre).Dot((b - centre).Cross(c - centre))) / 6;
  };
  for (const auto& t : record.triangles) add(t.vertices[0], t.vertices[1], t.vertices[2]);
  for (const auto& q : record.quads) {
    add(q.vertices[0], q.vertices[1], q.vertices[2]);
    add(q.vertices[0], q.vertices[2], q.vertices[3]);
  }
  return volume;
}

// Every edge in two faces and outlined in one of them; every quad planar.
void ExpectClosedSurface(const molData& record) {
  std::map<std::pair<AtomId, AtomId>, std::pair<int, int>> edges;  // faces, outlines
  auto walk = [&](const auto& face) {
    const int n = static_cast<int>(face.atoms.size());
    for (int i = 0; i < n; ++i) {
      auto& [faces, outlines] = edges[std::minmax(face.atoms[i], face.atoms[(i + 1) % n])];
      ++faces;
      if (!(face.hiddenEdges & (1u << i))) ++outlines;
    }
  };
  for (const auto& t : record.triangles) walk(t);
  for (const auto& q : record.quads) {
    walk(q);
    const Vector3 normal = (q.vertices[1] - q.vertices[0]).Cross(q.vertices[2] - q.vertices[0]).Normalized();
    EXPECT_NEAR(normal.Dot(q.vertices[3] - q.vertices[0]), 0, 1e-9) << "a side that is not planar";
  }
  for (const auto& [edge, counts] : edges) {
    EXPECT_EQ(counts.first, 2);
    EXPECT_EQ(counts.second, 1);
  }
}

TEST(Polyhedra, CubicPerovskiteGivesTheTiO6OctahedronOfTheTextbook) {
  molData record = Perovskite(1);
  for (const CentreMode mode : {CentreMode::All, CentreMode::Listed}) {
    SCOPED_TRACE(static_cast<int>(mode));
    record.triangles.clear();
    const auto found = FindPolyhedra(record, Request({kO}, PolyhedronForm::RegularOctahedron, mode, {kTi}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_THAT(found[0].centre, IsNear(Vector3{1, 1, 1} * (3.905 / 2), 1e-9));
    EXPECT_EQ(AddPolyhedronFaces(record, found, FaceDrawKind::Outlined, {}), 8);
    EXPECT_NEAR(EnclosedVolume(record), std::pow(3.905, 3) / 6, 1e-9);  // 9.925 A^3
    ExpectClosedSurface(record);
    EXPECT_EQ(record.triangles[0].planeIndices[0], 0x10 | static_cast<int>(mode));
  }
  // "NONE" wants the centre empty
  EXPECT_TRUE(FindPolyhedra(record, Request({kO}, PolyhedronForm::RegularOctahedron, CentreMode::None)).empty());
}

std::vector<Vector3> Permuted(const std::vector<Vector3>& points, const std::vector<int>& order) {
  std::vector<Vector3> result;
  for (const int i : order) result.push_back(points[i]);
  return result;
}

struct ShapeCase {
  const char* name;
  std::vector<Vector3> corners;
  PolyhedronForm form;
  double volume;
  double maxDist;
};

TEST(Polyhedra, ShapesInEveryInputOrderAreClosedPlanarAndOfTheirVolume) {
  const double q = 1.95, h = 2.35, e = 1.0, s3 = std::sqrt(3.0);
  const double t = std::sqrt(1.2);  // its squared edges 1, 1.2, 2.2 are related in every order, as the search wants
  const std::vector<ShapeCase> cases{
      {"elongated octahedron",
       {{q, 0, 0}, {-q, 0, 0}, {0, q, 0}, {0, -q, 0}, {0, 0, h}, {0, 0, -h}},
       PolyhedronForm::DistortedOctahedron, 4.0 / 3 * q * q * h, 4.0},
      {"trigonal prism of unit edges",
       {{0, 0, 0}, {e, 0, 0}, {e / 2, e * s3 / 2, 0}, {0, 0, e}, {e, 0, e}, {e / 2, e * s3 / 2, e}},
       PolyhedronForm::Prismatic, s3 / 4 * e * e * e, 4.0},
      {"trigonal prism, taller than wide",
       {{0, 0, 0}, {e, 0, 0}, {e / 2, e * s3 / 2, 0}, {0, 0, t}, {e, 0, t}, {e / 2, e * s3 / 2, t}},
       PolyhedronForm::Prismatic, s3 / 4 * e * e * t, 4.0},
      {"cube",
       {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}, {2, 2, 2}},
       PolyhedronForm::Cubic, 8.0, 4.0},
  };
  for (const ShapeCase& shape : cases) {
    SCOPED_TRACE(shape.name);
    std::vector<int> order(shape.corners.size());
    std::iota(order.begin(), order.end(), 0);
    int orders = 0;
    do {
      molData record;
      record.cell = CellRecord{CellConstants{2, 2, 2}};
      for (const Vector3& p : Permuted(shape.corners, order)) record.AddAtom(kO, p);
      PolyhedronRequest request = Request({kO}, shape.form);
      request.maxDist = shape.maxDist;
      const auto found = FindPolyhedra(record, request);
      ASSERT_EQ(found.size(), 1u);
      AddPolyhedronFaces(record, found, FaceDrawKind::Outlined, {});
      ExpectClosedSurface(record);
      ASSERT_NEAR(EnclosedVolume(record), shape.volume, 1e-9);
      ++orders;
      if (HasFailure()) break;
    } while (std::ranges::next_permutation(order).found);
    EXPECT_GT(orders, 700);
  }
}

TEST(Polyhedra, NeighbourListSearchEqualsTheExhaustiveOne) {
  struct Crystal {
    molData record;
    std::vector<int> corners;
    std::vector<int> centres;
  };
  std::vector<Crystal> crystals;
  crystals.push_back({Perovskite(2, 3.905, 0.12, 7), {kO}, {kTi}});
  crystals.push_back({Perovskite(2, 2.8, 0.0001, 3), {kO, kSr}, {kTi}});  // tight enough for the cubes' 0.001
  for (Crystal& crystal : crystals) {
    std::size_t total = 0;
    for (const PolyhedronForm form :
         {PolyhedronForm::All, PolyhedronForm::RegularOctahedron, PolyhedronForm::Tetrahedron, PolyhedronForm::Cubic,
          PolyhedronForm::DistortedOctahedron, PolyhedronForm::Prismatic})
      for (const CentreMode mode : {CentreMode::All, CentreMode::None, CentreMode::Listed}) {
        SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(form) << " mode " << static_cast<int>(mode));
        PolyhedronRequest request = Request(crystal.corners, form, mode, crystal.centres);
        request.maxDist = 2.9;
        const auto fast = FindPolyhedra(crystal.record, request);
        const auto slow = FindPolyhedraExhaustively(crystal.record, request);
        ASSERT_EQ(fast.size(), slow.size());
        for (std::size_t i = 0; i < fast.size(); ++i) EXPECT_EQ(fast[i].corners, slow[i].corners);
        total += fast.size();
      }
    EXPECT_GT(total, 10u);
  }
}

// The window of a listed centre also holds a complete polyhedron about another point, whose corners come first.
TEST(Polyhedra, EachListedCentreGetsItsOwnPolyhedronEvenAfterAnotherCentresOne) {
  struct Case {
    PolyhedronForm form;
    std::vector<Vector3> directions;
    double foreignRadius, ownRadius;
  };
  const std::vector<Case> cases{
      {PolyhedronForm::Tetrahedron, {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, 1.8, 2.34},
      {PolyhedronForm::RegularOctahedron, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 1.3,
       2.0},
  };
  for (const Case& c : cases) {
    molData record;
    const Vector3 other{0, 0, 2.3};  // an empty site within the centre's window
    for (const Vector3& d : c.directions) record.AddAtom(kS, other + d.WithLength(c.foreignRadius));
    for (const Vector3& d : c.directions) record.AddAtom(kS, d.WithLength(c.ownRadius));
    record.AddAtom(kZn, {0, 0, 0});
    EXPECT_EQ(FindPolyhedra(record, Request({kS}, c.form, CentreMode::All)).size(), 2u);
    const auto found = FindPolyhedra(record, Request({kS}, c.form, CentreMode::Listed, {kZn}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_THAT(found[0].centre, IsNear({0, 0, 0}, 1e-9));
  }
}

// Zincblende from ASE, as a cluster of 2 x 2 x 2 cells: every Zn with four S within 2.5 A, as ASE's neighbour list
// counts them, gets one tetrahedron, whose volume is that of scipy's convex hull of the four.
TEST(Polyhedra, ZincblendeGivesEachFourfoldZnItsTetrahedronAsAseAndScipyFindIt) {
  const std::string text = RunPython(R"(
import numpy as np
from ase.build import bulk
from ase.neighborlist import neighbor_list
from scipy.spatial import ConvexHull
atoms = bulk('ZnS', 'zincblende', a=5.41, cubic=True).repeat(2)
atoms.pbc = False
for z, p in zip(atoms.numbers, atoms.positions):
    print(z, *p)
i, j = neighbor_list('ij', atoms, 2.5)
volumes = []
for zn in np.nonzero(atoms.numbers == 30)[0]:
    corners = j[i == zn]
    if len(corners) == 4:
        volumes.append(ConvexHull(atoms.positions[corners]).volume)
print('volumes', *volumes)
)");
  Tokens words{text};
  molData record;
  record.cell = CellRecord{CellConstants{10.82, 10.82, 10.82}};
  std::vector<double> volumes;
  while (!words.AtEnd()) {
    if (words.Peek() == "volumes") {
      words.Next();
      while (!words.AtEnd()) volumes.push_back(words.NextDouble());
      break;
    }
    const int element = words.NextInt();
    record.AddAtom(element, words.NextVector());
  }
  PolyhedronRequest request = Request({kS}, PolyhedronForm::Tetrahedron, CentreMode::Listed, {kZn});
  request.maxDist = 3.0;
  const auto found = FindPolyhedra(record, request);
  ASSERT_EQ(found.size(), volumes.size());
  ASSERT_GT(found.size(), 10u);
  for (std::size_t k = 0; k < found.size(); ++k) {
    molData one;
    AddPolyhedronFaces(one, std::span{&found[k], 1}, FaceDrawKind::Filled, {});
    EXPECT_NEAR(EnclosedVolume(one), volumes[k], 1e-6);
  }
}

TEST(Polyhedra, CsClGivesOneCubeAndAMoleculeHasNoCellLimit) {
  for (const bool withCell : {true, false}) {
    molData record;
    if (withCell) record.cell = CellRecord{CellConstants{4.12, 4.12, 4.12}};
    for (int i = 0; i < 8; ++i) record.AddAtom(kCl, Vector3{double(i & 1), double(i >> 1 & 1), double(i >> 2)} * 4.12);
    record.AddAtom(kCs, Vector3{2.06, 2.06, 2.06});
    const auto found = FindPolyhedra(record, Request({kCl}, PolyhedronForm::Cubic, CentreMode::Listed, {kCs}));
    ASSERT_EQ(found.size(), 1u) << withCell;
    AddPolyhedronFaces(record, found, FaceDrawKind::Filled, {});
    EXPECT_EQ(record.quads.size(), 6u);
    EXPECT_NEAR(EnclosedVolume(record), std::pow(4.12, 3), 1e-9);
  }
}

TEST(Polyhedra, RemoveTakesOnlyItsOwnFormAndAllTakesBoth) {
  molData record = Perovskite(1);
  const std::vector<Vector3> prism{{10, 0, 0}, {11, 0, 0}, {10.5, 0.866025403784, 0},
                                   {10, 0, 1}, {11, 0, 1}, {10.5, 0.866025403784, 1}};
  for (const Vector3& p : prism) record.AddAtom(kO, p);
  auto draw = [&](PolyhedronForm form) {
    const auto found = FindPolyhedra(record, Request({kO}, form));
    return AddPolyhedronFaces(record, found, FaceDrawKind::Outlined, {});
  };
  EXPECT_EQ(draw(PolyhedronForm::RegularOctahedron), 8);
  EXPECT_EQ(draw(PolyhedronForm::Prismatic), 5);
  EXPECT_EQ(draw(PolyhedronForm::Prismatic), 5);  // Draw twice doubles
  EXPECT_EQ(RemovePolyhedra(record, Request({kO}, PolyhedronForm::Prismatic)), 10);
  EXPECT_EQ(record.triangles.size(), 8u);  // the octahedron stays
  const auto tetrahedra = std::vector<Polyhedron>{
      {.kind = PolyhedronKind::Tetrahedron, .corners = {AtomId{1}, AtomId{2}, AtomId{3}, AtomId{4}},
       .positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, .tag = PolyhedronTag(PolyhedronKind::Tetrahedron, CentreMode::All)}};
  AddPolyhedronFaces(record, tetrahedra, FaceDrawKind::Filled, {});
  EXPECT_EQ(RemovePolyhedra(record, Request({kO}, PolyhedronForm::Tetrahedron, CentreMode::None)), 0);
  EXPECT_EQ(RemovePolyhedra(record, Request({kO}, PolyhedronForm::All)), 12);
  EXPECT_TRUE(record.triangles.empty());
  // too few corner candidates: nothing is removed
  molData few;
  few.AddAtom(kO, {0, 0, 0});
  few.triangles.push_back({.planeIndices = {0x41, 0, 0}});
  EXPECT_EQ(RemovePolyhedra(few, Request({kO}, PolyhedronForm::Tetrahedron)), 0);
}

TEST(Polyhedra, MakeSelectedChoosesTheFormByTheNumberOfPicks) {
  molData record = Perovskite(1);
  const PolyhedronRequest request = Request({}, PolyhedronForm::Cubic);
  for (AtomRecord& atom : record.atoms) atom.picked = atom.element == kO;
  const auto octahedron = PolyhedronOfPicked(record, request);
  ASSERT_TRUE(octahedron);
  EXPECT_EQ(octahedron->kind, PolyhedronKind::RegularOctahedron);
  for (AtomRecord& atom : record.atoms) atom.picked = atom.element == kSr;
  EXPECT_FALSE(PolyhedronOfPicked(record, request));  // one Sr: no form
  record.atoms[2].picked = true;
  EXPECT_FALSE(PolyhedronOfPicked(record, request));
}

TEST(Polyhedra, EdgeClassSearchKeepsTrigonalPyramidsOnly) {
  const double s3 = std::sqrt(3.0);
  const std::vector<Vector3> regular{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  const std::vector<Vector3> pyramid{{1, 0, 0}, {-0.5, s3 / 2, 0}, {-0.5, -s3 / 2, 0}, {0, 0, 2}};
  auto matrix = [](const std::vector<Vector3>& points) {
    std::vector<double> values;
    for (const Vector3& p : points)
      for (const Vector3& q : points) values.push_back((p - q).SquaredLength());
    return values;
  };
  const std::vector<Vector3> none;
  EXPECT_TRUE(SearchTetrahedraByEdgeClasses(regular, matrix(regular), none, true, 0.1).empty());
  const auto found = SearchTetrahedraByEdgeClasses(pyramid, matrix(pyramid), none, true, 0.1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].number, 0);
  const std::vector<Vector3> centre{{0, 0, 0.3}};
  const auto centred = SearchTetrahedraByEdgeClasses(pyramid, matrix(pyramid), centre, false, 0.1);
  ASSERT_EQ(centred.size(), 1u);
  EXPECT_EQ(centred[0].number, 1);
  EXPECT_TRUE(SearchTetrahedraByEdgeClasses(std::span{pyramid}.first(3), matrix(pyramid), none, true, 0.1).empty());
}

// Two pyramids, numbered 0 and 1 round their centroids: four faces each, outward, and one can be taken away alone.
TEST(Polyhedra, EdgeClassTetrahedraMakeFacesThatCanBeRemovedOneByOne) {
  const double s3 = std::sqrt(3.0);
  std::vector<Vector3> points{{1, 0, 0}, {-0.5, s3 / 2, 0}, {-0.5, -s3 / 2, 0}, {0, 0, 2}};
  for (int i = 0; i < 4; ++i) points.push_back(points[i] + Vector3{10, 0, 0});
  molData record;
  std::vector<AtomId> ids;
  for (const Vector3& p : points) ids.push_back(record.AddAtom(kO, p).id);
  std::vector<double> values;
  for (const Vector3& p : points)
    for (const Vector3& q : points) values.push_back((p - q).SquaredLength());
  const auto found = SearchTetrahedraByEdgeClasses(points, values, {}, true, 0.1);
  ASSERT_EQ(found.size(), 2u);
  const int tag = PolyhedronTag(PolyhedronKind::Tetrahedron, CentreMode::All);
  EXPECT_EQ(AddEdgeClassTetrahedronFaces(record, found, ids, points, tag, FaceDrawKind::Outlined, Colour{1, 0, 0}), 8);
  ASSERT_EQ(record.triangles.size(), 8u);
  const TriangleRecord& second = record.triangles[1];  // (a, b, d) of the first pyramid
  EXPECT_EQ(second.atoms, (std::array{ids[0], ids[1], ids[3]}));
  EXPECT_EQ(second.hiddenEdges, 1u);
  EXPECT_EQ(second.planeIndices, (std::array{tag, 0, 0}));
  for (const TriangleRecord& face : record.triangles) {
    const Vector3 centre = face.planeIndices[1] == 0 ? found[0].centrePosition : found[1].centrePosition;
    EXPECT_GT(face.vertexNormals[0].Dot(face.vertices[0] - centre), 0);
  }
  EXPECT_EQ(RemoveEdgeClassTetrahedronFaces(record, tag, 1), 4);
  EXPECT_EQ(RemoveEdgeClassTetrahedronFaces(record, tag | 2, 0), 0);
  ASSERT_EQ(record.triangles.size(), 4u);
  EXPECT_EQ(record.triangles[0].atoms[0], ids[0]);
}

}  // namespace
}  // namespace osprey
