#include <random>

#include "geometry/bonds.h"
#include "geometry/outline.h"
#include "scene/picking.h"
#include "scene/scene_builder.h"
#include "support/test_support.h"

namespace osprey {
namespace {

constexpr ViewSize kSize{400, 300};

// Shapes of every kind in clusters through a box, as a structure draws them (neighbours one after the other), some
// equal, some standing for nothing, in two records of which the second is turned and moved.
Scene StrewnScene(std::mt19937& random) {
  std::uniform_real_distribution<double> place{-10, 10};
  std::uniform_real_distribution<double> near{-2, 2};
  std::uniform_real_distribution<double> size{0.05, 1.5};
  Vector3 centre;
  int drawn = 0;
  const auto point = [&] {
    if (drawn++ % 20 == 0) centre = {place(random), place(random), place(random)};
    return centre + Vector3{near(random), near(random), near(random)};
  };
  const auto target = [&](PickTarget::Kind kind, int index) {
    return PickTarget{random() % 10 == 0 ? PickTarget::Kind::None : kind, index};
  };
  Scene scene;
  scene.camera =
      MakeCamera({.extent = {{-10, -10, -10}, {10, 10, 10}}, .rotation = {0.2, 0.3, 0.1, 0.9}}, {}, kSize, false);
  for (int record = 0; record < 2; ++record) {
    RecordScene& shapes = scene.records.emplace_back();
    if (record == 1) shapes.placement = {Matrix3::Rotation({0.3, 1, 0.2}, 0.7), {1.5, -2, 0.5}};
    using enum PickTarget::Kind;
    for (int n = 0; n < 700; ++n) {
      const Ball ball{.centre = point(), .radius = size(random), .target = target(Atom, n)};
      shapes.balls.push_back(ball);
      if (n % 5 == 0) shapes.balls.push_back({ball.centre, ball.radius, {}, 1, {Atom, n + 10000}});  // a tie
    }
    shapes.balls.push_back({.centre = {std::nan(""), 0, 0}, .radius = 1, .target = {Atom, -1}});
    for (int n = 0; n < 200; ++n) {
      const Vector3 a = point();
      shapes.rods.push_back(
          {.axis = {a, a + (point() - a) * 0.5}, .radius = size(random) / 3, .target = target(Bond, n)});
      const double s = size(random);
      shapes.bodies.push_back({.centre = point(),
                               .axes = Matrix3{{s, 0.2 * s, 0}, {0, 0.5 * s, 0.3 * s}, {0.1 * s, 0, 2 * s}},
                               .target = target(Atom, 20000 + n)});
    }
    for (int n = 0; n < 60; ++n) {
      const Vector3 a = point();
      const Vector3 b = point();
      const Vector3 c = point();
      shapes.faces.push_back({.corners = {a, b, c, c + (b - a) * 0.5}, .target = target(Quad, n)});
      shapes.planes.push_back({.corners = {c, a, b}, .target = target(PlaneFace, n)});
    }
  }
  return scene;
}

// The index must find exactly what the test of every shape finds, hit or miss, on random rays.
TEST(PickIndexTest, FindsWhatTheFullTestFindsOnRandomRays) {
  std::mt19937 random{12345};
  std::uniform_real_distribution<double> x{0, kSize.width};
  std::uniform_real_distribution<double> y{0, kSize.height};
  int hits = 0;
  int ties = 0;
  for (int scenes = 0; scenes < 4; ++scenes) {
    const Scene scene = StrewnScene(random);
    const PickIndex index{Scene{scene}};
    for (int n = 0; n < 3000; ++n) {
      const Pixel pixel{x(random), y(random)};
      const std::optional<Hit> full = Pick(scene, pixel);
      ASSERT_EQ(index.Pick(pixel), full) << "at " << pixel.x << ", " << pixel.y;
      hits += full.has_value();
      ties += full && full->target.kind == PickTarget::Kind::Atom && full->target.index < 10000 &&
              full->target.index % 5 == 0;
    }
  }
  EXPECT_GT(hits, 3000) << "the rays must meet shapes for the test to mean something";
  EXPECT_GT(ties, 10) << "and some of them two equal balls, of which the first is the hit";
}

// The same on what the view draws: atoms and bonds of a turned lattice.
TEST(PickIndexTest, FindsWhatTheFullTestFindsInADrawnLattice) {
  molData record;
  record.AddStep();
  for (double i = 0; i < 12; ++i) {
    for (double j = 0; j < 12; ++j) {
      for (double k = 0; k < 12; ++k) record.AddAtom(i == 5 ? 8 : 6, Vector3{i, j, k} * 1.6);
    }
  }
  BuildBonds(record, {.force = BondForce::Always, .type = BondType::Single});
  ComputeStructureExtent(record);
  record.view.rotation = {0.2, 0.3, 0.1, 0.9};
  const OspreyMolecule document{std::move(record)};
  const PreferenceSet preferences;
  Scene scene = BuildScene(document, preferences, {}, kSize);
  const PickIndex index{BuildScene(document, preferences, {}, kSize)};
  std::mt19937 random{7};
  std::uniform_real_distribution<double> x{0, kSize.width};
  std::uniform_real_distribution<double> y{0, kSize.height};
  int atoms = 0;
  int bonds = 0;
  for (int n = 0; n < 4000; ++n) {
    const Pixel pixel{x(random), y(random)};
    const std::optional<Hit> full = Pick(scene, pixel);
    ASSERT_EQ(index.Pick(pixel), full);
    if (n % 20 == 0) {
      ASSERT_EQ(PickAt(document, preferences, kSize, pixel), full);
    }
    atoms += full && full->target.kind == PickTarget::Kind::Atom;
    bonds += full && full->target.kind == PickTarget::Kind::Bond;
  }
  EXPECT_GT(atoms, 100);
  EXPECT_GT(bonds, 100);
}

}  // namespace
}  // namespace osprey
