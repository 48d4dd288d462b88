// Chooses every enabled item of the real menu bar, so it covers each feature from the day that it registers.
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

INSTANTIATE_TEST_SUITE_P(, MenuWalk,
                         testing::Values(Walk{"Nothing", nullptr, 40}, Walk{"Molecule", "examples/benzene.mol", 80},
                                         Walk{"Crystal", "examples/rutile.cif", 80},
                                         Walk{"Trajectory", "tests/fixtures/app/bending_water.xyz", 80}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace osprey
