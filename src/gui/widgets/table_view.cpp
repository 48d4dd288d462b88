#include "gui/widgets/table_view.h"

#include <wx/renderer.h>

#include <utility>

#include "gui/widgets/convert.h"

namespace osprey {

TableView::TableView(wxWindow* parent, TableSource source)
    : wxListView{parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_THEME | (source.multipleSelection ? 0 : wxLC_SINGLE_SEL)},
      source_{std::move(source)} {
  constexpr int kCellMargin = 12;
  constexpr int kScrollbarWidth = 20;
  int totalWidth = kScrollbarWidth;
  for (const TableSource::Column& column : source_.columns) {
    const int width = column.width * GetTextExtent("0").x + kCellMargin;
    AppendColumn(ToWx(column.heading), wxLIST_FORMAT_LEFT, width);
    totalWidth += width;
  }
  // As the list lays out its rows: a header button, then lines of the text's height and a little more, so that the
  // rows asked for show whole.
  constexpr int kExtraLineHeight = 6;
  constexpr int kBorders = 4;
  const int line = GetTextExtent("H").y + kExtraLineHeight;
  const int header = wxRendererNative::Get().GetHeaderButtonHeight(this);
  SetInitialSize({totalWidth, header + source_.visibleRows * line + kBorders});
}

void TableView::Reload() {
  if (const int count = source_.rowCount(); count != GetItemCount()) SetItemCount(count);
  Refresh();
}

std::vector<int> TableView::SelectedRows() const {
  std::vector<int> rows;
  for (long row = GetFirstSelected(); row >= 0; row = GetNextSelected(row)) rows.push_back(static_cast<int>(row));
  return rows;
}

std::optional<int> TableView::SelectedRow() const {
  const long row = GetFirstSelected();
  return row >= 0 ? std::optional{static_cast<int>(row)} : std::nullopt;
}

wxString TableView::OnGetItemText(long row, long column) const {
  // A repaint can come between a change of the data and the next Reload.
  if (row >= source_.rowCount()) return {};
  return ToWx(source_.cell(static_cast<int>(row), static_cast<int>(column)));
}

}  // namespace osprey
