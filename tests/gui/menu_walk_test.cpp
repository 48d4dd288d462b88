// Chooses every enabled item of the real menu bar, so it covers each feature from the day that it registers.
#include "base/guard.h"
#include "gui/app_fixture.h"
#include "workspace/menu_table.h"

namespace osprey {
namespace {

using testing::Each;
using testing::Not;
using testing::StartsWith;

void CollectItems(wxMenu& menu, std::vector<wxMenuItem*>& items) {
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSubMenu()) {
      CollectItems(*item->GetSubMenu(), items);
    } else if (item->GetId() > 0) {
      items.push_back(item);
    }
  }
}

void CollectCommands(const std::vector<MenuItem>& table, std::vector<Command>& commands) {
  for (const MenuItem& row : table) {
    if (row.kind == MenuItem::Kind::Submenu) CollectCommands(row.items, commands);
    if (row.kind == MenuItem::Kind::Plain || row.kind == MenuItem::Kind::Check) commands.push_back(row.command);
  }
}

struct Walk {
  const char* name;
  const char* file;
  int leastChosen;
};

class MenuWalk : public AppTest, public testing::WithParamInterface<Walk> {
 protected:
  // Commands make, switch and close structures; each gets the one that the walk is about.
  void ReturnToStructure() {
    if (workspace().Current() == workspace().Get(0) && (workspace().Count() > 0) == (GetParam().file != nullptr))
      return;
    while (workspace().Count() > 0) workspace().CloseStructure(*workspace().Get(0));
    if (GetParam().file) Open(GetParam().file);
  }
};

TEST_P(MenuWalk, EveryEnabledCommandRuns) {
  std::vector<wxMenuItem*> items;
  for (std::size_t menu = 0; menu < frame->GetMenuBar()->GetMenuCount(); ++menu) {
    CollectItems(*frame->GetMenuBar()->GetMenu(menu), items);
  }
  int chosen = 0;
  for (wxMenuItem* item : items) {
    SCOPED_TRACE(FromWx(item->GetItemLabelText()));
    ReturnToStructure();
    const auto command = static_cast<Command>(item->GetId());
    ASSERT_EQ(item->IsEnabled(), frame->IsAvailable(command)) << "the menu is out of date";
    if (!item->IsEnabled() || command == Command::Quit) continue;
    ChooseItem(*item);
    ++chosen;
    EXPECT_THAT(std::exchange(user.messages, {}), Each(Not(StartsWith("Error: "))));
  }
  EXPECT_GE(chosen, GetParam().leastChosen);

  std::vector<Command> contextCommands;
  CollectCommands(GetParam().file ? ViewMenuTable() : EmptyViewMenuTable(), contextCommands);
  for (const Command command : contextCommands) {
    SCOPED_TRACE(static_cast<int>(command));
    ReturnToStructure();
    if (frame->IsAvailable(command)) Send(command);
    EXPECT_THAT(std::exchange(user.messages, {}), Each(Not(StartsWith("Error: "))));
  }
}

// The program's own windows, which belong to no structure, are only hidden by Escape and their close box.
TEST_F(AppTest, PreferenceWindowsHideOnEscapeAndTheCloseBox) {
  for (const auto& [command, title] :
       {std::pair{Command::Preferences, "Preferences"}, std::pair{Command::AtomPreferences, "Atom Preferences"}}) {
    SCOPED_TRACE(title);
    Send(command);
    const wxWeakRef<wxTopLevelWindow> window = &Window(title);
    PressEscape(*window);
    Pump();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->IsShown());
    Send(command);
    EXPECT_EQ(&Window(title), window.get()) << "a second window was made";
    window->Close();
    Pump();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->IsShown());
  }
}

// Escape and the close box only hide a tool window; closing its structure destroys it, even while it is shown, unless
// it is the program's. Its command shows it again, or a new one in its place, and no window is left behind.
TEST_P(MenuWalk, EveryToolWindowHidesAndGoesWithItsStructure) {
  if (!GetParam().file) return;
  int opened = 0;
  for (const Command command : frame->toolWindows().Registered()) {
    SCOPED_TRACE(static_cast<int>(command));
    OspreyMolecule& document = Open(GetParam().file);
    const std::size_t windowsBefore = wxTopLevelWindows.size();
    const ToolWindowSpec& spec = *frame->toolWindows().FindSpec(command);
    const auto label = [&](const std::string& text) { return FromWx(wxMenuItem::GetLabelText(ToWx(text))); };
    wxWeakRef<ToolWindow> window;
    // A window whose menu item says whether it is shown opens from the menu, so that the item follows.
    const auto open = [&] {
      if (spec.showLabel.empty()) {
        window = frame->toolWindows().Open(command, document);
      } else {
        Send(command);
        window = frame->toolWindows().Find(spec.slot == Command::None ? command : spec.slot, &document);
      }
      Pump();
      return window && window->IsShown();
    };
    const auto itemLabel = [&] { return FromWx(Item(command).GetItemLabelText()); };
    // A window may refuse to open, with a message, as the VASP phonon set-up does without an INCAR.
    bool shown = false;
    if (!frame->toolWindows().CanOpen(command, document) || !Guarded([&] { shown = open(); })) {
      user.messages.clear();
      workspace().CloseStructure(document);
      continue;
    }
    // The module dialog of a molecule without a Gaussian reader's controls leaves itself hidden: its builder is all.
    if (!shown && command == Command::QcModule && document.Current().source.formatCode != Format::Gaussian) {
      EXPECT_TRUE(IsWindowShown("Z-Matrix: "));
      workspace().CloseStructure(document);
      continue;
    }
    ++opened;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(DisplayArea(window).Contains(window->GetScreenRect())) << "the window does not fit on the screen";
    // with those that the window opens beside itself, as the QC module opens the Z-matrix builder
    const std::size_t windowsOpen = wxTopLevelWindows.size();
    if (!spec.showLabel.empty()) {
      EXPECT_EQ(itemLabel(), label(spec.hideLabel));
    }
    PressEscape(*window);
    Pump();
    ASSERT_TRUE(window) << "Escape destroyed the window";
    EXPECT_FALSE(window->IsShown()) << "Escape left the window shown";
    if (!spec.showLabel.empty()) {
      EXPECT_EQ(itemLabel(), label(spec.showLabel)) << "the item still offers to hide it";
    }

    ASSERT_TRUE(open());
    window->Close();
    Pump();
    ASSERT_TRUE(window) << "the close box destroyed the window";
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(wxTopLevelWindows.size(), windowsOpen);

    ASSERT_TRUE(open());
    workspace().CloseStructure(document);
    Pump();
    if (spec.onePerProgram) {
      // one window for the whole program stays for the next structure; it is taken away here to count the rest
      ASSERT_TRUE(window) << "the program's window went with the structure";
      window->Destroy();
      Pump();
    }
    EXPECT_FALSE(window) << "the window outlived its structure";
    EXPECT_EQ(wxTopLevelWindows.size(), windowsBefore) << "a window of the structure was left behind";
    EXPECT_THAT(std::exchange(user.messages, {}), Each(Not(StartsWith("Error: "))));
  }
  EXPECT_GE(opened, 15);
}

INSTANTIATE_TEST_SUITE_P(, MenuWalk,
                         testing::Values(Walk{"Nothing", nullptr, 40}, Walk{"Molecule", "examples/benzene.mol", 80},
                                         Walk{"Crystal", "examples/rutile.cif", 80},
                                         Walk{"Trajectory", "tests/fixtures/app/bending_water.xyz", 80}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace osprey
