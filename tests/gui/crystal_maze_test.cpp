#include <wx/stattext.h>

#include <functional>

#include "gui/app_fixture.h"

namespace osprey {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

class CrystalMaze : public AppTest {
 protected:
  wxWindow& OpenMaze() {
    Open("examples/rock_salt.cif");
    Send(Command::ModuleDialog);
    Click(Window("rock_salt.cif"), "Crystal Maze");
    return Window("Crystal Maze");
  }
  static void SearchDown(wxWindow& maze) {
    Choose(maze, "End Crystal System", "Triclinic");
    Choose(maze, "End Space Group", "1 - P1");
    Click(maze, "Search");
  }
};

TEST_F(CrystalMaze, ShowMeMakesTheSaltInAGroupOfTheChainAndCancelMakesItWithoutAtoms) {
  wxWindow& maze = OpenMaze();
  EXPECT_EQ(Find<wxChoice>(maze, "Start Space Group").GetStringSelection(), "225 - Fm-3m");
  SearchDown(maze);
  const wxString chain = Find<wxChoice>(maze, "Chains").GetStringSelection();
  EXPECT_TRUE(chain.StartsWith("Fm-3m + P1 + ")) << chain;
  wxListBox& groups = Find<wxListBox>(maze, "SpaceGroups");
  ASSERT_GE(groups.GetCount(), 3U);
  EXPECT_EQ(groups.GetString(1), "P1 ");

  Choose(maze, "SpaceGroups", "P1 ");
  EXPECT_ANY_THROW(Click(maze, "Show Me!"));  // a double click enables it
  wxCommandEvent activate{wxEVT_LISTBOX_DCLICK, groups.GetId()};
  activate.SetEventObject(&groups);
  groups.ProcessWindowEvent(activate);
  Pump();
  Click(maze, "Show Me!");  // the accuracy is cancelled
  ASSERT_EQ(workspace().Count(), 2);
  const molData& empty = workspace().Get(1)->records.front();
  EXPECT_EQ(empty.cell->setting.number, 1);
  EXPECT_TRUE(empty.atoms.empty());

  // An accuracy that is no number is asked for again, not taken as 0, in the same dialog with its buttons once.
  int asked = 0;
  std::vector<int> okButtons;
  bool asksInTheBox = false;  // not only in a title bar, which may be missing
  user.completeDialog = [&asked, &okButtons, &asksInTheBox](wxDialog& dialog) {
    const std::function<int(const wxWindow&)> count = [&count](const wxWindow& window) {
      int n = window.GetId() == wxID_OK ? 1 : 0;
      for (const wxWindow* child : window.GetChildren()) n += count(*child);
      return n;
    };
    okButtons.push_back(count(dialog));
    for (const wxWindow* child : dialog.GetChildren()) {
      const auto* text = dynamic_cast<const wxStaticText*>(child);
      asksInTheBox |= text && text->IsShown() && text->GetLabel() == "Please enter accuracy!";
    }
    Type(dialog, "Accuracy", asked++ == 0 ? "O.O1" : "0,01");
    return true;
  };
  Click(maze, "Show Me!");
  EXPECT_EQ(asked, 2);
  EXPECT_THAT(okButtons, testing::ElementsAre(1, 1));
  EXPECT_TRUE(asksInTheBox);
  EXPECT_THAT(user.messages, testing::ElementsAre(testing::HasSubstr("\"O.O1\" is no number")));
  user.messages.clear();
  ASSERT_EQ(workspace().Count(), 3);
  EXPECT_EQ(&record(), &workspace().Get(0)->Current());  // the view stays
  const molData& made = workspace().Get(2)->records.front();
  EXPECT_EQ(made.cell->setting.number, 1);
  EXPECT_DOUBLE_EQ(made.cell->Constants().a, 5.64);
  EXPECT_EQ(made.CurrentStep().baseAtoms.size(), 8U);
  EXPECT_THAT(made.source.infoText, EndsWith("Spcgrp P1\n"));
  EXPECT_EQ(workspace().MenuLabel(2), "Struct-P1 ");
  EXPECT_THAT(user.messages, testing::IsEmpty());

  Click(maze, "Search");  // equal lines stay, the first chosen
  EXPECT_EQ(Find<wxChoice>(maze, "Chains").GetCount(), 2U);
  Choose(maze, "Start Space Group", "221 - Pm-3m");
  EXPECT_FALSE(Find<wxChoice>(maze, "Chains").IsEnabled());
  Choose(maze, "End Crystal System", "Cubic");
  Choose(maze, "End Space Group", "221 - Pm-3m");
  Click(maze, "Search");
  EXPECT_THAT(user.messages.back(), HasSubstr("should be different"));
}

// In the cubic cell I4/mmm's body centring would put Na on Cl: refused, and nothing is added. P4/mmm, which keeps
// the cell, gives the salt whole.
TEST_F(CrystalMaze, AGroupThatNeedsAnotherCellIsRefusedAndOneThatKeepsItIsShown) {
  wxWindow& maze = OpenMaze();
  user.completeDialog = [](wxDialog&) { return true; };
  const auto show = [&](const std::string& system, const std::string& group, const std::string& row) {
    Choose(maze, "End Crystal System", system);
    Choose(maze, "End Space Group", group);
    Click(maze, "Search");
    wxListBox& rows = Find<wxListBox>(maze, "SpaceGroups");
    const int place = rows.FindString(row);
    ASSERT_NE(place, wxNOT_FOUND) << Find<wxChoice>(maze, "Chains").GetStringSelection();
    Choose(maze, "SpaceGroups", row);
    wxCommandEvent activate{wxEVT_LISTBOX_DCLICK, rows.GetId()};
    activate.SetEventObject(&rows);
    rows.ProcessWindowEvent(activate);
    Pump();
    Click(maze, "Show Me!");
  };
  show("Tetragonal", "139 - I4/mmm", "I4/mmm ");
  EXPECT_EQ(workspace().Count(), 1);
  ASSERT_EQ(user.messages.size(), 1U);
  EXPECT_THAT(user.messages[0], HasSubstr("does not have the symmetry of I4/mmm"));

  show("Tetragonal", "123 - P4/mmm", "P4/mmm ");
  ASSERT_EQ(workspace().Count(), 2);
  const molData& made = workspace().Get(1)->records.front();
  EXPECT_EQ(made.cell->setting.number, 123);
  EXPECT_EQ(made.atoms.size(), 27);
  EXPECT_EQ(user.messages.size(), 1U);
}

TEST_F(CrystalMaze, WithoutTheRelationFileTheDialogSaysSoAndOnlyCloses) {
  std::filesystem::remove(home.path() / ".wxosprey/prefs/cryst_rel_pref");
  wxWindow& maze = OpenMaze();
  ASSERT_EQ(user.messages.size(), 1U);
  EXPECT_THAT(user.messages[0], EndsWith("cryst_rel_pref not found. Exiting!\n"));
  EXPECT_ANY_THROW(Click(maze, "Search"));
  Click(maze, "Close");
  EXPECT_FALSE(IsWindowShown("Crystal Maze"));
  Send(Command::Close);
  Pump();
  EXPECT_EQ(workspace().Count(), 0);
}

}  // namespace
}  // namespace osprey
