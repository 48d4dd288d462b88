#include <random>

#include "base/trackball.h"
#include "document/osprey_molecule.h"
#include "geometry/bonds.h"
#include "geometry/crystal.h"
#include "support/test_support.h"

namespace osprey {
namespace {

molData Diamond() {
  molData record;
  record.cell = CellRecord{CellConstants{3.567, 3.567, 3.567}};
  record.cell->setting = {.number = 227};
  record.CurrentStep().baseAtoms = {AtomRecord{6, {}}};
  RebuildCrystal(record);
  return record;
}

molData Chain(int element, int length) {
  molData record;
  for (int i = 0; i < length; ++i) record.AddAtom(element, {1.4 * i, 0, 0}).SetCharge(0, i);
  BuildBonds(record);
  return record;
}

auto Contents(const molData& r) {
  return std::tie(r.atoms, r.cell, r.steps, r.distanceMarks, r.angleMarks, r.triangles);
}

TEST(Undo, ARandomSeriesOfEditsIsUndoneStepByStep) {
  std::mt19937 random{4};
  OspreyMolecule document{Diamond()};
  document.AddRecord(Diamond());
  std::vector<std::deque<molData>> history;
  for (int i = 0; i < 60; ++i) {
    history.push_back(document.records);
    document.currentRecord = static_cast<int>(random() % 2);
    molData& record = document.Current();
    const auto any = [&] { return record.atoms[static_cast<int>(random() % record.atoms.size())].id; };
    const AtomRef picked{document.currentRecord, any()};
    switch (random() % 5) {
      case 0:
        document.PushMeasureUndo();
        ToggleBond(record,
                   {record.CurrentStep().bonds.at(0).atom1, record.CurrentStep().bonds[0].atom2, BondType::Double});
        break;
      case 1:
        document.PushMeasureUndo();
        record.angleMarks.push_back({{any(), any(), any()}});
        record.triangles.push_back({.atoms = {any(), any(), any()}});
        break;
      case 2:
        document.PushAtomUndo(picked);
        document.FindAtom(picked)->label += "x";
        document.FindAtom(picked)->drawStyle = DrawStyle::Lines;
        break;
      case 3: document.Change([&](molData& changed) { changed.RemoveAtom(picked.id); }); break;
      default:
        document.PushUndoRecord();
        record.cell->range.max.x = 1 + static_cast<double>(random() % 2);
        RebuildCrystal(record);
    }
  }
  for (; !history.empty(); history.pop_back()) {
    document.UndoLastAction();
    for (const int i : {0, 1})
      ASSERT_TRUE(Contents(document.records[i]) == Contents(history.back()[i])) << history.size();
  }
  EXPECT_FALSE(document.CanUndo());
}

TEST(Undo, PicksBeforeARebuildLeaveTheNewAtomsAlone) {
  OspreyMolecule document{Diamond()};
  molData& record = document.Current();
  const AtomRef picked{0, record.atoms[0].id};
  document.PushAtomUndo(picked);
  document.PushMeasureUndo();
  RebuildCrystal(record);
  const molData rebuilt = record;
  ASSERT_FALSE(rebuilt.CurrentStep().bonds.empty());
  EXPECT_EQ(document.FindAtom(picked), nullptr);
  while (document.CanUndo()) document.UndoLastAction();
  EXPECT_TRUE(Contents(record) == Contents(rebuilt));
}

TEST(Undo, KeepsTheViewAndSurvivesFailuresAndRemovedRecords) {
  OspreyMolecule document{Chain(6, 2)};
  document.AddRecord(Chain(7, 3));
  document.PushUndoRecord(0);
  document.Change([](molData& record) { record.AddAtom(1, {9, 9, 9}); });
  const auto failing = [](molData& record) {
    record.ReplaceAtoms({});
    throw Error{"no"};
  };
  EXPECT_THROW(document.Change(failing), Error);
  EXPECT_EQ(document.Current().atoms.size(), 4);

  document.Current().view.zoom = 3;
  document.Current().properties.emplace_back();
  document.RemoveRecord(0);
  ASSERT_EQ(document.UndoCount(), 1);
  document.UndoLastAction();
  EXPECT_EQ(document.Current().atoms.size(), 3);
  EXPECT_EQ(document.Current().view.zoom, 3);
  EXPECT_EQ(document.Current().properties.size(), 1U);
}

// Every kind of data that few atoms have, on one atom of a chain.
molData ChainWithRareData() {
  molData record = Chain(6, 3);
  AtomExtras& extras = record.atoms[1].MutableExtras();
  extras.mass = 13.003;
  extras.radius = 0.5;
  extras.colour = Colour{0.1, 0.2, 0.3};
  extras.displacement = {0, 0.2, 0};
  extras.tensors = {Matrix3::Identity() * 0.02, Matrix3::Diagonal({0.01, 0.02, 0.03})};
  extras.calculatedTensor = Matrix3::Diagonal({0.03, 0.02, 0.01});
  extras.bornCharge = Matrix3{{2, 0.1, 0}, {0, 2, 0}, {0, 0, 1.5}};
  extras.efg = {{.axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, .major = {0, 0, 2}}};
  extras.orbitals = {{3, 0.5, 0.25, 1, 2}};
  extras.samplePoints = {{0.1, 0, 0}, {0, -0.2, 0.3}};
  extras.animationPositions.Set(1, {1.4, 0.1, 0});
  extras.vibrationArrow = Vector3{0, 0.5, 0};
  return record;
}

TEST(RareData, SurvivesCopyAndUndo) {
  const molData original = ChainWithRareData();
  ASSERT_FALSE(original.atoms[0].HasExtras());
  const molData copy = original;
  EXPECT_TRUE(copy.atoms == original.atoms);
  EXPECT_EQ(copy.atoms[1].Extras(), original.atoms[1].Extras());
  EXPECT_FALSE(copy.atoms[0].HasExtras());

  OspreyMolecule document{molData{original}};
  EXPECT_EQ(OspreyMoleculeCopy(document)->Current().atoms[1].Extras(), original.atoms[1].Extras());

  // An atom's own undo, and the whole record's after an atom has gone.
  const AtomRef rare{0, original.atoms[1].id}, plain{0, original.atoms[0].id};
  document.PushAtomUndo(rare);
  document.PushAtomUndo(plain);
  document.FindAtom(rare)->MutableExtras().tensors.clear();
  document.FindAtom(rare)->MutableExtras().bornCharge.reset();
  document.FindAtom(plain)->MutableExtras().efg = original.atoms[1].Extras().efg;
  document.Change([&](molData& record) { record.RemoveAtom(rare.id); });
  while (document.CanUndo()) document.UndoLastAction();
  EXPECT_TRUE(Contents(document.Current()) == Contents(original));
  EXPECT_EQ(document.FindAtom(rare)->Extras(), original.atoms[1].Extras());
  EXPECT_EQ(document.FindAtom(plain)->Extras(), AtomExtras{});
}

// An empty block is no different from none, whichever way round.
TEST(RareData, AnEmptyBlockEqualsNone) {
  AtomRecord plain{6, {}}, touched{6, {}};
  touched.MutableExtras();
  EXPECT_TRUE(plain == touched);
  touched.MutableExtras().samplePoints = {{1, 0, 0}};
  EXPECT_FALSE(plain == touched);
  touched.MutableExtras().samplePoints.clear();
  touched.TidyExtras();
  EXPECT_FALSE(touched.HasExtras());
  EXPECT_TRUE(plain == touched);
}

TEST(Copy, GathersAllRecordsAndOutlivesItsSource) {
  auto source = std::make_unique<OspreyMolecule>(Chain(6, 2));
  molData& current = source->AddRecord(Chain(7, 3));
  current.distanceMarks = {{current.atoms[1].id, current.atoms[2].id, BondType::DistanceMark}};
  current.atoms[0].SwitchFrameFlags(AtomFlag::Shown, 0, false);
  const auto whole = OspreyMoleculeCopy(*source);
  const auto merged = OspreyMoleculeCopy(*source, {.visibleOnly = true, .allSteps = false});
  source.reset();

  const molData& copy = whole->Current();
  ASSERT_EQ(copy.atoms.size(), 5);
  EXPECT_EQ(copy.atoms[1].element, 6);
  const AtomRecord& marked = *copy.atoms.Find(copy.distanceMarks.at(0).atom2);
  EXPECT_EQ(marked.number, 5);
  EXPECT_EQ(marked.GetCharge(0), 2);
  EXPECT_EQ(merged->Current().atoms.size(), 4);
  EXPECT_EQ(merged->Current().atoms.back().number, 4);
  EXPECT_TRUE(merged->Current().distanceMarks.empty());
}

TEST(Document, TheChosenAxisPointsAtTheViewer) {
  for (const int axis : {0, 1, 2}) {
    const auto document = NewMolecule({.molecule = {.orientation = static_cast<Axis>(axis)}});
    EXPECT_NEAR(std::abs(ViewRotation(document->Current().view.rotation)[2][axis]), 1, 1e-3);
  }
}

TEST(Document, ColourScaleAndAtomKeyTakeAnyValue) {
  OspreyMolecule document;
  document.SetColourScaleRange(5, 1);
  for (const auto& [value, index] : {std::pair{3.0, 127}, {5.0, 255}, {1e300, 255}, {-9.0, 0}, {NAN, 0}})
    EXPECT_EQ(document.ColourScaleIndex(value), index);
  document.SetColourScaleRange(2, 2);
  EXPECT_DOUBLE_EQ(document.colourScaleMax, 2.01);
  document.SetSpeciesShown(70, false);
  EXPECT_TRUE(document.IsSpeciesShown(69));
  EXPECT_FALSE(document.IsSpeciesShown(70));
}

}  // namespace
}  // namespace osprey
