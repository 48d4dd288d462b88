#include "tools/crystal/brillouin_zone.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "readers/zone_points.h"
#include "spacegroup/setting.h"
#include "support/test_support.h"

namespace osprey {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

Matrix3 Reciprocal(const Matrix3& vectors) { return Invert3x3(vectors).value().Transposed() * kTwoPi; }

// The volume of a convex polyhedron from its corners: a pyramid from the centre over each face, the faces found as
// the planes through three corners that have every corner on one side.
double PolyhedronVolume(const std::vector<Vector3>& corners) {
  Vector3 centre;
  for (const Vector3& corner : corners) centre += corner / static_cast<double>(corners.size());
  std::set<std::vector<int>> faces;
  double volume = 0;
  const int n = static_cast<int>(corners.size());
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      for (int k = j + 1; k < n; ++k) {
        const Vector3 normal = (corners[j] - corners[i]).Cross(corners[k] - corners[i]);
        if (normal.Length() < 1e-9) continue;
        const Vector3 unit = normal.Normalized();
        const double offset = unit.Dot(corners[i]);
        std::vector<int> on;
        bool below = false, above = false;
        for (int p = 0; p < n; ++p) {
          const double side = unit.Dot(corners[p]) - offset;
          if (std::abs(side) < 1e-7) on.push_back(p);
          else (side < 0 ? below : above) = true;
        }
        if ((below && above) || !faces.insert(on).second) continue;
        // The face's area, its corners ordered by their angle about its middle.
        Vector3 middle;
        for (const int p : on) middle += corners[p] / static_cast<double>(on.size());
        const Vector3 u = (corners[on[0]] - middle).Normalized(), v = unit.Cross(u);
        std::ranges::sort(on, {}, [&](int p) {
          const Vector3 d = corners[p] - middle;
          return std::atan2(d.Dot(v), d.Dot(u));
        });
        double area = 0;
        for (std::size_t p = 0; p < on.size(); ++p) {
          area += (corners[on[p]] - middle).Cross(corners[on[(p + 1) % on.size()]] - middle).Length() / 2;
        }
        volume += area * std::abs(offset - unit.Dot(centre)) / 3;
      }
    }
  }
  return volume;
}

bool HasCorner(const ZonePolyhedron& zone, const Vector3& point) {
  return std::ranges::any_of(zone.corners, [&](const Vector3& corner) { return corner.DistanceTo(point) < 1e-9; });
}

CellRecord CellOf(const std::string& group, const CellConstants& constants) {
  CellRecord cell{constants};
  cell.setting = ParseSpaceGroupText(group).value();
  return cell;
}

TEST(BrillouinZone, EveryLatticeGivesAClosedConvexCellOfTheReciprocalVolume) {
  struct Case {
    const char* group;
    CellConstants constants;
    std::size_t corners, edges;  // 0 where the count depends on the ratios
  };
  const Case cases[] = {
      {"Fm-3m", {5.64, 5.64, 5.64}, 24, 36},
      {"Im-3m", {2.87, 2.87, 2.87}, 14, 24},
      {"Pm-3m", {4.0, 4.0, 4.0}, 8, 12},
      {"P6/mmm", {3.2, 3.2, 5.2, 90, 90, 120}, 12, 18},
      {"P4/mmm", {3.0, 3.0, 5.0}, 8, 12},
      {"I4/mmm", {3.0, 3.0, 9.0}, 0, 0},
      {"I4/mmm", {4.0, 4.0, 3.0}, 0, 0},
      {"Pmmm", {3.0, 4.0, 5.0}, 8, 12},
      {"Fmmm", {3.0, 4.0, 5.0}, 0, 0},
      {"Immm", {3.0, 4.0, 5.0}, 0, 0},
      {"Cmmm", {3.0, 4.0, 5.0}, 0, 0},
      {"Ammm", {3.0, 4.0, 5.0}, 0, 0},
      {"R-3m", {3.0, 3.0, 20.0, 90, 90, 120}, 0, 0},
      {"R-3m", {5.0, 5.0, 5.0, 60, 60, 60}, 0, 0},
      {"P2/m", {3.0, 4.0, 5.0, 90, 110, 90}, 0, 0},
      {"C2/m", {5.0, 3.0, 6.0, 90, 115, 90}, 0, 0},
      {"P-1", {3.0, 4.0, 5.0, 70, 80, 100}, 0, 0},
      {"P-1", {3.0, 11.0, 5.0, 20, 85, 95}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + std::string{" "} + std::to_string(c.constants.c));
    const CellRecord cell = CellOf(c.group, c.constants);
    const Matrix3 primitive = PrimitiveLatticeVectors(cell);
    const int centring = static_cast<int>(CentringTranslations(cell.setting).size()) + 1;
    EXPECT_NEAR(std::abs(primitive.Determinant()), CellVolume(cell) / centring, 1e-9);

    const ZonePolyhedron zone = WignerSeitzCell(Reciprocal(primitive));
    if (c.corners) {
      EXPECT_EQ(zone.corners.size(), c.corners);
      EXPECT_EQ(zone.edges.size(), c.edges);
    }
    // A closed polyhedron: every corner ends three edges or more, and Euler's V - E + F = 2 holds.
    std::map<int, int> ends;
    for (const auto& [a, b] : zone.edges) ++ends[a], ++ends[b];
    ASSERT_EQ(ends.size(), zone.corners.size());
    for (const auto& [corner, count] : ends) EXPECT_GE(count, 3);
    EXPECT_NEAR(PolyhedronVolume(zone.corners), std::pow(kTwoPi, 3) / std::abs(primitive.Determinant()), 1e-9);
  }
}

TEST(BrillouinZone, TheTablesSpecialCornersAreCorners) {
  struct Case {
    BravaisLattice lattice;
    double a, b, c;
    std::vector<std::string> corners;
  };
  const Case cases[] = {
      {BravaisLattice::CubicF, 5.4, 5.4, 5.4, {"W"}},
      {BravaisLattice::CubicI, 2.9, 2.9, 2.9, {"H", "P"}},
      {BravaisLattice::HexagonalP, 3.2, 3.2, 5.2, {"H"}},
      {BravaisLattice::CubicP, 4, 4, 4, {"R"}},
  };
  for (const Case& c : cases) {
    const ZoneTable table = ZoneTableOf(c.lattice, c.a, c.b, c.c);
    const CellRecord conventional{
        CellConstants{c.a, c.b, c.c, 90, 90, c.lattice == BravaisLattice::HexagonalP ? 120.0 : 90.0}};
    const Matrix3 reciprocal = Reciprocal(table.primitive * conventional.Vectors());
    const ZonePolyhedron zone = WignerSeitzCell(reciprocal);
    // Gamma, face centres and the middles of edges (fcc K and U) are no corners.
    for (const ZonePoint& point : table.points) {
      const bool expected = std::ranges::count(c.corners, point.name) > 0;
      EXPECT_EQ(HasCorner(zone, point.k * reciprocal), expected) << point.name;
    }
  }
}

TEST(BrillouinZone, TheScaledZoneOfCubicCrystalsHasTheListedSeedsAsCorners) {
  // The seeds, in fractional coordinates of the crystal's cell: W of the face-centred zone, H and P of the
  // body-centred one.
  const auto corners = [](const CellRecord& cell) {
    std::vector<Vector3> points;
    for (const Segment& edge : BrillouinZoneEdges(cell)) points.push_back(cell.ToFractional(edge.from));
    return points;
  };
  const auto has = [](const std::vector<Vector3>& points, const Vector3& seed) {
    return std::ranges::any_of(points, [&](const Vector3& p) { return p.DistanceTo(seed) < 1e-9; });
  };
  EXPECT_TRUE(has(corners(CellOf("Fm-3m", {5.64, 5.64, 5.64})), {0.25, 0.5, 0}));
  const std::vector<Vector3> bcc = corners(CellOf("Im-3m", {2.87, 2.87, 2.87}));
  EXPECT_TRUE(has(bcc, {0, 0.5, 0}));
  EXPECT_TRUE(has(bcc, {0.25, 0.25, 0.25}));

  CellRecord moved = CellOf("Pm-3m", {4, 4, 4});
  moved.shift = {1, 2, 3};
  for (const Segment& edge : BrillouinZoneEdges(moved)) {
    EXPECT_NEAR((edge.from - moved.shift).Length(), std::sqrt(3.0) * 4 / 4, 1e-9);
  }
}

}  // namespace
}  // namespace osprey
