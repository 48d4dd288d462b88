// A read-only table that asks for its cells as they come into sight, so its length costs nothing.
#pragma once

#include <wx/listctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace osprey {

struct TableSource {
  struct Column {
    std::string heading;
    int width = 8;  // in characters
  };
  std::vector<Column> columns;
  std::function<int()> rowCount;
  std::function<std::string(int row, int column)> cell;
  int visibleRows = 10;
  bool multipleSelection = false;
};

class TableView : public wxListView {
 public:
  TableView(wxWindow* parent, TableSource source);

  void Reload();
  std::vector<int> SelectedRows() const;
  std::optional<int> SelectedRow() const;  // the first one

 private:
  wxString OnGetItemText(long row, long column) const override;

  TableSource source_;
};

}  // namespace osprey
