#include "gui/app_fixture.h"

namespace osprey {
namespace {

using testing::ElementsAre;

class FormTest : public AppTest {
 protected:
  FormWindow& window = *new FormWindow{frame, "Form"};
  Form& form = window.form;
};

TEST_F(FormTest, StoresOnlyTheEditedValueAndLeavesHalfTypedTextAlone) {
  double exact = 1.23456789, edited = 0, doubled = 0;
  form.Number("Exact", exact, "%.2f");
  form.Number("Edited", edited, "%.2f").OnChange([&] { doubled = 2 * edited; });
  form.Number("Doubled", doubled, "%.2f").EnabledIf([&] { return edited > 0; });
  window.Present();
  EXPECT_FALSE(Find<wxTextCtrl>(window, "Doubled").IsEnabled());

  Type(window, "Edited", "1/4");
  form.Load();
  EXPECT_EQ(exact, 1.23456789);
  EXPECT_EQ(edited, 0.25);
  EXPECT_EQ(Find<wxTextCtrl>(window, "Edited").GetValue(), "1/4");
  EXPECT_EQ(Find<wxTextCtrl>(window, "Doubled").GetValue(), "0.50");
  EXPECT_TRUE(Find<wxTextCtrl>(window, "Doubled").IsEnabled());
}

TEST_F(FormTest, ListsFollowTheirEntriesAndARefusedEditIsTakenBack) {
  std::vector<std::string> names{"a"};
  int chosen = 1;
  std::vector<int> several{0, 1};
  form.Choice("Name", chosen, [&] { return names; });
  const auto list = form.MultiList(several, [&] { return names; });
  form.Button("Add", [&] { names.push_back("b"); });
  form.Check("Refused", {[] { return false; }, [](bool) { throw std::runtime_error{"no"}; }});
  window.Present();
  EXPECT_EQ(Find<wxChoice>(window, "Name").GetSelection(), wxNOT_FOUND);

  Click(window, "Add");
  EXPECT_EQ(Find<wxChoice>(window, "Name").GetStringSelection(), "b");
  EXPECT_TRUE(list->IsSelected(0) && list->IsSelected(1));
  Tick(window, "Refused");
  EXPECT_THAT(user.messages, ElementsAre("Error: no"));
  EXPECT_FALSE(Find<wxCheckBox>(window, "Refused").GetValue());
}

TEST_F(FormTest, TextThatIsNoNumberIsRefusedWhereItWasTypedAndNeverStored) {
  double accuracy = 0.05;
  int cycles = 3;
  bool ticked = false;
  int searches = 0, changes = 0;
  form.Number("Accuracy:", accuracy).OnChange([&] { ++changes; });
  form.Integer("Cycles", cycles);
  form.Check("Ticked", ticked);
  form.Button("Search", [&] { ++searches; });
  window.Present();

  Type(window, "Accuracy:", "2*0.05");
  EXPECT_EQ(accuracy, 0.05);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(Find<wxTextCtrl>(window, "Accuracy:").GetValue(), "2*0.05");
  EXPECT_THAT(FromWx(Find<wxTextCtrl>(window, "Accuracy:").GetToolTipText()), testing::HasSubstr("2*0.05"));
  Click(window, "Search");
  Tick(window, "Ticked");
  EXPECT_EQ(searches, 0);
  EXPECT_FALSE(ticked);
  EXPECT_FALSE(Find<wxCheckBox>(window, "Ticked").GetValue());  // shows what is stored, not the refused click
  EXPECT_THAT(user.messages, ElementsAre("Accuracy: \"2*0.05\" is not a number.",
                                         "Accuracy: \"2*0.05\" is not a number."));

  Type(window, "Cycles", "5x");  // a second refused field waits as well
  EXPECT_EQ(cycles, 3);
  Type(window, "Accuracy:", "0.5abc");
  EXPECT_EQ(accuracy, 0.05);
  Type(window, "Accuracy:", "1/10");
  Type(window, "Cycles", "5");
  Click(window, "Search");
  EXPECT_EQ(accuracy, 0.1);
  EXPECT_EQ(cycles, 5);
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(Find<wxTextCtrl>(window, "Accuracy:").GetToolTipText(), "");
}

// Closing uses no field, so a field that does not read must not hold the window open; other buttons still wait.
TEST_F(FormTest, CloseActsWhileAFieldIsRefused) {
  int steps = 10, closes = 0, builds = 0;
  form.Integer("Steps", steps);
  Form buttons = form.Buttons();
  buttons.Button("Build", [&] { ++builds; });
  buttons.Button("Close", [&] { ++closes; });
  window.Present();

  Type(window, "Steps", "2*0.05");
  Click(window, "Build");
  Click(window, "Close");
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(steps, 10);
  EXPECT_THAT(user.messages, ElementsAre("Steps: \"2*0.05\" is not a whole number."));
}

// A shown text that starts empty and grows later must not keep the width of its first, empty text.
TEST_F(FormTest, AnOutputWidensWithItsText) {
  std::string text;
  Form row = form.Row();
  row.Output("Origin", [&] { return text; });
  row.Button("Beside", [] {});
  window.Present();
  text = "1, a longer text than before";
  form.Load();
  Pump();
  const wxStaticText& output = Find<wxStaticText>(window, "Origin");
  EXPECT_GE(output.GetSize().x, output.GetBestSize().x);
  EXPECT_GT(output.GetSize().x, 0);
}

// Grown at the right edge of the display, the window moves left as far as it grew instead of reaching past the edge.
TEST_F(FormTest, AWindowThatGrowsWithItsOutputStaysOnTheDisplay) {
  std::string text = "short";
  form.Output("Origin", [&] { return text; });
  window.Present();
  const wxRect display = wxGetClientDisplayRect();
  window.Move(display.GetRight() + 1 - window.GetSize().x, display.y);
  Pump();
  text = std::string(60, '0');
  form.Load();
  Pump();
  EXPECT_GE(Find<wxStaticText>(window, "Origin").GetSize().x, window.GetTextExtent(ToWx(text)).x);
  EXPECT_LE(window.GetScreenRect().GetRight(), display.GetRight());
}

// A dialog of an owner at the display's bottom is placed with room for the title bar of its frame.
TEST_F(FormTest, ADialogLeavesRoomForItsTitleBar) {
  const wxRect display = wxGetClientDisplayRect();
  frame->Move(display.x, display.GetBottom() + 1 - frame->GetSize().y);
  Pump();
  FormDialog dialog{frame, "Tall"};
  dialog.form.OutputArea([] { return std::string{"lines"}; }, 40, 30);
  std::optional<wxRect> placed;
  user.completeDialog = [&](wxDialog& shown) {
    placed = shown.GetScreenRect();
    return false;
  };
  dialog.Run();
  ASSERT_TRUE(placed);
  constexpr int kTitleBar = 30;
  EXPECT_GE(placed->y, display.y);
  EXPECT_LE(placed->GetBottom() + kTitleBar, display.GetBottom());
}

// A window whose form holds nothing, as the module dialog of a plain molecule, asks the toolkit for no zero height,
// which GTK refuses with an assertion under a window manager.
TEST_F(FormTest, AnEmptyFormAsksForSomeHeight) {
  window.Present();
  EXPECT_GT(window.GetClientSize().y, 0);
}

TEST_F(FormTest, AHandlerMayDestroyItsOwnPage) {
  int value = 0;
  form.Page("Stays").Slider("Value", value, 0, 0);
  Form page = form.Page("Goes");
  page.Integer("Copy", value);
  page.Button("Remove", [&] { form.notebook()->DeletePage(1); });
  window.Present();
  Click(window, "Remove");
  value = 3;
  form.Load();
  EXPECT_EQ(form.notebook()->GetPageCount(), 1);
}

}  // namespace
}  // namespace osprey
