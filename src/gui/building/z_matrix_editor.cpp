// The Z-matrix editor: the layout of a list of lines with fields to change one, of which only "Close" acts yet. The
// Z-matrix builder opens it with its command kZMatrixEditorCommand.
#include <wx/dialog.h>

#include "gui/building/building_windows.h"
#include "gui/widgets/form.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/table_view.h"

namespace osprey {
namespace {

class ZMatrixEditor : public wxDialog {
 public:
  explicit ZMatrixEditor(wxWindow* parent)
      : wxDialog{parent, wxID_ANY, "Z-Matrix Editor", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLIP_CHILDREN},
        form_{this} {
    form_
        .Table({.columns = {{"N", 4}, {"A", 4}, {"B", 4}, {"Dist", 6}, {"C", 4}, {"Angle", 7}, {"D", 4}, {"Dihed", 7}},
                .rowCount = [] { return 0; },
                .cell = [](int, int) { return std::string{}; },
                .visibleRows = 6})
        .Named("Lines");
    form_.Row().Text("Atomtype:", atomType_).Width(5).Disabled();
    AddRow("Distance from", "to 1:", 0);
    AddRow("Angle from", "to 2,1:", 1);
    AddRow("Dihedral from", "to 3,2,1:", 2);
    form_.Buttons().Button("Close", [this] { IsModal() ? EndModal(wxID_CANCEL) : (void)Hide(); });
    form_.Load();
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
  }

 private:
  void AddRow(const std::string& label, const std::string& toLabel, int row) {
    Form line = form_.Row();
    line.Text(label, atoms_[row]).Width(5).Disabled();
    line.Text(toLabel, values_[row]).Width(5).Disabled();
    line.Check("Static", statics_[row]).Named(label + " Static").Disabled();
    line.Button("Change", [] {}).Named(label + " Change");  // changes nothing yet
  }

  Form form_;
  std::string atomType_;
  std::array<std::string, 3> atoms_, values_;
  std::array<bool, 3> statics_{};
};

}  // namespace

void RunZMatrixEditor(wxWindow* parent) {
  ZMatrixEditor editor{parent};
  RunModal(editor);
}

}  // namespace osprey
