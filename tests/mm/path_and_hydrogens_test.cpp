#include <gtest/gtest.h>

#include <cmath>

#include "mm/model/hydrogens.h"
#include "mm/model/path_search.h"
#include "support/test_support.h"

namespace osprey::mm {
namespace {

atom& Add(model& m, int z, float x, float y = 0, float w = 0) {
  return m.AddAtom(atom(element(z), Position{x, y, w}, static_cast<unsigned>(m.GetCRDSetCount())));
}

// A ring of n carbons of radius r (nm) joined by bonds of one type.
std::vector<atom*> Ring(model& m, int n, float r, int type) {
  std::vector<atom*> ring;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    ring.push_back(&Add(m, 6, static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t))));
  }
  for (int i = 0; i < n; ++i) m.AddBond(bond(ring[i], ring[(i + 1) % n], bondtype(type)));
  return ring;
}

double Distance(const atom& a, const atom& b) {
  double sum = 0;
  for (int k = 0; k < 3; ++k) sum += std::pow(double(a.GetCRD(0)[k]) - b.GetCRD(0)[k], 2);
  return std::sqrt(sum);
}

double Angle(const atom& a, const atom& centre, const atom& b) {
  double u[3], v[3], uv = 0, uu = 0, vv = 0;
  for (int k = 0; k < 3; ++k) {
    u[k] = a.GetCRD(0)[k] - centre.GetCRD(0)[k];
    v[k] = b.GetCRD(0)[k] - centre.GetCRD(0)[k];
    uv += u[k] * v[k], uu += u[k] * u[k], vv += v[k] * v[k];
  }
  return std::acos(uv / std::sqrt(uu * vv)) * 180 / M_PI;
}

TEST(PathSearch, RingsAndPatterns) {
  model m;
  std::vector<atom*> ring = Ring(m, 6, 0.15f, kSingle);
  atom& tail = Add(m, 8, 0.3f);
  m.AddBond(bond(ring[0], &tail, bondtype(kSingle)));
  EXPECT_TRUE(FindPath(*ring[0], *ring[0], std::nullopt, 6, 1));
  EXPECT_FALSE(FindPath(*ring[0], *ring[0], std::nullopt, 5, 1));
  std::string six_carbons;
  for (int i = 0; i < 6; ++i) six_carbons += std::string("-") + char(6);
  six_carbons.pop_back();  // the final element is left out, as the typing rules do
  EXPECT_TRUE(FindPath(*ring[0], *ring[0], six_carbons, 6, 1));
  EXPECT_FALSE(FindPath(*ring[0], *ring[0], std::string("=") + kAnyElement, 6, 1));
  EXPECT_TRUE(FindPath(*ring[0], *ring[0], std::string("?") + kAnyElement, 6, 1));
  EXPECT_TRUE(FindPath(*ring[3], tail, std::nullopt, 4, 0));
  for (const auto& b : m.bond_list) EXPECT_EQ(b->flags, (std::array<bool, 3>{}));

  // A ring bond marked with the search bit leaves the way round the ring; a chain bond leaves none.
  ring[0]->cr_list[0].link->flags[0] = true;
  EXPECT_EQ(GetPathLength(*ring[0], *ring[1], -1, 0), 5);
  EXPECT_EQ(GetPathLength(*ring[0], *ring[1], 4, 0), kNoPath);
  const auto path = FindShortestPath(*ring[0], *ring[1], -1, 0);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->size(), 5u);
  EXPECT_TRUE(path->front()->atmr[0] == ring[1] || path->front()->atmr[1] == ring[1]);
  ring[0]->cr_list[0].link->flags[0] = false;
  bond* chain_bond = tail.cr_list[0].link;
  chain_bond->flags[0] = true;
  EXPECT_EQ(GetPathLength(*ring[0], tail, -1, 0), kNoPath);
  EXPECT_FALSE(FindShortestPath(*ring[0], tail, -1, 0));
  chain_bond->flags[0] = false;
  EXPECT_EQ(GetPathLength(*ring[3], tail, -1, 0), 4);
  EXPECT_EQ(FindShortestPath(*ring[3], *ring[3], -1, 0)->size(), 0u);
}

TEST(Hydrogens, ValencesAndAngles) {
  RandomGenerator random(7);
  {
    model m;  // benzene with conjugated bonds: one hydrogen a carbon, in the plane, opposite the bisector
    std::vector<atom*> ring = Ring(m, 6, 0.139f, kConjugated);
    AddHydrogens(m, random);
    ASSERT_EQ(m.GetAtomCount(), 12u);
    for (atom* c : ring) {
      ASSERT_EQ(c->cr_list.size(), 3u);
      const atom& h = *c->cr_list.back().partner;
      EXPECT_NEAR(Distance(*c, h), 0.11, 1e-6);
      EXPECT_NEAR(h.GetCRD(0)[2], 0.0, 1e-6);
      EXPECT_NEAR(Angle(*c->cr_list[0].partner, *c, h), 120.0, 1e-3);
    }
  }
  {
    model m;  // a lone carbon: the second at 109.5 degrees from the first, the fourth opposite the other three
    atom& c = Add(m, 6, 0);
    AddHydrogensToAtom(m, c, random);
    ASSERT_EQ(c.cr_list.size(), 4u);
    EXPECT_NEAR(Angle(*c.cr_list[0].partner, c, *c.cr_list[1].partner), 109.5, 1e-3);
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) sum[k] += c.cr_list[i].partner->GetCRD(0)[k];
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.cr_list[3].partner->GetCRD(0)[k], -0.11 * sum[k] / length, 1e-6);
  }
  {
    model m;  // acetamide-like: C=O gets none, O- gets none, the amide N two at 120 degrees
    atom& c = Add(m, 6, 0);
    atom& o = Add(m, 8, 0.123f);
    atom& n = Add(m, 7, -0.066f, 0.115f);
    atom& ominus = Add(m, 8, 0, 0, 0.5f);
    atom& c2 = Add(m, 6, 0, 0, 0.643f);
    ominus.formal_charge = -1;
    m.AddBond(bond(&c, &o, bondtype(kDouble)));
    m.AddBond(bond(&c, &n, bondtype(kSingle)));
    m.AddBond(bond(&ominus, &c2, bondtype(kSingle)));
    for (atom* a : {&o, &ominus, &n}) AddHydrogensToAtom(m, *a, random);
    EXPECT_EQ(o.cr_list.size(), 1u);
    EXPECT_EQ(ominus.cr_list.size(), 1u);
    ASSERT_EQ(n.cr_list.size(), 3u);
    EXPECT_NEAR(Angle(c, n, *n.cr_list[1].partner), 120.0, 1e-3);
  }
  {
    model m;  // a carbon on a straight line of an alkyne still gets finite hydrogens
    atom& a = Add(m, 6, 0);
    atom& b = Add(m, 6, 0.12f);
    atom& c = Add(m, 6, 0.266f);
    m.AddBond(bond(&a, &b, bondtype(kTriple)));
    m.AddBond(bond(&b, &c, bondtype(kSingle)));
    AddHydrogensToAtom(m, c, random);
    ASSERT_EQ(c.cr_list.size(), 4u);
    for (const connection& h : c.cr_list)
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(h.partner->GetCRD(0)[k]));
    EXPECT_NEAR(Angle(b, c, *c.cr_list[1].partner), 109.5, 0.1);
  }
}

}  // namespace
}  // namespace osprey::mm
