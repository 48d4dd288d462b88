#include "workspace/view_gestures.h"

#include "geometry/measure.h"
#include "scene/scene_builder.h"
#include "support/documents.h"
#include "support/test_support.h"

namespace osprey {
namespace {

using namespace std::chrono_literals;

class GesturesTest : public testing::Test {
 protected:
  static constexpr ViewSize kSize{800, 600};

  OspreyMolecule& Open() { return workspace.Add(std::make_unique<OspreyMolecule>(ChainDocument()), "chain"); }
  bool Drag(MouseState mouse, const Pixel& to, std::chrono::milliseconds rest = 0ms) {
    mouse.size = kSize;
    gestures.Press(mouse);
    const Pixel from = mouse.place;
    for (const double share : {0.5, 1.0}) {
      mouse.place = {std::lerp(from.x, to.x, share), std::lerp(from.y, to.y, share)};
      gestures.Move(mouse);
    }
    mouse.time += rest;
    return gestures.Release(mouse);
  }

  PreferenceSet preferences;
  Workspace workspace{preferences};
  OspreyMolecule& document = Open();
  ViewState& view = document.Current().view;
  ViewGestures gestures{workspace, ViewId::Main};
};

TEST_F(GesturesTest, KeysAndButtonsChooseWhatADragDoes) {
  EXPECT_TRUE(Drag({{100, 100}}, {102, 101}));
  EXPECT_FALSE(Drag({.place = {100, 100}, .shift = true}, {9000, 300}));
  EXPECT_EQ(view.panX, 2.2);
  EXPECT_NEAR(view.panY, -0.2, 1e-12);
  Drag({.place = {100, 100}, .control = true}, {100, 80});
  Drag({.place = {100, 100}, .button = MouseState::Button::Middle}, {100, 80});
  preferences.mouse_button = 2;
  Drag({.place = {100, 100}, .button = MouseState::Button::Middle}, {100, 80});
  gestures.Wheel(1);
  EXPECT_NEAR(view.zoom, 1.331, 1e-9);
  EXPECT_EQ(view.rotation, Quaternion{});
}

TEST_F(GesturesTest, OnlyAReleaseInMotionSpinsAndLinkedViewsFollow) {
  workspace.OpenSecondView();
  const ViewState& other = Open().Current().view;
  workspace.modes.spinMomentum = workspace.modes.linkMovement = true;
  Drag({{400, 300}}, {440, 300}, 500ms);
  EXPECT_FALSE(gestures.Spin());
  Drag({{400, 300}}, {440, 300});
  const Quaternion released = view.rotation;
  EXPECT_TRUE(gestures.Spin());
  EXPECT_NE(view.rotation, released);
  EXPECT_EQ(other.rotation, view.rotation);
  gestures.Press({});
  EXPECT_FALSE(gestures.Spin());
}

TEST_F(GesturesTest, ADraggedAtomOrRecordStaysUnderThePointer) {
  view.rotation = {0.1, 0.2, 0, 0.9};
  const molData& record = document.Current();
  const auto pixelOf = [&](int atom) {
    return CameraOf(document, kSize).Project(PlacementOf(view).Apply(ShownPosition(record, record.atoms[atom])));
  };
  document.moveMode = true;
  Drag({pixelOf(3)}, {500, 100});
  EXPECT_NEAR(std::hypot(pixelOf(3).x - 500, pixelOf(3).y - 100), 0, 1e-6);
  EXPECT_EQ(record.atoms[2].Extras().displacement, Vector3{});
  ASSERT_EQ(document.UndoCount(), 1);
  // The end of the drag names the atom once, for the Z-matrix builder.
  EXPECT_EQ(gestures.TakeMovedAtom(), (AtomRef{document.currentRecord, record.atoms[3].id}));
  EXPECT_EQ(gestures.TakeMovedAtom(), std::nullopt);
  document.UndoLastAction();

  document.coordSystemMoving = true;
  Drag({pixelOf(3)}, {500, 100});
  EXPECT_NEAR(std::hypot(pixelOf(3).x - 500, pixelOf(3).y - 100), 0, 1e-6);
  EXPECT_EQ(record.atoms[3].Extras().displacement, Vector3{});
}

}  // namespace
}  // namespace osprey
