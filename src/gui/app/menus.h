// The menu tables as the toolkit's menus, and the two lists of entries that grow while the program runs.
#pragma once

#include <wx/menu.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "workspace/menu_table.h"

namespace osprey {

struct MenuItemState {
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> label;
};

// The items made from one table. The toolkit's menus own them.
class MenuItems {
 public:
  void Fill(wxMenu& menu, const std::vector<MenuItem>& table);
  void Update(const std::function<MenuItemState(Command, MenuItem::Kind)>& stateOf) const;
  wxMenuItem* Find(Command command) const;

 private:
  struct Item {
    wxMenuItem* item;
    Command command;
    MenuItem::Kind kind;
    std::string label;
  };
  std::vector<Item> items_;
};

// Entries at the end of a menu. The toolkit gives out their ids, so they collide with nothing and have no limit.
class MenuEntries {
 public:
  MenuEntries() = default;
  MenuEntries(wxMenu& menu, wxItemKind kind) : menu_{&menu}, kind_{kind} {}

  // Every state has a label, which is shown as it stands.
  void Update(const std::vector<MenuItemState>& states);
  std::optional<int> IndexOfId(int id) const;
  // Takes away the entry at this position of the whole menu, counted from its first item; false, and nothing taken,
  // when no entry stands there.
  bool RemoveAt(int menuPosition);
  // The position of the first entry in the whole menu.
  int FirstPosition() const { return static_cast<int>(menu_->GetMenuItemCount() - items_.size()); }

 private:
  wxMenu* menu_ = nullptr;
  wxItemKind kind_ = wxITEM_NORMAL;
  std::vector<wxMenuItem*> items_;
};

}  // namespace osprey
