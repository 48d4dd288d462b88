#include "tools/crystal/lattice_planes.h"

#include "support/test_support.h"

namespace osprey {
namespace {

using Corners = std::vector<std::array<Vector3, 3>>;

// The faces' corners in fractional coordinates of an oblique cell, which must not change them.
Corners FractionalCorners(const Miller& indices, const CellRange& range, double size) {
  CellRecord cell{CellConstants{4, 5, 6, 80, 95, 110}};
  cell.range = range;
  Corners corners;
  for (const TriangleRecord& face : LatticePlaneFaces(cell, indices, size)) {
    std::array<Vector3, 3> fractional;
    for (int i = 0; i < 3; ++i) fractional[i] = cell.ToFractional(face.vertices[i]);
    corners.push_back(fractional);
  }
  return corners;
}

testing::Matcher<Corners> AreCorners(const Corners& expected) {
  std::vector<testing::Matcher<std::array<Vector3, 3>>> faces;
  for (const auto& face : expected) {
    faces.push_back(testing::ElementsAre(IsNear(face[0]), IsNear(face[1]), IsNear(face[2])));
  }
  return testing::ElementsAreArray(faces);
}

TEST(LatticePlanes, CornersSpanTheShownRange) {
  const CellRange unit{}, wide{{-1, -1, -1}, {2, 2, 2}};
  struct Case {
    Miller indices;
    CellRange range;
    double size;
    Corners expected;
  };
  const Case cases[] = {
      {{1, 1, 1}, unit, 0, {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}}},
      {{1, 0, 0}, unit, 0, {{{{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}}, {{{1, 0, 1}, {1, 1, 1}, {1, 1, 0}}}}},
      {{1, 1, 1}, wide, 0, {{{{2, -0.5, -0.5}, {-0.5, 2, -0.5}, {-0.5, -0.5, 2}}}}},
      {{1, 1, 0}, wide, 0, {{{{2, -1, -1}, {2, -1, 2}, {-1, 2, -1}}}, {{{-1, 2, -1}, {2, -1, 2}, {-1, 2, 2}}}}},
      {{1, 1, 1}, unit, 0.5, {{{{1.5, -0.25, -0.25}, {-0.25, 1.5, -0.25}, {-0.25, -0.25, 1.5}}}}},
      {{1, 0, 0}, unit, 0.5, {{{{1, -0.5, -0.5}, {1, 1.5, -0.5}, {1, -0.5, 1.5}}}, {{{1, -0.5, 1.5}, {1, 1.5, 1.5}, {1, 1.5, -0.5}}}}},
      {{0, 1, 1}, wide, 0, {{{{-1, -1, 2}, {2, -1, 2}, {-1, 2, -1}}}, {{{-1, 2, -1}, {2, -1, 2}, {2, 2, -1}}}}},
      {{0, 0, 0}, wide, 0, {}},
      // A shrunk plane keeps the corners of its full walk, which here passes outside the shrunk range.
      {{2, 1, 1}, wide, -0.5, {{{{1.25, -0.75, -0.75}, {-0.125, 1.5, -0.25}, {-0.125, -0.25, 1.5}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(MillerText(c.indices));
    EXPECT_THAT(FractionalCorners(c.indices, c.range, c.size), AreCorners(c.expected));
  }
}

TEST(LatticePlanes, WalksOfNegativeIndicesEndAndKeepTheirCornersOnThePlane) {
  const CellRange wide{{-1, -1, -1}, {2, 2, 2}};
  for (const Miller indices : {Miller{-1, -1, -1}, Miller{-1, -1, 0}, Miller{-2, 1, -1}, Miller{0, -1, -1}}) {
    for (const double size : {0.0, 0.5, -0.5}) {
      const Corners corners = FractionalCorners(indices, wide, size);
      ASSERT_FALSE(corners.empty());
      for (const auto& face : corners) {
        for (const Vector3& p : face) {
          EXPECT_NEAR(indices.h * p.x + indices.k * p.y + indices.l * p.z, 1, 1e-9) << MillerText(indices);
          EXPECT_LT(p.Length(), 20);
        }
      }
    }
  }
}

TEST(LatticePlanes, OnePlaneShowsOneNormalAndCutsTheCrystalOnOneSide) {
  molData record;
  record.cell = CellRecord{CellConstants{4, 4, 4}};
  const std::vector<TriangleRecord> faces = LatticePlaneFaces(*record.cell, {1, 0, 0}, 0);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_TRUE(faces[0].showNormal);
  EXPECT_FALSE(faces[1].showNormal);
  EXPECT_EQ(faces[1].normal, faces[0].normal);
  EXPECT_THAT(faces[0].normal, IsNear({-1, 0, 0}));  // towards the origin

  // The plane lies at x = 4; its normal points to smaller x.
  for (const double x : {3.9, 3.9995, 4.0, 4.0005, 4.1}) record.AddAtom(8, {x, 1, 1});
  EXPECT_EQ(HideBeyondPlane(record, faces[0], false), 1);
  EXPECT_FALSE(record.atoms[0].drawn);
  EXPECT_TRUE(record.atoms[1].drawn);
  EXPECT_EQ(HideBeyondPlane(record, faces[0], true), 1);
  EXPECT_FALSE(record.atoms[4].drawn);
  EXPECT_TRUE(record.atoms[2].drawn && record.atoms[3].drawn);
}

TEST(LatticePlanes, ASupercellGrowsAlongTheNonzeroIndices) {
  const CellRange unit{};
  const Vector3 towardsOrigin{-1, 0, 0};
  const std::optional<CellRange> once = RangeForPlaneSupercell(unit, {1, 0, 0}, towardsOrigin, false);
  ASSERT_TRUE(once);
  EXPECT_EQ(once->min, (Vector3{-1, 0, 0}));
  EXPECT_EQ(once->max, (Vector3{1, 1, 1}));
  EXPECT_EQ(RangeForPlaneSupercell(*once, {1, 0, 0}, towardsOrigin, false)->min, (Vector3{-2, 0, 0}));
  EXPECT_EQ(RangeForPlaneSupercell(unit, {0, 1, 2}, {0, 1, 1}, false)->max, (Vector3{1, 2, 2}));
  EXPECT_EQ(RangeForPlaneSupercell(unit, {0, 1, 2}, {0, 1, 1}, true)->min, (Vector3{0, -1, -1}));
  EXPECT_FALSE(RangeForPlaneSupercell(unit, {1, 1, 1}, towardsOrigin, false));
}

}  // namespace
}  // namespace osprey
