#include "mm/sf/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace osprey::mm {
namespace {

constexpr double kPi = std::numbers::pi;

// The uncovered fraction of the sphere, from points spread evenly over it (a Fibonacci lattice), times 4 pi.
double SampledSolidAngle(const Vector3& centre, double radius, const std::vector<SurfaceNeighbour>& neighbours,
                         int count = 40000) {
  const double golden = kPi * (3 - std::sqrt(5.0));
  int free = 0;
  for (int i = 0; i < count; ++i) {
    const double z = 1 - (i + 0.5) * 2.0 / count;
    const double r = std::sqrt(1 - z * z);
    const Vector3 point = centre + Vector3{r * std::cos(golden * i), r * std::sin(golden * i), z} * radius;
    bool covered = false;
    for (const SurfaceNeighbour& n : neighbours)
      if ((point - n.position).SquaredLength() < n.radius2) covered = true;
    if (!covered) ++free;
  }
  return 4 * kPi * free / count;
}

double Angle(const Vector3& centre, double radius, const std::vector<SurfaceNeighbour>& neighbours) {
  SurfaceWork work;
  return ExposedSolidAngle(centre, radius, neighbours, work, false).solidAngle;
}

// Sites of a compact random chain: steps of 0.38 nm, no two sites closer than 0.4 nm, all within 0.9 nm of the start.
struct Chain {
  std::vector<Vector3> sites;
  std::vector<double> radii;
};

Chain RandomChain(std::mt19937& random, int length) {
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> radius(0.18, 0.3);
  Chain chain;
  chain.sites.push_back({});
  chain.radii.push_back(radius(random));
  while (static_cast<int>(chain.sites.size()) < length) {
    const Vector3 step = Vector3{unit(random), unit(random), unit(random)}.WithLength(0.38);
    const Vector3 next = chain.sites.back() + step;
    if (next.Length() > 0.9) continue;
    bool clash = false;
    for (const Vector3& s : chain.sites)
      if (s.DistanceTo(next) < 0.37) clash = true;
    if (clash) continue;
    chain.sites.push_back(next);
    chain.radii.push_back(radius(random));
  }
  return chain;
}

// The layer-k sphere of site c against the first layer of every other site, as the solvation term builds it.
std::vector<SurfaceNeighbour> NeighboursOf(const Chain& chain, int c) {
  std::vector<SurfaceNeighbour> neighbours;
  for (std::size_t n = 0; n < chain.sites.size(); ++n)
    if (static_cast<int>(n) != c) neighbours.push_back({chain.sites[n], std::pow(chain.radii[n] + 0.15, 2)});
  return neighbours;
}

TEST(ExposedSolidAngle, SimpleCasesHaveClosedForms) {
  const double radius = 0.5;
  // One neighbour: the sphere less one cap.
  for (const double d : {0.3, 0.6, 0.8}) {
    const double r = 0.45;
    const double cosTheta = (d * d + radius * radius - r * r) / (2 * d * radius);
    const double expected = 4 * kPi - 2 * kPi * (1 - cosTheta);
    EXPECT_NEAR(Angle({}, radius, {{{d, 0, 0}, r * r}}), expected, 1e-12) << d;
  }
  // No neighbour, a neighbour out of reach and one wholly inside leave the sphere bare.
  EXPECT_DOUBLE_EQ(Angle({}, radius, {}), 4 * kPi);
  EXPECT_DOUBLE_EQ(Angle({}, radius, {{{2, 0, 0}, 0.25}, {{0.1, 0, 0}, 0.01}}), 4 * kPi);
  // An enclosing neighbour covers it, and so do six that cut each other with every crossing buried.
  EXPECT_DOUBLE_EQ(Angle({}, radius, {{{0.1, 0, 0}, 1.0}}), 0);
  std::vector<SurfaceNeighbour> six;
  for (int axis = 0; axis < 3; ++axis)
    for (const double side : {-0.6, 0.6}) {
      Vector3 position;
      position[axis] = side;
      six.push_back({position, 0.36});
    }
  EXPECT_EQ(SampledSolidAngle({}, radius, six), 0);
  EXPECT_DOUBLE_EQ(Angle({}, radius, six), 0);
  six.pop_back();  // one face open: the sphere less five caps that cut one another
  EXPECT_NEAR(Angle({}, radius, six), SampledSolidAngle({}, radius, six), 0.03);
}

TEST(ExposedSolidAngle, AHiddenCapIsSubtractedOnce) {
  const double radius = 0.5;
  const SurfaceNeighbour large{{0.8, 0, 0}, 0.6 * 0.6};
  const double alone = Angle({}, radius, {large});
  // A small near neighbour whose cap lies inside the large far one's, and a copy of the large one.
  EXPECT_NEAR(Angle({}, radius, {large, {{0.55, 0.02, 0}, 0.1 * 0.1}}), alone, 1e-12);
  EXPECT_NEAR(Angle({}, radius, {large, large}), alone, 1e-12);
}

TEST(ExposedSolidAngle, AgreesWithSamplingOnCompactChains) {
  std::mt19937 random(7);
  double worst = 0;
  for (int trial = 0; trial < 6; ++trial) {
    const Chain chain = RandomChain(random, 24);
    for (int c = 0; c < static_cast<int>(chain.sites.size()); ++c) {
      const std::vector<SurfaceNeighbour> neighbours = NeighboursOf(chain, c);
      for (int layer = 0; layer < 3; ++layer) {
        const double radius = chain.radii[c] + 0.15 * (layer + 1);
        SurfaceWork work;
        const SurfaceResult result = ExposedSolidAngle(chain.sites[c], radius, neighbours, work, false);
        EXPECT_FALSE(result.incompleteArcs);
        const double sampled = SampledSolidAngle(chain.sites[c], radius, neighbours);
        worst = std::max(worst, std::abs(result.solidAngle - sampled));
        EXPECT_NEAR(result.solidAngle, sampled, 0.03) << "trial " << trial << " site " << c << " layer " << layer;
      }
    }
  }
  RecordProperty("worst", std::to_string(worst));
}

TEST(ExposedSolidAngle, GradientMatchesCentralDifferences) {
  std::mt19937 random(11);
  int checked = 0;
  for (int trial = 0; trial < 4; ++trial) {
    const Chain chain = RandomChain(random, 16);
    for (int c = 0; c < static_cast<int>(chain.sites.size()); c += 3) {
      std::vector<SurfaceNeighbour> neighbours = NeighboursOf(chain, c);
      Vector3 centre = chain.sites[c];
      const double radius = chain.radii[c] + 0.15;
      SurfaceWork work;
      const double a = ExposedSolidAngle(centre, radius, neighbours, work, true).solidAngle;
      if (a <= 0 || a >= 4 * kPi) continue;
      const std::vector<Vector3> gradient = work.gradient;
      const Vector3 centreGradient = work.centreGradient;
      // The gradient moves nothing as a whole.
      Vector3 sum = centreGradient;
      for (const Vector3& g : gradient) sum += g;
      EXPECT_LT(sum.Length(), 1e-9);

      const double step = 1e-6;
      const auto numeric = [&](Vector3& coordinate, int axis) {
        const double kept = coordinate[axis];
        coordinate[axis] = kept + step;
        const double up = Angle(centre, radius, neighbours);
        coordinate[axis] = kept - step;
        const double down = Angle(centre, radius, neighbours);
        coordinate[axis] = kept;
        return (up - down) / (2 * step);
      };
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(centreGradient[axis], numeric(centre, axis), 1e-5 * (1 + std::abs(centreGradient[axis])));
        for (std::size_t n = 0; n < neighbours.size(); ++n)
          EXPECT_NEAR(gradient[n][axis], numeric(neighbours[n].position, axis), 1e-5 * (1 + std::abs(gradient[n][axis])))
              << "neighbour " << n << " axis " << axis;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 5);
}

}  // namespace
}  // namespace osprey::mm
