#include "tools/crystal/strip_cell.h"

#include <algorithm>

#include "geometry/measure.h"
#include "support/test_support.h"

namespace osprey {
namespace {

// Rock salt over the range 0..1: 27 atoms, each bonded to its neighbours half an edge away.
molData RockSalt() {
  constexpr double a = 5.64;
  molData record;
  record.cell = CellRecord{CellConstants{a, a, a}};
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 2; ++j) {
      for (int k = 0; k <= 2; ++k) record.AddAtom((i + j + k) % 2 ? 17 : 11, Vector3{i * a / 2, j * a / 2, k * a / 2});
    }
  }
  for (const AtomRecord& first : record.atoms) {
    for (const AtomRecord& second : record.atoms) {
      if (first.id < second.id && std::abs(first.GetPosition(0).DistanceTo(second.GetPosition(0)) - a / 2) < 1e-9)
        record.CurrentStep().bonds.push_back({.atom1 = first.id, .atom2 = second.id});
    }
  }
  return record;
}

// Each bond as its direction and its middle, the middle moved into the cell: a bond tied across the boundary is the
// same bond as before.
std::vector<Segment> Drawn(const molData& record) {
  std::vector<Segment> segments;
  for (const BondRecord& bond : record.CurrentStep().bonds) {
    const Segment s = BondSegment(record, bond);
    Vector3 direction = s.to - s.from;
    if (std::tie(direction.x, direction.y, direction.z) < std::tuple{0.0, 0.0, 0.0}) direction = -direction;
    Vector3 middle = record.cell->ToFractional((s.from + s.to) / 2);
    for (int axis = 0; axis < 3; ++axis) middle[axis] -= std::floor(middle[axis] + 1e-6);
    segments.push_back({record.cell->ToCartesian(middle), direction});
  }
  std::ranges::sort(segments, {}, [](const Segment& s) {
    return std::tuple{std::round(s.from.x * 1e6), std::round(s.from.y * 1e6), std::round(s.from.z * 1e6),
                      std::round(s.to.x * 1e6), std::round(s.to.y * 1e6), std::round(s.to.z * 1e6)};
  });
  return segments;
}

TEST(StripCell, LeavesTheLowerFacesShownAndEveryBondWhereItWas) {
  molData record = RockSalt();
  const std::vector<Segment> before = Drawn(record);
  ASSERT_EQ(before.size(), 54u);

  EXPECT_EQ(StripCell(record), 19);
  EXPECT_EQ(std::ranges::count_if(record.atoms, [&](const AtomRecord& atom) { return atom.IsShown(0); }), 8);
  for (const BondRecord& bond : record.CurrentStep().bonds) {
    EXPECT_TRUE(record.atoms.Find(bond.atom1)->IsShown(0) && record.atoms.Find(bond.atom2)->IsShown(0));
  }
  const std::vector<Segment> after = Drawn(record);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_THAT(after[i].from, IsNear(before[i].from, 1e-9));
    EXPECT_THAT(after[i].to, IsNear(before[i].to, 1e-9));
  }
  // Stripping again changes nothing.
  EXPECT_EQ(StripCell(record), 0);
  EXPECT_EQ(Drawn(record).size(), before.size());
}

TEST(StripCell, AnAtomWithoutALowerTwinStays) {
  molData record;
  record.cell = CellRecord{CellConstants{4, 4, 4}};
  record.AddAtom(8, {4, 2, 2});
  record.AddAtom(8, {2, 2, 3.99999});  // within 1e-4 of the face, but nothing at z = 0
  EXPECT_EQ(StripCell(record), 0);
  EXPECT_TRUE(record.atoms[0].IsShown(0) && record.atoms[1].IsShown(0));
  molData molecule;
  molecule.AddAtom(8, {1, 1, 1});
  EXPECT_EQ(StripCell(molecule), 0);
}

}  // namespace
}  // namespace osprey
