// The analysis windows of the trajectory module: each edits the options of one analysis and adds its result to the
// structure's plots, or saves it as columns of text.
#pragma once

#include "gui/app/tool_window.h"

namespace osprey {

enum class TrajectoryAnalysis { Radial, Angles, Dihedrals, Displacement, Distances };

class AnalysisWindow : public FormWindow {
 public:
  AnalysisWindow(wxWindow* parent, const ToolContext& context, const std::string& title);
  // Back to the defaults for the structure as it is now: the step fields and the selections.
  virtual void Reset() = 0;
  // Presents the window with the focus on its first text field and nothing chosen.
  void Open();

 protected:
  molData& record() const { return context_.record(); }
  const ToolContext& context() const { return context_; }

 private:
  ToolContext context_;
};

// A child of `parent`, not yet shown.
AnalysisWindow* MakeAnalysisWindow(TrajectoryAnalysis kind, wxWindow* parent, const ToolContext& context);

// The "Select Pair" question, then the displacement tensors of the chosen atoms over temperature.
void PlotTensorsOfChoice(wxWindow* parent, const ToolContext& context);

}  // namespace osprey
