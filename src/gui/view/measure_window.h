// The window that shows the numbers of the picked atoms and faces.
#pragma once

#include "gui/app/tool_window.h"
#include "workspace/measure_text.h"

namespace osprey {

class MeassureWin : public ToolWindow {
 public:
  explicit MeassureWin(const ToolContext& context);

 private:
  void AddPage(const std::string& title, const std::vector<std::string>& lines);
  void OnKey(wxKeyEvent& event);

  MeasureText text_;
};

}  // namespace osprey
