#include "gui/app/menus.h"

#include <gtk/gtk.h>
#include <wx/stockitem.h>

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "gui/widgets/convert.h"

namespace osprey {
namespace {

// The toolkit gives an item of a stock id the stock accelerator when its label names none: Copy would show Ctrl+C,
// which is New Crystal's. The table's accelerators are all there are.
void DropStockAccelerator(wxMenuItem& item) {
  GtkWidget* widget = item.GetMenuItem();
  if (!widget) return;
  struct Bound {
    GtkAccelGroup* group;
    guint key;
    GdkModifierType modifiers;
  };
  std::vector<Bound> bound;
  GList* closures = gtk_widget_list_accel_closures(widget);
  for (GList* each = closures; each; each = each->next) {
    auto* closure = static_cast<GClosure*>(each->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    const auto same = [](GtkAccelKey*, GClosure* candidate, gpointer wanted) -> gboolean {
      return candidate == wanted;
    };
    if (const GtkAccelKey* key = group ? gtk_accel_group_find(group, same, closure) : nullptr)
      bound.push_back({group, key->accel_key, key->accel_mods});
  }
  g_list_free(closures);
  for (const Bound& each : bound) gtk_widget_remove_accelerator(widget, each.group, each.key, each.modifiers);
}

void KeepOnlyNamedAccelerator(wxMenuItem& item) {
  if (wxIsStockID(item.GetId()) && !item.GetItemLabel().Contains('\t')) DropStockAccelerator(item);
}

void Show(wxMenuItem& item, const MenuItemState& state, const wxString& label) {
  if (item.GetItemLabel() != label) {
    item.SetItemLabel(label);
    KeepOnlyNamedAccelerator(item);
  }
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
      KeepOnlyNamedAccelerator(*item);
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
