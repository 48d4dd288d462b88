#include "scene/lobes.h"
#include "scene/record_scene.h"
#include "scene/scene_builder.h"
#include "scene/sizes.h"
#include "support/documents.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Field;

class SceneTest : public testing::Test {
 protected:
  static constexpr ViewSize kSize{800, 600};

  Scene Build() const { return BuildScene(document, preferences, options, kSize); }
  RecordScene Shapes() const { return Build().records.at(0); }
  std::optional<Hit> PickOver(const Vector3& position) const {
    return PickAt(document, preferences, kSize, CameraOf(document, kSize).Project(position));
  }

  PreferenceSet preferences;
  SceneOptions options;
  OspreyMolecule document = ChainDocument();
  molData& record = document.Current();
  std::vector<BondRecord>& bonds = record.CurrentStep().bonds;
};

TEST_F(SceneTest, SizesFollowStyleFactorsAndMagnification) {
  const double radius = record.elements[8].radius;
  record.atoms[0].MutableExtras().radius = 2;
  for (const auto& [style, atom, bond] : {std::tuple{DrawStyle::Lines, 0.1, 0.03},
                                          {DrawStyle::BallStick, 0.5, 0.1},
                                          {DrawStyle::ModBallStick, 0.8, 0.1},
                                          {DrawStyle::Spacefill, 1, 0.2}}) {
    record.display.displayStyle = style;
    EXPECT_DOUBLE_EQ(Shapes().balls[0].radius, 2 * atom * radius);
    EXPECT_DOUBLE_EQ(Shapes().rods[0].radius, bond);
  }
  record.display.displayStyle = DrawStyle::Hide;
  record.atoms[1].drawStyle = DrawStyle::Spacefill;
  record.view.zoom = record.view.extent.ViewRadius() / 2;
  EXPECT_EQ(Shapes().balls.size(), 1u);
  EXPECT_DOUBLE_EQ(Shapes().rods[0].radius, 0.2 / 5);
}

TEST_F(SceneTest, EachKindOfBondHasItsStrands) {
  ASSERT_EQ(bonds.size(), 3u);
  bonds.resize(1);  // 1.38 angstrom long, so four dashes
  struct Case {
    BondType type;
    Flags<BondStyle> style;
    bool coloured;
    std::size_t rods;
  };
  for (const Case& c : {Case{BondType::Double, {}, false, 2},
                        {BondType::Triple, {}, true, 6},
                        {BondType::Conjugated, {}, false, 3},
                        {BondType::Coordinative, {}, true, 2},
                        {BondType::Triple, BondStyle::Dashed, true, 4},
                        {BondType::Single, BondStyle::Periodic, false, 2}}) {
    bonds[0].type = c.type;
    bonds[0].style = c.style;
    record.display.colourBonds = c.coloured;
    const std::vector<Rod> rods = Shapes().rods;
    ASSERT_EQ(rods.size(), c.rods) << static_cast<int>(c.type);
    if (!c.coloured) continue;
    EXPECT_EQ(rods.front().colour, record.elements[8].colour);
    EXPECT_EQ(rods.back().colour, record.elements[6].colour);
  }
}

TEST_F(SceneTest, APeriodicBondIsTwoStubsThatPointAtTheImages) {
  record.cell = CellRecord{Matrix3::Diagonal({5, 9, 9})};
  bonds = {{.atom1 = record.atoms[0].id,
            .atom2 = record.atoms[3].id,
            .style = BondStyle::Periodic,
            .cellShift = {-1, 0, 0}}};
  const std::vector<Rod> stubs = Shapes().rods;
  ASSERT_EQ(stubs.size(), 2u);
  EXPECT_THAT(stubs[0].axis.to + Vector3({5, 0, 0}), IsNear(stubs[1].axis.from));
  EXPECT_THAT(stubs[1].axis.to, IsNear(record.atoms[3].GetPosition(0)));
}

TEST_F(SceneTest, EllipsoidAxesAreTheEigenvectorsOfTheTensor) {
  const Matrix3 turn = Matrix3::Rotation({1, 2, 3}, 0.7);
  record.atoms[0].MutableExtras().tensors = {turn * Matrix3::Diagonal({0.01, 0.04, 0.09}) * turn.Transposed()};
  record.atoms[1].MutableExtras().tensors = {Matrix3::Diagonal({0.01, -0.01, 0.01})};
  document.renderQuality = RenderQuality::Normal;
  const RecordScene shapes = Shapes();
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(shapes.bodies[0].axes[axis].Length(), 0.1 * (axis + 1), 1e-9);
    EXPECT_NEAR(std::abs(shapes.bodies[0].axes[axis].Dot(turn.Column(axis))), 0.1 * (axis + 1), 1e-9);
  }
  EXPECT_THAT(shapes.balls, ElementsAre(Field(&Ball::radius, 0.1)));
}

// Memory that runs out while the shapes of a large structure are made is named, with what they take, in place of a
// library's text; nothing of the scene is left half made.
TEST_F(SceneTest, AStructureWhoseShapesDoNotFitIsRefusedByWhatTheyTake) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer maps its own memory and cannot live under a lowered address-space limit";
#endif
  for (int n = 0; n < 200'000; ++n) record.AddAtom(6, {1.5 * (n % 100), 1.5 * (n / 100 % 100), 1.5 * (n / 10'000)});
  record.display.showSymbols = true;
  const std::string message = WhatFailsWithLittleMemory([&] { Build(); });
  EXPECT_THAT(message, testing::StartsWith("Drawing 200004 atoms and 3 bonds needs more memory than there is: their "
                                           "shapes alone take some 0."));
}

TEST(Lobes, TheFirstCoefficientLiesOnThePositiveSide) {
  const double t = 0.5, u = 0.3;
  for (const auto& [type, direction, secondPositive] :
       {std::tuple{12, Vector3{0, 1, 0}, false},
        {16, {0, 0, 1}, true},
        {22, {std::cos(t), 0, std::sin(t)}, false},
        {26, {0, std::cos(t), std::sin(t)}, true},
        {28, {std::cos(u) * std::cos(t), std::cos(u) * std::sin(t), std::sin(u)}, false},
        {34, {1, 0, 1}, true}}) {
    const std::vector<Lobe> lobes = LobesOf({type, 0.5, 0.5, t, u});
    EXPECT_THAT(lobes.at(0).offset, IsNear(direction * 0.5)) << type;
    EXPECT_THAT(lobes.at(1).offset, IsNear(direction * -0.5)) << type;
    EXPECT_TRUE(lobes[0].positive);
    EXPECT_EQ(lobes[1].positive, secondPositive) << type;
  }
  EXPECT_TRUE(LobesOf({27, 1}).empty());
}

TEST_F(SceneTest, ArrowsAreScaledFilteredAndColoured) {
  DisplayState& display = record.display;
  display.showVibrationArrows = display.showMagmoms = display.showForces = true;
  display.arrowScale = 200;
  display.forceScale = 50;
  record.atoms[0].MutableExtras().vibrationArrow = Vector3{0.25, 0, 0};
  record.atoms[1].MutableExtras().vibrationArrow = Vector3{0.1, 0, 0};
  record.atoms[2].forces.Set(0, {0, 3, 0});
  record.atoms[3].SetMomentArrow(0, {0, 0, -2});
  options.arrowFilter.threshold = 1;
  const auto hasLength = [](double length) {
    return Field(&Arrow::shaft, testing::Property(&Segment::Length, DoubleNear(length, 1e-9)));
  };
  EXPECT_THAT(Shapes().arrows, ElementsAre(hasLength(1), hasLength(3), hasLength(4)));
  EXPECT_EQ(Shapes().arrows[2].colour, preferences.negsurfacecolor);
  options.arrowFilter = {ArrowFilter::Atoms::OfElements, {6}};
  EXPECT_THAT(Shapes().arrows[0], hasLength(0.4));
}

TEST_F(SceneTest, AGuideArrowAlongABondStaysThickerThanTheBondInEveryStyle) {
  document.overlayBonds = {{record.atoms[1].GetPosition(0), record.atoms[2].GetPosition(0)}};
  for (const DrawStyle style :
       {DrawStyle::Lines, DrawStyle::BallStick, DrawStyle::ModBallStick, DrawStyle::Spacefill}) {
    for (const double factor : {1.0, 2.5}) {
      record.display.displayStyle = style;
      record.display.bondThickness = factor;
      const RecordScene shapes = Shapes();
      ASSERT_EQ(shapes.arrows.size(), 1u);
      EXPECT_GT(shapes.arrows[0].radius, shapes.rods.at(1).radius) << static_cast<int>(style) << " " << factor;
      EXPECT_LT(shapes.arrows[0].radius, 1.2 * shapes.rods.at(1).radius) << static_cast<int>(style) << " " << factor;
    }
  }
}

TEST_F(SceneTest, ATrackedAtomAppearsOnceForEachStepInThatStepsColour) {
  record.AddStep().energy1 = 1;
  record.atoms[0].SetPosition(1, {0, 2, 0});
  record.atoms[0].tracked = record.atoms[0].colourScaled = record.display.trackAtoms = true;
  EXPECT_THAT(Shapes().balls,
              ElementsAre(Field(&Ball::colour, Colour{0, 0, 1}), Field(&Ball::colour, Colour{1, 0, 0})));
  EXPECT_THAT(Build().colourBars, ElementsAre(ColourBar{&HueTable(), "0.000000", "1.000000"}));
}

TEST(Labels, FollowTheSwitches) {
  AtomRecord iron{26};
  iron.number = 12;
  iron.siteClass = "4a";
  AtomRecord hydrogen{1};
  hydrogen.number = 3;
  EXPECT_EQ(AtomLabelText({}, iron), "Fe(4a)12");
  EXPECT_EQ(AtomLabelText({.showCSymbols = false, .firstAtomOrder = true}, iron), "12Fe");
  EXPECT_EQ(AtomLabelText({.showSymbols = false, .showNumbers = false}, iron), "(4a)");
  EXPECT_EQ(AtomLabelText({}, hydrogen), "");
  hydrogen.label = "Ha";
  EXPECT_EQ(AtomLabelText({.hydrogenNumber = true}, hydrogen), "Ha3");
}

TEST_F(SceneTest, MarksValuesAndFreeTextsAreWritten) {
  record.atoms[1].SetPosition(0, record.atoms[0].GetPosition(0) + Vector3{2.345, 0, 0});
  record.atoms[2].SetPosition(0, record.atoms[1].GetPosition(0) + Vector3{0, 1, 0});
  record.distanceMarks = {{record.atoms[0].id, record.atoms[1].id, BondType::DistanceMark}};
  record.angleMarks = {{{record.atoms[0].id, record.atoms[1].id, record.atoms[2].id}}};
  record.atoms[3].SetCharge(0, -0.456);
  DisplayState& display = record.display;
  display.showDistance = display.showAngle = display.labelUnits = display.showCharge1 = record.values.hasCharge1 = true;
  EXPECT_THAT(Shapes().labels,
              ElementsAre(Field(&Label::text, "2.345A"), Field(&Label::text, "90.000'"), Field(&Label::text, "-0.46")));

  record.CurrentStep().temperature = 300;
  record.textLabels = {{"%s: %T K, %e", 0.5, 0.5}};
  // A step without an energy has none to show, rather than 0.
  EXPECT_THAT(Build().texts, ElementsAre(Field(&ScreenText::text, "1: 300.00 K, n.a.")));
  record.CurrentStep().energy1 = -1.5;
  EXPECT_THAT(Build().texts, ElementsAre(Field(&ScreenText::text, "1: 300.00 K, -1.500000")));
}

TEST_F(SceneTest, TheNearestThingDrawnIsPickedWhereItIsDrawn) {
  using enum PickTarget::Kind;
  const Vector3 carbon = record.atoms[1].GetPosition(0);
  EXPECT_EQ(PickOver(carbon), (Hit{0, {Atom, 1}}));
  EXPECT_EQ(PickOver(carbon.Lerp(record.atoms[2].GetPosition(0), 0.5)), (Hit{0, {Bond, 1}}));
  EXPECT_EQ(PickOver({0, 1.5, 0}), std::nullopt);

  record.AddAtom(kGhostElement, carbon + Vector3{0, 0, 1}).MutableExtras().radius = 5;
  record.display.showXAtom = true;
  EXPECT_EQ(PickOver(carbon), (Hit{0, {Atom, 1}}));

  record.quads.emplace_back().SetCorners({{{-0.9, -0.2, 1}, {-0.5, -0.2, 1}, {-0.5, 0.2, 1}, {-0.9, 0.2, 1}}}, {});
  EXPECT_EQ(PickOver({-0.87, 0.15, 1}), (Hit{0, {Quad, 0}}));
  EXPECT_EQ(PickOver(carbon), (Hit{0, {Quad, 0}}));

  for (AtomRecord& atom : record.atoms) atom.MutableExtras().animationPositions.Set(0, atom.GetPosition(0));
  record.atoms[0].MutableExtras().animationPositions.Set(0, {0, 1.5, 0});
  record.vibration.shown = true;
  EXPECT_EQ(PickOver({0, 1.5, 0}), (Hit{0, {Atom, 0}}));

  molData& second = document.AddRecord(ChainDocument().Current());
  second.view.positionShift = {0, -2, 0};
  second.view.crystalRotation = {0, 0, 30};
  EXPECT_EQ(PickOver(PlacementOf(second.view).Apply(second.atoms[3].GetPosition(0))), (Hit{1, {Atom, 3}}));
}

TEST_F(SceneTest, TheKeyListsTheChosenSpeciesAndEmptyViewsSaySo) {
  record.display.showKey = true;
  document.SetSpeciesShown(1, false);
  using Entry = AtomKey::Entry;
  EXPECT_THAT(Build().key.entries,
              ElementsAre(Field(&Entry::symbol, "O"), Field(&Entry::symbol, "N"), Field(&Entry::size, 1)));
  EXPECT_EQ(BuildScene(OspreyMolecule{}, preferences, options, kSize).texts.at(0).text, "No molecule data to draw!");
}

}  // namespace
}  // namespace osprey
