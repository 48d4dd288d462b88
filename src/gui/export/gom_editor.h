// The outline of an editor for generic output modules. It edits nothing: modules are written with a text editor.
#pragma once

#include "gui/app/tool_window.h"

namespace osprey {

class gomExport : public ToolWindow {
 public:
  explicit gomExport(const ToolContext& context);

 private:
  // For the selected line, or else for a new one.
  void OpenLineWindow(int index);

  std::vector<std::string> lines_;
  int selected_ = -1;
  wxWeakRef<FormWindow> lineWindow_;
};

}  // namespace osprey
