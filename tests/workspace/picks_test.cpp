#include "workspace/picks.h"

#include "base/text.h"
#include "geometry/lattice.h"
#include "support/documents.h"
#include "support/test_support.h"
#include "workspace/measure_text.h"
#include "workspace/pick_actions.h"

namespace osprey {
namespace {

using testing::Contains;
using testing::HasSubstr;

class PicksTest : public testing::Test {
 protected:
  void Pick(std::initializer_list<int> indices) {
    for (const int index : indices) {
      OnAtomPick(document, {0, record().atoms[index].id});
      OnAtomPicked(document, mode, settings);
    }
  }
  molData& record() { return document.Current(); }
  auto Edits() {
    const molData& r = record();
    return std::tuple{r.atoms,     r.steps, r.distanceMarks, r.angleMarks,     r.dihedralMarks,
                      r.triangles, r.quads, r.cell,          r.source.dataKind};
  }

  CapturedMessages messages;
  OspreyMolecule document = ChainDocument();
  PickMode mode = PickMode::None;
  PickSettings settings{.askLabel = [](const std::string& start) { return start + "'"; },
                        .askColour =
                            [](const Colour&) {
                              return Colour{1, 0, 1};
                            }};
};

TEST_F(PicksTest, EveryActionChangesTheRecordAndIsUndone) {
  record().atoms[0].label = "Oa";
  record().atoms[0].drawStyle = DrawStyle::Lines;
  record().CurrentStep().bonds[0].type = BondType::Double;
  const auto before = Edits();
  const auto check = [&](PickMode tried, int atomCount) {
    SCOPED_TRACE(static_cast<int>(tried));
    mode = tried;
    for (int index = 0; index < atomCount; ++index) {
      EXPECT_TRUE(Edits() == before);
      Pick({index});
    }
    EXPECT_FALSE(Edits() == before);
    EXPECT_TRUE(PickedAtoms(document).empty());
    ASSERT_EQ(document.UndoCount(), 1);
    document.UndoLastAction();
    EXPECT_TRUE(Edits() == before);
  };
  for (const PickModeInfo& info : PickModeTable()) {
    if (info.mode != PickMode::Text) check(info.mode, info.atomCount);
  }
  settings.selectionAction = Command::SelectionSpacefill;
  check(PickMode::Atom, 1);
  check(PickMode::DefineCell, 4);
}

TEST_F(PicksTest, ACancelledQuestionLeavesNothingToUndo) {
  settings = {.askLabel = [](const std::string&) { return std::nullopt; },
              .askColour = [](const Colour&) { return std::nullopt; }};
  for (const PickMode asking : {PickMode::SetAtomLabel, PickMode::ColourAtom}) {
    mode = asking;
    Pick({0});
  }
  EXPECT_FALSE(document.CanUndo());
}

TEST_F(PicksTest, APickIsTakenBackAndAMarkIsTheSameBackwards) {
  mode = PickMode::Angle;
  Pick({0, 1, 1, 2, 3});
  ASSERT_EQ(record().angleMarks.size(), 1u);
  EXPECT_EQ(record().angleMarks[0].atoms[1], record().atoms[2].id);
  Pick({0, 3, 2, 3, 2, 0});
  ASSERT_EQ(record().angleMarks.size(), 1u);
  EXPECT_EQ(record().angleMarks[0].atoms[1], record().atoms[3].id);

  mode = PickMode::Plane;
  Pick({0, 1, 2, 3, 1, 3, 0, 2});
  EXPECT_TRUE(record().quads.empty());
}

TEST_F(PicksTest, AtomsThatHaveGoneOrBelongToAnotherRecordSetOffNothing) {
  mode = PickMode::Bond;
  Pick({3});
  record().RemoveAtom(record().atoms[3].id);
  Pick({0});
  document.AddRecord(ChainDocument().Current());
  OnAtomPick(document, {1, record().atoms[2].id});
  EXPECT_THAT([&] { OnAtomPicked(document, mode, settings); }, FailsWith("not merged"));
  EXPECT_FALSE(document.CanUndo());
}

TEST_F(PicksTest, GoodiesActOnEveryStepButShowOnlyTheCurrentOne) {
  AtomRecord& atom = record().atoms[0];
  record().AddStep();
  atom.SetPosition(1, {});
  for (const int frame : {0, 1}) atom.SwitchFrameFlags(AtomFlag::Shown, frame, false);
  OnGoodies(record(), Command::HideAllLabels);
  OnGoodies(record(), Command::ShowAllAtoms);
  EXPECT_EQ(atom.GetFrameFlags(0), AtomFlags{});
  EXPECT_EQ(atom.GetFrameFlags(1), AtomFlags{AtomFlag::Shown});
}

TEST_F(PicksTest, MeasuresEqualThoseOfAse) {
  for (const double mirror : {1, -1}) {
    std::vector<std::string> coordinates;
    for (AtomRecord& atom : record().atoms) {
      atom.SetPosition(0, atom.GetPosition(0).MultiplyComponents({1, 1, mirror}));
      for (int axis = 0; axis < 3; ++axis) coordinates.push_back(std::to_string(atom.GetPosition(0)[axis]));
    }
    const std::string expected = RunPython(R"(
import sys, ase, numpy
a = ase.Atoms("X4", numpy.array(sys.argv[1:], float).reshape(4, 3))
print("d(AB): %10.5f" % a.get_distance(0, 1))
print("d(BC): %10.5f  <(ABC): %10.5f  " % (a.get_distance(1, 2), a.get_angle(0, 1, 2)))
print("d(CD): %10.5f  <(BCD): %10.5f  <<(ABCD): %10.5f  -" % (a.get_distance(2, 3), a.get_angle(1, 2, 3), a.get_dihedral(0, 1, 2, 3)))
)",
                                           coordinates);
    ClearPickedAtoms(document);
    Pick({3, 2, 1, 0});
    EXPECT_THAT(Join(UpdateMeasureText(document, 5).atomsPage, "\n") + "\n", testing::EndsWith(expected));
  }
}

TEST_F(PicksTest, MeasuresShowCoordinatesAndPlanes) {
  document = DocumentOf({{6, {0, 0, 1}}, {6, {2, 0, 1}}, {6, {0, 2, 1}}, {8, {0, 2, 3}}});
  record().cell = CellRecord{Matrix3::Diagonal({4, 4, 4})};
  mode = PickMode::Triangle;
  Pick({0, 1, 2, 0, 1, 3});
  mode = PickMode::None;
  Pick({3});
  for (const int face : {0, 1}) OnFacePick(document, {0, {PickTarget::Kind::Triangle, face}});

  const MeasureText text = UpdateMeasureText(document, 3);
  EXPECT_THAT(text.atomsPage, testing::IsSupersetOf({"ATOM A:    0.000    2.000    3.000      4 (  8 -> O)",
                                                     "(frac):    0.000    0.500    0.750", "d(AB):    n.a."}));
  EXPECT_THAT(text.planePage, Contains("Normal of plane 1:  0.000  0.000 -1.000"));
  EXPECT_THAT(text.planePage, Contains(HasSubstr("ATOM A:           -2.00000")));
  EXPECT_THAT(text.planePage, Contains("Angle between planes: 45.000"));

  document.UndoLastAction();
  EXPECT_THAT(UpdateMeasureText(document, 3).planePage, Contains("Angle between planes: n.a."));
}

// Three atoms in line span no plane: neither a distance to it nor an angle with it is 0.
TEST_F(PicksTest, AFaceOfAtomsInLineIsNoPlane) {
  document = DocumentOf({{6, {0, 0, 1}}, {6, {2, 0, 1}}, {6, {0, 2, 1}}, {8, {0, 2, 3}}, {6, {4, 0, 1}}});
  mode = PickMode::Triangle;
  Pick({0, 1, 2, 0, 1, 4});
  for (const int face : {0, 1}) OnFacePick(document, {0, {PickTarget::Kind::Triangle, face}});
  mode = PickMode::None;
  Pick({3});

  const std::vector<std::string> page = UpdateMeasureText(document, 3).planePage;
  EXPECT_THAT(page, Contains("Normal of plane 2: no plane, its atoms lie in line"));
  EXPECT_THAT(page, Contains("ATOM A:           -2.00000         no plane"));
  EXPECT_THAT(page, Contains("Angle between planes: no angle, a plane's atoms lie in line"));
}

// A face along the axes has a normal of zeros and ones, none shown as -0.000 whichever way round it was picked.
TEST_F(PicksTest, NormalsShowNoNegativeZero) {
  for (const auto& [a, b, c] : std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}}) {
    document = DocumentOf({{6, {0, 0, 1}}, {6, {2, 0, 1}}, {6, {0, 2, 1}}, {6, {0, 2, 3}}, {6, {2, 0, 3}}});
    mode = PickMode::Triangle;
    Pick({a, b, c});
    Pick({0, 3, 4});
    for (const int face : {0, 1}) OnFacePick(document, {0, {PickTarget::Kind::Triangle, face}});
    mode = PickMode::None;
    Pick({3});
    for (const std::string& line : UpdateMeasureText(document, 3).planePage)
      EXPECT_THAT(line, Not(HasSubstr("-0.000")));
  }
}

// A face that is gone leaves its name empty: plane 2 is not shown, nor measured from, as plane 1.
TEST_F(PicksTest, PlaneTwoIsNotShownAsPlaneOneWhenPlaneOneIsGone) {
  document = DocumentOf({{6, {0, 0, 1}}, {6, {2, 0, 1}}, {6, {0, 2, 1}}, {8, {0, 2, 3}}});
  mode = PickMode::Triangle;
  Pick({0, 1, 3, 0, 1, 2});
  for (const int face : {1, 0}) OnFacePick(document, {0, {PickTarget::Kind::Triangle, face}});
  Pick({2, 1, 0});  // the same three atoms again: the face of plane 1 goes
  ASSERT_EQ(record().triangles.size(), 1);
  mode = PickMode::None;
  Pick({3});

  const std::vector<std::string> page = UpdateMeasureText(document, 3).planePage;
  EXPECT_THAT(page, Contains("Normal of plane 1: n.a.   n.a.   n.a.  "));
  EXPECT_THAT(page, Contains(testing::StartsWith("Normal of plane 2:  0.000")));
  EXPECT_THAT(page, Contains("ATOM A:               n.a.             n.a."));
  EXPECT_THAT(page, Contains("Angle between planes: n.a."));
}

// Each axis is turned to the positive side of the old axis of its name before the angles are taken.
TEST_F(PicksTest, ANewCellTakesEachAxisOnThePositiveSideOfItsName) {
  document = DocumentOf({{6, {0, 0, 0}}, {1, {-1, 0, 0}}, {1, {1, 1, 0}}, {1, {0, 0, 1}}});
  mode = PickMode::DefineCell;
  Pick({0, 1, 2, 3});
  const CellConstants constants = record().cell.value().Constants();
  EXPECT_NEAR(constants.a, 1, 1e-9);
  EXPECT_NEAR(constants.b, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(constants.alpha, 90, 1e-9);
  EXPECT_NEAR(constants.beta, 90, 1e-9);
  EXPECT_NEAR(constants.gamma, 45, 1e-9);
}

TEST_F(PicksTest, ANewCellOnATurnedSaltClusterKeepsAllDistances) {
  constexpr double kBond = 2.82;
  const Matrix3 turn = Matrix3::Rotation({-2, 1, 0.7}, 2.3);
  std::vector<std::pair<int, Vector3>> cluster;
  for (int n = 0; n < 64; ++n) {
    const int i = n % 4, j = n / 4 % 4, k = n / 16;
    cluster.emplace_back((i + j + k) % 2 == 0 ? 11 : 17,
                         turn * Vector3{1.0 * i, 1.0 * j, 1.0 * k} * kBond + Vector3{1, 2, 3});
  }
  // The cubic cell picked left-handed, and the primitive one, which has atoms at negative coordinates.
  for (const auto& [picks, siteCount] : {std::pair{std::array{0, 8, 2, 32}, 8u}, {{21, 26, 38, 41}, 2u}}) {
    document = DocumentOf(cluster);
    mode = PickMode::DefineCell;
    Pick({picks[0], picks[1], picks[2], picks[3]});
    EXPECT_EQ(mode, PickMode::None);
    EXPECT_TRUE(record().Is(Kind::Crystal));
    const CellRecord& cell = record().cell.value();
    const std::vector<AtomRecord>& sites = record().CurrentStep().baseAtoms;
    ASSERT_EQ(sites.size(), siteCount);
    EXPECT_NEAR(cell.Vectors().Determinant(), siteCount * std::pow(kBond, 3), 1e-6);
    for (const auto& [element, position] : cluster) {
      const Vector3 fromOrigin = position - cluster[picks[0]].second;
      const auto isThere = [&, wanted = element](const AtomRecord& site) {
        return site.element == wanted &&
               NearestImage(cell, cell.ToCartesian(site.GetPosition(0)) - fromOrigin).Length() < 1e-6;
      };
      EXPECT_EQ(std::ranges::count_if(sites, isThere), 1);
    }
  }

  document = DocumentOf(cluster);
  const auto before = Edits();
  mode = PickMode::DefineCell;
  EXPECT_THAT([&] { Pick({0, 1, 4, 5}); }, FailsWith("one plane"));
  EXPECT_TRUE(Edits() == before);
  EXPECT_FALSE(document.CanUndo());
}

}  // namespace
}  // namespace osprey
