// The panel behind a tab of a notebook.
#pragma once

#include <wx/panel.h>
#include <wx/sizer.h>

namespace osprey {

// GTK tells a page its size only when it is first shown, and complains of controls squeezed into the size before.
class NotebookPage : public wxPanel {
 public:
  using wxPanel::wxPanel;

  bool Layout() override {
    if (wxSizer* sizer = GetSizer()) {
      wxSize size = GetClientSize();
      size.IncTo(sizer->GetMinSize());
      sizer->SetDimension({0, 0}, size);
    }
    return true;
  }
};

}  // namespace osprey
