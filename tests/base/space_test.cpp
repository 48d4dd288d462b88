#include <random>

#include "base/constants.h"
#include "base/neighbour_grid.h"
#include "support/test_support.h"

namespace osprey {
namespace {

TEST(Vector3, AnglesFollowTheUsualSigns) {
  EXPECT_DOUBLE_EQ((Vector3{1, 0, 0}.Angle({}, {-1, 0, 0})), kPi);
  EXPECT_DOUBLE_EQ((Vector3{1, 0, 0}.Dihedral({}, {0, 0, 1}, {0, 1, 1})), kPi / 2);
  EXPECT_DOUBLE_EQ((Vector3{1, 0, 0}.Dihedral({}, {0, 0, 1}, {-1, 0, 1})), kPi);
  EXPECT_DOUBLE_EQ((Vector3{1, -1, 0}.Dihedral({}, {1, 1, 0}, {1, 1, 1})), -kPi / 2);
  EXPECT_DOUBLE_EQ((Vector3{0, 0, -1}.Dihedral({}, {0, 0, 1}, {0, 1, 1})), kPi / 2);
}

TEST(Vector3, FoldCosineMirrorsAfterTakingOffWholeUnits) {
  const std::pair<double, double> cases[] = {{1 + 1e-9, 1 - 1e-9}, {1.5, 0.5}, {2.0, 0.0},   {2.5, 0.5},
                                             {3.25, 0.75},        {-1.25, -0.75}, {-2.0, 0.0}, {-3.5, -0.5},
                                             {1.0, 1.0},          {-1.0, -1.0},   {0.3, 0.3},  {HUGE_VAL, 1}};
  for (const auto& [cosine, folded] : cases) EXPECT_NEAR(FoldCosine(cosine), folded, 1e-15) << cosine;
  EXPECT_TRUE(std::isnan(FoldCosine(NAN)));
}

TEST(Matrix, InvertsRotatesAndDiagonalises) {
  const Matrix3 m{{2, 1, 0.3}, {-1, 3, 0.7}, {0.1, 0.2, 5}};
  EXPECT_THAT(*Invert3x3(m) * m, IsNearMatrix(Matrix3::Identity()));
  EXPECT_FALSE(Invert3x3({m[0], m[1], m[0] * 0.1 + m[1] * 0.3}));
  const Matrix4 affine = Matrix4::Affine(m, {4, 5, 6});
  EXPECT_THAT((*Invert4x4(affine) * affine).TransformPoint({1, 2, 3}), IsNear({1, 2, 3}));
  EXPECT_THAT((Matrix3::Rotation({0, 0, 2}, kPi / 2) * Vector3{1, 0, 0}), IsNear({0, 1, 0}));
  const Matrix3 symmetric = m * m.Transposed();
  const auto [values, vectors] = SolveSymmetric(symmetric);
  EXPECT_THAT(vectors.Transposed() * Matrix3::Diagonal(values) * vectors, IsNearMatrix(symmetric));
  EXPECT_NEAR(vectors.Determinant(), 1, 1e-12);
}

TEST(NeighbourGrid, AgreesWithTryingEveryImage) {
  const Matrix3 cell{{6, 0, 0}, {-2, 5, 0}, {1, 2, 1.5}};
  const Matrix3 oblique = Matrix3{{1, 0, 0}, {40, 1, 0}, {-17, 25, 1}} * cell;
  std::mt19937 random{1};
  std::uniform_real_distribution<double> coordinate{-4, 4};
  std::vector<Vector3> points(25);
  for (Vector3& point : points) point = {coordinate(random), coordinate(random), coordinate(random)};

  for (const auto& lattice : {std::optional<Matrix3>{}, std::optional{cell}, std::optional{oblique}}) {
    for (const double radius : {0.9, 2.5, 4.0}) {
      const Vector3 place{1, -2, 0.5};
      const int range = lattice ? 7 : 0;
      std::vector<double> expected;
      for (double i = -range; i <= range; ++i)
        for (double j = -range; j <= range; ++j)
          for (double k = -range; k <= range; ++k)
            for (const Vector3& point : points)
              if (const double d = place.DistanceTo(point + Vector3{i, j, k} * cell); d <= radius)
                expected.push_back(d);
      const NeighbourGrid grid{points, radius, lattice};
      std::vector<double> found;
      grid.ForEachNear(place, [&](const auto& neighbour) { found.push_back(neighbour.offset.Length()); });
      std::ranges::sort(expected);
      std::ranges::sort(found);
      EXPECT_THAT(found, testing::Pointwise(testing::DoubleNear(1e-9), expected));
      if (expected.empty()) continue;
      EXPECT_NEAR(grid.FindNearest(place)->offset.Length(), expected[0], 1e-9);
    }
  }
}

TEST(NeighbourGrid, SurvivesAbsurdInput) {
  const Vector3 points[] = {{NAN, 0, 0}, {1e300, -1e300, 0}, {HUGE_VAL, 0, 0}, {0, 0, 0}};
  for (const double edge : {0.0, 1e-6, 5.0, 1e200, double{NAN}}) {
    const NeighbourGrid grid{points, 2, Matrix3::Identity() * edge};
    for (const Vector3& place : points) grid.FindNearest(place);
    EXPECT_EQ(grid.FindNearest({}, [](int index) { return index != 1; })->index, 3) << edge;
  }
  const NeighbourGrid tiny{points, 2, Matrix3::Identity() * 1e-6};
  EXPECT_THAT([&] { tiny.ForEachNear({}, [](const auto&) {}); }, FailsWith("too small"));
}

}  // namespace
}  // namespace osprey
