// The window of every export format: the format's options beside the text that they give, which can be edited.
#pragma once

#include <string>

#include "export/export_panel.h"
#include "gui/app/tool_window.h"
#include "workspace/export_table.h"

namespace osprey {

class ospreyExport : public ToolWindow {
 public:
  ospreyExport(const ToolContext& context, ExportPanel panel, std::string defaultName, FirstText firstText);

  void OnOpen() override;

 private:
  void WriteExport();
  void Save();

  ExportPanel panel_;
  std::string defaultName_;
  bool writeOnOpening_;
  std::string text_;
};

inline ExportSource SourceOf(const ToolContext& context) {
  return {context.document(), context.preferences(), context.OtherDocuments()};
}

std::optional<Path> AskExportFile(wxWindow* parent, const std::string& defaultName);
// Asks for a file and writes the text into it. Nothing when the user cancels.
std::optional<Path> SaveExportFile(wxWindow* parent, const std::string& defaultName, const std::string& text);

}  // namespace osprey
