#include "model/mol_data.h"

#include <limits>
#include <set>

#include "support/test_support.h"

namespace osprey {
namespace {

molData FourAtomsWithEverything() {
  molData record;
  for (double x : {0, 1, 2, 3}) record.AddAtom(6, {x, x * x, 0});
  const auto id = [&](int index) { return record.atoms[index].id; };
  record.CurrentStep().bonds = {{id(0), id(1)}, {id(1), id(2)}, {id(2), id(3)}};
  record.distanceMarks = {{id(0), id(3)}, {id(0), id(1)}};
  record.angleMarks = {{{id(0), id(1), id(2)}}, {{id(1), id(2), id(3)}}};
  record.dihedralMarks = {{{id(0), id(1), id(2), id(3)}}};
  record.triangles = {{.atoms = {id(1), id(2), id(3)}}, {}};
  record.quads = {{.atoms = {id(0), id(1), id(2), id(3)}}};
  record.zMatrices = {{{.atom = id(0)}, {.atom = id(3)}}};
  record.atoms[0].partner = id(3);
  return record;
}

TEST(AtomRecord, ReadingAMissingFrameChangesNothing) {
  AtomRecord atom{8};
  atom.SetPosition(2, {1, 2000, 3});
  const AtomRecord before = atom;
  for (const int frame : {-1, 0, 1, 3}) {
    EXPECT_FALSE(atom.HasPosition(frame));
    EXPECT_FALSE(atom.IsShown(frame));
    EXPECT_EQ(atom.GetPosition(frame), Vector3{});
    EXPECT_EQ(atom.GetCharge(frame), 0);
  }
  EXPECT_TRUE(atom == before);
  EXPECT_EQ(atom.GetPosition(2), (Vector3{1, 2000, 3}));
  EXPECT_THROW(atom.SetPosition(0, {std::numeric_limits<double>::quiet_NaN(), 0, 0}), Error);
}

TEST(AtomRecord, MovingAHiddenAtomKeepsItHiddenAndOneFrameCopiesWithItsValues) {
  AtomRecord atom{26, {0, 0, 0}};
  atom.SetPosition(1, {1, 0, 0});
  atom.SwitchFrameFlags(AtomFlag::Shown, 0, false);
  atom.SetPosition(0, {0, 1, 0});
  EXPECT_FALSE(atom.IsShown(0));

  atom.label = "Fe1";
  atom.SetValue(AtomValue::Magmom1, 1, 2.2);
  atom.forces.Set(1, {0, 0, 5});
  const AtomRecord copy = atom.CopyFrame(1);
  EXPECT_EQ(copy.FrameCount(), 1);
  EXPECT_TRUE(copy.IsShown(0) && copy.HasFrameFlags(AtomFlag::Magmom1, 0));
  EXPECT_EQ(copy.GetValue(AtomValue::Magmom1, 0), 2.2);
  EXPECT_EQ(copy.GetForceArrow(7), (Vector3{0, 0, 5}));
  EXPECT_EQ(copy.label, "Fe1");
}

TEST(Series, GrowsWithZerosAndCopiesAreIndependent) {
  Series<Vector3> series;
  series.Set(3, {1, 2, 3});
  ASSERT_EQ(series.size(), 4);
  EXPECT_EQ(series[1], Vector3{});
  EXPECT_EQ(series[9], Vector3{});
  EXPECT_THROW(series.Set(-1, {}), std::out_of_range);

  Series<Vector3> copy = series, reserved;
  copy.Set(0, {5, 0, 0});
  EXPECT_EQ(series[0], Vector3{});
  reserved.Reserve(100);
  for (int frame = 0; frame < 4; ++frame) reserved.Set(frame, series[frame]);
  EXPECT_TRUE(reserved == series);  // however much room each has
  for (int frame = 4; frame < 1000; ++frame) reserved.Set(frame, {1.0 * frame, 0, 0});
  EXPECT_EQ(reserved[999].x, 999);
  EXPECT_EQ(reserved[3], (Vector3{1, 2, 3}));
  reserved.Truncate(2);
  EXPECT_EQ(reserved.size(), 2);
  reserved.Set(3, {});
  EXPECT_EQ(reserved[2], Vector3{});  // not the value it had before it was cut
  EXPECT_EQ(series.Moved(3, 1).size(), 2);
  EXPECT_EQ(series.Moved(3, 1)[1], (Vector3{1, 2, 3}));

  // Cutting an atom without frames to fewer than none leaves it as it was.
  AtomRecord atom{6};
  atom.TruncateFrames(-1);
  EXPECT_EQ(atom.forces.size(), 0);
}

TEST(AtomList, AtomsKeepTheirPlacesWhileOthersComeAndGo) {
  molData record;
  std::vector<std::pair<AtomId, const AtomRecord*>> places;
  for (int i = 0; i < 100; ++i) {
    AtomRecord& atom = record.AddAtom(6, {1.0 * i, 0, 0});
    places.emplace_back(atom.id, &atom);
    if (i % 2 == 1) continue;
    atom.SetPosition(3, {});
    atom.MutableExtras().samplePoints = {{1, 0, 0}};
  }
  record.RemoveAtoms([](const AtomRecord& atom) { return static_cast<int>(atom.GetPosition(0).x) % 2 == 0; });
  for (int i = 0; i < 50; ++i) record.AddAtom(8, {-1.0 - i, 0, 0});
  ASSERT_EQ(record.atoms.size(), 100);
  for (int i = 0; i < 100; ++i) {
    const auto [id, place] = places[i];
    EXPECT_EQ(record.atoms.Find(id), i % 2 == 0 ? nullptr : place) << i;
  }
  std::set<AtomId> ids;
  for (const AtomRecord& atom : record.atoms) ids.insert(atom.id);
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_FALSE(ids.contains(places[0].first));
  for (int i = 0; i < record.atoms.size(); ++i) EXPECT_EQ(record.atoms.IndexOf(record.atoms[i].id), i);
  for (int i = 50; i < 100; ++i) {  // a place given again keeps nothing of the atom before
    EXPECT_EQ(record.atoms[i].element, 8);
    EXPECT_TRUE(record.atoms[i].FrameCount() == 1 && !record.atoms[i].HasExtras());
  }
}

TEST(MolData, RemovingAnAtomRemovesAllThatNamedIt) {
  molData record = FourAtomsWithEverything();
  const AtomId last = record.atoms[3].id;
  record.RemoveAtom(last);
  EXPECT_EQ(record.atoms.Find(last), nullptr);
  EXPECT_EQ(record.CurrentStep().bonds.size(), 2u);
  EXPECT_EQ(record.distanceMarks.size(), 1u);
  EXPECT_EQ(record.angleMarks.size(), 1u);
  EXPECT_EQ(record.triangles.size(), 1u);  // the one without corner atoms
  EXPECT_TRUE(record.dihedralMarks.empty() && record.quads.empty());
  EXPECT_EQ(record.CurrentZMatrix(), nullptr);
  EXPECT_EQ(record.atoms[0].partner, AtomId::None);
}

TEST(MolData, ACopyIsIndependentAndIdsAreNeverReused) {
  molData record = FourAtomsWithEverything();
  const molData snapshot = record;
  record.atoms[0].SetPosition(0, {9, 9, 9});
  EXPECT_EQ(snapshot.atoms[0].GetPosition(0), Vector3{});

  const AtomId added = record.AddAtom(1, {5, 0, 0}).id;
  record = snapshot;
  EXPECT_NE(record.AddAtom(1, {6, 0, 0}).id, added);
  EXPECT_EQ(record.atoms.Find(added), nullptr);

  record.ReorderAtoms({4, 3, 2, 1, 0});
  EXPECT_EQ(record.atoms.IndexOf(snapshot.atoms[0].id), 4);
  EXPECT_THROW(record.ReorderAtoms({0, 0, 1, 2, 3}), Error);
}

TEST(MolData, EachStepKeepsItsLatticeUnderTheRecordsRange) {
  molData record;
  record.AddStep().lattice = Matrix3::Diagonal({4, 4, 4});
  record.AddStep().lattice = Matrix3::Diagonal({5, 5, 5});
  record.SelectStep(99);
  record.cell->range.max = {2, 1, 1};
  EXPECT_EQ(record.cell->Constants().a, 5);
  record.SelectStep(1);
  EXPECT_EQ(record.cell->Constants().a, 4);
  EXPECT_EQ(record.CellOfFrame(1)->range.max.x, 2);
}

TEST(CellRecord, MatrixAndVolumeEqualAses) {
  const CellRecord cell{CellConstants{5.1, 6.2, 7.3, 81, 97, 108}};
  std::vector<std::string> numbers{std::to_string(CellVolume(cell))};
  for (int i = 0; i < 9; ++i) numbers.push_back(std::to_string(cell.Vectors()[i / 3][i % 3]));
  RunPython(R"(
import sys, numpy as np, ase.cell
cell = ase.cell.Cell.fromcellpar([5.1, 6.2, 7.3, 81, 97, 108])
assert np.allclose(np.array(sys.argv[1:], float), [cell.volume, *cell.array.flat], atol=1e-6))",
            numbers);
  EXPECT_NEAR(CellRecord{cell.Vectors()}.Constants().beta, 97, 1e-10);
}

TEST(CellRecord, RefusesWhatSpansNoVolumeAndStaysAsItWas) {
  CellRecord cell{CellConstants{3, 4, 5}};
  for (const CellConstants& bad : std::vector<CellConstants>{{0, 4, 5},
                                                             {-3, 4, 5},
                                                             {3, 4, 5, 90, 90, 180},
                                                             {3, 4, 5, 90, 90, 0},
                                                             {3, 4, 5, 30, 40, 100},
                                                             {3, 4, 1e300}}) {
    EXPECT_THAT([&] { cell.SetConstants(bad); }, FailsWith("Invalid cell"));
  }
  EXPECT_THROW(cell.SetVectors({{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), Error);
  EXPECT_DOUBLE_EQ(CellVolume(cell), 60);
  EXPECT_EQ(ConstantsOfVectors({{1, 0, 0}, {}, {0, 0, 1}}).alpha, 0);
}

TEST(FaceRecord, ATrianglesNormalFacesTheOriginAndExistsInAPlaneThroughIt) {
  TriangleRecord triangle;
  triangle.SetCorners({{{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}}, {});
  EXPECT_THAT(triangle.normal, IsNear({0, 0, -1}));
  triangle.SetCorners({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {});
  EXPECT_THAT(triangle.normal, IsNear({0, 0, 1}));
}

}  // namespace
}  // namespace osprey
