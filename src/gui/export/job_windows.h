// The windows of the Modules menu that prepare a whole calculation.
#pragma once

#include "gui/export/export_window.h"

namespace osprey {

class ToolWindows;

void RegisterVaspWindows(ToolWindows& windows);
void RegisterInputWindows(ToolWindows& windows);

// A choice among texts, each of which stands for itself.
inline Control<wxChoice> KeywordChoice(Form form, const std::string& label, std::string& value,
                                       const std::vector<std::string>& keywords) {
  return form.Choice(label, Among(value, keywords), keywords);
}

}  // namespace osprey
