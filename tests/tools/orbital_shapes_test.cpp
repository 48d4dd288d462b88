#include "tools/animation/orbital_shapes.h"

#include <cmath>

#include "scene/lobes.h"
#include "support/test_support.h"

namespace osprey {
namespace {

constexpr double kTolerance = 1e-9;

std::vector<Lobe> AllLobes(const std::vector<OrbitalShape>& shapes) {
  std::vector<Lobe> lobes;
  for (const OrbitalShape& shape : shapes) std::ranges::copy(LobesOf(shape), std::back_inserter(lobes));
  return lobes;
}

bool SameLobe(const Lobe& a, const Lobe& b, bool samePhase) {
  return (a.offset - b.offset).Length() < kTolerance && (a.radii - b.radii).Length() < kTolerance &&
         (a.positive == b.positive) == samePhase;
}

// Every lobe of one list has its twin in the other, in the same or the opposite phase.
void ExpectLobes(const std::vector<Lobe>& actual, const std::vector<Lobe>& expected, bool samePhase = true) {
  ASSERT_EQ(actual.size(), expected.size());
  for (const Lobe& lobe : expected) {
    EXPECT_TRUE(std::ranges::any_of(actual, [&](const Lobe& other) { return SameLobe(lobe, other, samePhase); }))
        << "lobe at " << testing::PrintToString(lobe.offset);
  }
}

AtomOrbitalSums Sums(double s, double px, double py, double pz) { return {s, px, py, pz, 0, 0, 0, 0, 0}; }

Vector3 Turned(const Vector3& v, const Vector3& first, const Vector3& second, double angle) {
  // In the plane of (first, second), by the angle from first towards second.
  const double a = v.Dot(first), b = v.Dot(second);
  const Vector3 rest = v - first * a - second * b;
  return rest + first * (a * std::cos(angle) - b * std::sin(angle)) + second * (a * std::sin(angle) + b * std::cos(angle));
}

TEST(OrbitalShapes, TheTableOfKindsForEverySignAndNegationSwapsEveryColour) {
  // Which shape each set of significant kinds (s, px, py, pz) gets.
  const int expectedTypes[16] = {
      /*----*/ 0,  /*---z*/ 13, /*--y-*/ 12, /*--yz*/ 23, /*-x--*/ 11, /*-x-z*/ 22, /*-xy-*/ 21, /*-xyz*/ 28,
      /*s---*/ 10, /*s--z*/ 16, /*s-y-*/ 15, /*s-yz*/ 26, /*sx--*/ 14, /*sx-z*/ 25, /*sxy-*/ 24, /*sxyz*/ 10};
  for (int present = 0; present < 16; ++present) {
    for (int signs = 0; signs < 16; ++signs) {
      AtomOrbitalSums sums{};
      const double sizes[4] = {0.5, 0.3, 0.45, 0.25};
      for (int kind = 0; kind < 4; ++kind) {
        const bool has = present & (8 >> kind);
        sums[kind] = has ? ((signs >> kind) & 1 ? -sizes[kind] : sizes[kind]) : 0.0;
      }
      SCOPED_TRACE(testing::PrintToString(sums));
      const std::vector<OrbitalShape> shapes = ShapesOfAtom(sums, 1.5);
      if (expectedTypes[present] == 0) {
        EXPECT_TRUE(shapes.empty());
        continue;
      }
      ASSERT_EQ(shapes.size(), 1u);
      EXPECT_EQ(shapes[0].type, expectedTypes[present]);
      AtomOrbitalSums negated = sums;
      for (double& value : negated) value = -value;
      ExpectLobes(AllLobes(ShapesOfAtom(negated, 1.5)), AllLobes(shapes), false);
    }
  }
  // A kind below a tenth of the weight does not count; d shapes keep their sign and come first.
  EXPECT_EQ(ShapesOfAtom(Sums(0.5, 0.05, 0, 0), 1).at(0).type, 10);
  const std::vector<OrbitalShape> d = ShapesOfAtom({0, 0, 0, 0, 0.05, 0, -0.3, 0.2, 0}, 2);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], (OrbitalShape{.type = 33, .c1 = -0.6}));
  EXPECT_EQ(ShapesOfAtom(Sums(0.5, 0.5, 0, 0), 1).at(0), (OrbitalShape{.type = 14, .c1 = 1, .c2 = 0}));
  EXPECT_TRUE(ShapesOfAtom(AtomOrbitalSums{}, 1).empty());
}

TEST(OrbitalShapes, InPlaneShapesAreTheOnAxisShapesTurned) {
  const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  for (const double s : {0.5, -0.5, 0.1, 0.0}) {
    for (const auto& [a, b] : std::vector<std::pair<double, double>>{{0.3, 0.4}, {-0.3, 0.4}, {0.3, -0.4}, {-0.3, -0.4}}) {
      SCOPED_TRACE(testing::PrintToString(std::tuple{s, a, b}));
      const double angle = std::atan2(b, a), length = std::hypot(a, b);
      for (const auto& [plane, first, second] : {std::tuple{1, x, y}, std::tuple{3, y, z}}) {
        const int axis = plane == 1 ? 1 : 2;
        OrbitalShape inPlane = s != 0 ? SpHybridInPlane(plane, s, a, b, 2) : POrbitalInPlane(plane, a, b, 2);
        OrbitalShape onAxis = s != 0 ? SpHybridOnAxis(axis, s, length, 2) : POrbitalOnAxis(axis, length, 2);
        std::vector<Lobe> turned = LobesOf(onAxis);
        for (Lobe& lobe : turned) lobe.offset = Turned(lobe.offset, first, second, angle);
        ExpectLobes(LobesOf(inPlane), turned);
      }
      // A p pair points its positive lobe along (a, b).
      for (const Lobe& lobe : LobesOf(POrbitalInPlane(1, a, b, 1))) {
        EXPECT_EQ(lobe.positive, lobe.offset.Dot({a, b, 0}) > 0);
      }
    }
  }
}

// Ethylene's pi and pi* orbitals, the molecule turned anyhow: in phase and out of phase across the bond.
TEST(OrbitalShapes, EthylenePiOrbitalsInAnyOrientation) {
  for (const Vector3& normal : {Vector3{0, 0, 1}, Vector3{0.6, 0, 0.8}, Vector3{-0.48, 0.6, 0.64}}) {
    molData record;
    record.AddAtom(6, {0, 0, 0});
    record.AddAtom(6, normal.Cross({0.3, 1, 0.2}).Normalized() * 1.34);
    record.AddAtom(1, {1, 1, 1});
    for (const double sign : {1.0, -1.0}) {
      MolecularOrbital orbital{.energy = -0.4};
      for (int atom = 0; atom < 2; ++atom) {
        const double c = atom == 0 ? 0.6 : 0.6 * sign;
        for (int axis = 0; axis < 3; ++axis) orbital.terms.push_back({atom, 21 + axis, c * normal[axis]});
      }
      record.orbitalSets = {{.orbitals = {orbital}}};
      SimpleOrbitalShapes(record, {.shown = true});
      const std::vector<Lobe> first = AllLobes(record.atoms[0].Extras().orbitals);
      const std::vector<Lobe> second = AllLobes(record.atoms[1].Extras().orbitals);
      ExpectLobes(second, first, sign > 0);
      for (const Lobe& lobe : first) EXPECT_EQ(lobe.positive, lobe.offset.Dot(normal) > 0);
      EXPECT_TRUE(record.atoms[2].Extras().orbitals.empty());
    }
    SimpleOrbitalShapes(record, {.shown = false});
    EXPECT_TRUE(record.atoms[0].Extras().orbitals.empty());
  }
}

TEST(OrbitalShapes, HomoLumoAndTheRangeOfASet) {
  OrbitalSet unknown;
  for (const double energy : {-0.5, -0.2, 0.1, 0.3}) unknown.orbitals.push_back({.energy = energy});
  EXPECT_EQ(HomoIndex(unknown, 3), 1);
  EXPECT_EQ(LumoIndex(unknown, 3), 2);
  OrbitalSet allBound = unknown;
  for (MolecularOrbital& orbital : allBound.orbitals) orbital.energy = -1;
  EXPECT_EQ(HomoIndex(allBound, 3), 3);
  allBound.orbitals[0].energy = 1;
  EXPECT_EQ(HomoIndex(allBound, 3), 0);
  OrbitalSet known = unknown;
  known.homo = 3;
  EXPECT_EQ(HomoIndex(known, 0), 2);
  EXPECT_EQ(LumoIndex(known, 0), 3);  // the one after the HOMO
  known.lumo = 2;
  EXPECT_EQ(LumoIndex(known, 0), 1);
  known.homo = 0;
  EXPECT_EQ(HomoIndex(known, 2), 0);

  molData record;
  record.orbitalSets = {unknown, {.orbitals = {{}}}};
  OrbitalView view{.set = 1, .index = 3};
  ClampOrbitalView(record, view);
  EXPECT_EQ(view.index, 0);
  view = {.set = 5, .index = -2};
  ClampOrbitalView(record, view);
  EXPECT_EQ(view.set, 1);
  EXPECT_EQ(view.index, 0);
  EXPECT_EQ(SelectedOrbital(record, {.set = 0, .index = 4}), nullptr);
}

}  // namespace
}  // namespace osprey
