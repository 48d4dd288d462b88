#include <wx/dcclient.h>

#include "gui/app_fixture.h"
#include "gui/view/gl_canvas.h"
#include "gui/view/object_menus.h"
#include "scene/scene_builder.h"
#include "workspace/pick_actions.h"
#include "workspace/picks.h"

namespace osprey {
namespace {

using testing::HasSubstr;

class ViewTest : public AppTest {
 protected:
  osGLCanvas& Canvas() const { return Find<osGLCanvas>(*frame, "GLCanvas"); }

  void Mouse(wxEventType type, const Vector3& over) const {
    const wxSize size = Canvas().GetClientSize();
    const Pixel pixel = CameraOf(*workspace().Current(), {size.x, size.y}).Project(over);
    wxMouseEvent event{type};
    event.SetPosition({static_cast<int>(pixel.x), static_cast<int>(pixel.y)});
    Canvas().GetEventHandler()->ProcessEvent(event);
    Pump();
  }

  void ClickOn(const Vector3& position) const {
    Mouse(wxEVT_LEFT_DOWN, position);
    Mouse(wxEVT_LEFT_UP, position);
  }

  void AnswerDialog(const std::string& field, const std::string& text) {
    user.completeDialog = [=](wxDialog& dialog) { return Type(dialog, field, text), true; };
  }

  Vector3 At(int atom) const { return record().atoms[atom].GetPosition(0); }
};

TEST_F(ViewTest, TwoClicksGiveADistanceInTheWindowAndAMarkInTheView) {
  Open("examples/benzene.mol");
  Send(Command::MeasureWindow);
  ClickOn(At(0));
  ClickOn(At(3));
  const wxStaticText& atoms = Find<wxStaticText>(Window("Measures: "), "Atoms");
  EXPECT_THAT(FromWx(atoms.GetLabelText()), HasSubstr("d(AB):    2.78"));
  // Its lines are in a fixed-width font, which the window must have room for: no column is cut at the right.
  wxClientDC dc{const_cast<wxStaticText*>(&atoms)};
  dc.SetFont(atoms.GetFont());
  const int needed = dc.GetMultiLineTextExtent(atoms.GetLabelText()).x;
  EXPECT_GE(atoms.GetSize().x, needed);
  EXPECT_LE(Window("Measures: ").ScreenToClient(atoms.GetScreenRect().GetTopRight()).x,
            Window("Measures: ").GetClientSize().x);

  Send(Command::HandleDistance);
  EXPECT_TRUE(Item(Command::HandleDistance).IsChecked());
  ClickOn(At(1));
  ClickOn(At(4));
  ASSERT_EQ(record().distanceMarks.size(), 1u);
  EXPECT_TRUE(record().distanceMarks[0].Joins(record().atoms[1].id, record().atoms[4].id));
  Send(Command::Undo);
  EXPECT_TRUE(record().distanceMarks.empty());
  Send(Command::StopAction);
  EXPECT_FALSE(Item(Command::HandleDistance).IsChecked());
}

TEST_F(ViewTest, DialogsSetLabelsPropertiesAndTheKey) {
  OspreyMolecule& document = Open("examples/benzene.mol");
  const Vector3 before = At(0);
  AnswerDialog("z", "0.25");
  Mouse(wxEVT_LEFT_DCLICK, At(0));
  EXPECT_THAT(At(0), IsNear({before.x, before.y, 0.25}));

  // A double click, as the toolkit sends it, leaves the picks as they were, whether or not the atom was picked.
  for (const bool picked : {false, true}) {
    user.completeDialog = nullptr;
    ClickOn(At(5));
    Mouse(wxEVT_LEFT_DOWN, At(5));
    Mouse(wxEVT_LEFT_DCLICK, At(5));
    Mouse(wxEVT_LEFT_UP, At(5));
    EXPECT_EQ(PickedAtoms(document).size(), picked ? 1u : 0u);
    if (!picked) ClickOn(At(5));
  }

  AnswerDialog("Radius factor:", "-1");
  Mouse(wxEVT_LEFT_DCLICK, At(1));
  EXPECT_THAT(user.messages, testing::ElementsAre(HasSubstr("radius factor")));
  EXPECT_EQ(document.UndoCount(), 1);

  AnswerDialog("Label:", "ipso");
  Send(Command::SetAtomLabel);
  ClickOn(At(2));
  EXPECT_EQ(record().atoms[2].label, "ipso");

  AnswerDialog("Text:", "step %s");
  Send(Command::HandleText);
  ClickOn(CameraOf(document, {}).centre);
  ASSERT_EQ(record().textLabels.size(), 1u);
  EXPECT_NEAR(record().textLabels[0].y, 0.5, 0.01);

  // A species unticked when the structure had more of them must not hide one that takes its place later.
  document.SetSpeciesShown(2, false);
  user.completeDialog = [](wxDialog& dialog) { return Tick(dialog, "H", false), true; };
  Send(Command::HandleAtomKey);
  EXPECT_TRUE(document.IsSpeciesShown(0));
  EXPECT_FALSE(document.IsSpeciesShown(1));
  EXPECT_TRUE(document.IsSpeciesShown(2));
}

TEST_F(ViewTest, EveryCommandOnAnObjectChangesItAndIsUndone) {
  OspreyMolecule& document = Open("examples/benzene.mol");
  const auto id = [&](int atom) { return record().atoms[atom].id; };
  TogglePickedTriangle(record(), {id(0), id(2), id(4)}, {});
  TogglePickedPlane(record(), {id(0), id(1), id(3), id(4)}, {});
  record().planeFaces = record().triangles;
  record().atoms[0].MutableExtras().colour = record().CurrentStep().bonds[0].colour = Colour{0, 0, 1};
  record().CurrentStep().bonds[0].style = {BondStyle::Dashed, BondStyle::Line};
  user.completeDialog = [](wxDialog& dialog) {
    if (dialog.GetTitle() == "Atom Properties") return Choose(dialog, "Style:", "Spacefill"), true;
    return Slide(dialog, dialog.GetTitle() == "Modify Bond" ? "Thickness (%)" : "Opacity value (%)", 40), true;
  };

  const auto edits = [&] {
    return std::tuple{record().atoms, record().steps, record().triangles, record().quads, record().planeFaces};
  };
  const auto before = edits();
  using enum PickTarget::Kind;
  for (const PickTarget::Kind kind : {Atom, Bond, Triangle, Quad, PlaneFace}) {
    for (const ObjectCommand& command : ObjectCommands({workspace(), document, {0, {kind, 0}}, frame})) {
      SCOPED_TRACE(command.label);
      user.colours = {{1, 1, 0}};
      command.run();
      EXPECT_FALSE(edits() == before);
      ASSERT_EQ(document.UndoCount(), 1);
      document.UndoLastAction();
      EXPECT_TRUE(edits() == before);
    }
  }
}

TEST_F(ViewTest, RereadingKeepsTheViewAndOnFailureTheStructure) {
  Open("examples/water.xyz");
  Open(home.Write("growing.xyz", "1\n\nC 0 0 0\n"));
  record().view.zoom = 0.7;
  home.Write("growing.xyz", "2\n\nC 0 0 0\nO 0 0 1.1\n");
  frame->Send(Command::RereadFile);
  EXPECT_EQ(record().atoms.size(), 2);
  EXPECT_EQ(record().view.zoom, 0.7);

  home.Write("growing.xyz", "nothing of use\n");
  frame->Send(Command::RereadFile);
  EXPECT_EQ(record().atoms.size(), 2);
  EXPECT_EQ(user.messages.size(), 1u);

  frame->Send(Command::NextFile);
  EXPECT_EQ(record().atoms.size(), 3);
}

}  // namespace
}  // namespace osprey
