#include "gui/app/menus.h"

#include <algorithm>

#include "base/text.h"
#include "gui/widgets/convert.h"

namespace osprey {
namespace {

void Show(wxMenuItem& item, const MenuItemState& state, const wxString& label) {
  if (item.GetItemLabel() != label) item.SetItemLabel(label);
  if (item.IsEnabled() != state.enabled) item.Enable(state.enabled);
  if (item.IsCheckable() && item.IsChecked() != state.checked) item.Check(state.checked);
}

}  // namespace

void MenuItems::Fill(wxMenu& menu, const std::vector<MenuItem>& table) {
  for (const MenuItem& row : table) {
    wxMenuItem* item = nullptr;
    if (row.kind == MenuItem::Kind::Separator) {
      menu.AppendSeparator();
      continue;
    }
    if (row.kind == MenuItem::Kind::Submenu) {
      auto* submenu = new wxMenu;
      Fill(*submenu, row.items);
      item = menu.AppendSubMenu(submenu, ToWx(row.label));
    } else {
      item = menu.Append(static_cast<int>(row.command), ToWx(row.label), ToWx(row.help),
                         row.kind == MenuItem::Kind::Check ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    items_.push_back({item, row.command, row.kind, row.label});
  }
}

void MenuItems::Update(const std::function<MenuItemState(Command, MenuItem::Kind)>& stateOf) const {
  for (const Item& each : items_) {
    const MenuItemState state = stateOf(each.command, each.kind);
    Show(*each.item, state, ToWx(state.label.value_or(each.label)));
  }
}

wxMenuItem* MenuItems::Find(Command command) const {
  const auto found = std::ranges::find(items_, command, &Item::command);
  return found == items_.end() ? nullptr : found->item;
}

void MenuEntries::Update(const std::vector<MenuItemState>& states) {
  for (; items_.size() > states.size(); items_.pop_back()) menu_->Destroy(items_.back());
  for (std::size_t index = 0; index < states.size(); ++index) {
    // A tab would begin an accelerator, and the toolkit refuses an empty label.
    const std::string text = ReplaceAll(states[index].label.value(), "\t", " ");
    const wxString label = ToWxLabel(text.empty() ? " " : text);
    if (index == items_.size()) items_.push_back(menu_->Append(wxID_ANY, label, wxString{}, kind_));
    Show(*items_[index], states[index], label);
  }
}

std::optional<int> MenuEntries::IndexOfId(int id) const {
  const auto found = std::ranges::find(items_, id, &wxMenuItem::GetId);
  return found == items_.end() ? std::nullopt : std::optional{static_cast<int>(found - items_.begin())};
}

bool MenuEntries::RemoveAt(int menuPosition) {
  const int first = FirstPosition();
  if (menuPosition < first || menuPosition >= static_cast<int>(menu_->GetMenuItemCount())) return false;
  menu_->Destroy(items_[menuPosition - first]);
  items_.erase(items_.begin() + (menuPosition - first));
  return true;
}

}  // namespace osprey
