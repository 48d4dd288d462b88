#include "gui/view/label_dialogs.h"

#include <deque>

#include "gui/widgets/form_window.h"
#include "scene/scene_builder.h"

namespace osprey {
namespace {

// The toolkit gives the focus to the default button when it shows the dialog, and the user wants to type.
void TypeInto(FormDialog& dialog, wxTextCtrl* text) {
  dialog.Bind(wxEVT_SHOW, [&dialog, text](wxShowEvent& event) {
    event.Skip();
    if (event.IsShown()) dialog.CallAfter([text] { text->SetFocus(); });
  });
}

}  // namespace

void AskTextLabel(wxWindow* parent, molData& record, double x, double y) {
  constexpr int kPointSize = 18;
  TextLabelRecord label{"", x, y, kPointSize};
  FormDialog dialog{parent, "Set Label"};
  TypeInto(dialog, dialog.form.Text("Text:", label.text));
  dialog.form.Integer("Size:", label.size).Disabled();
  if (dialog.Run("Apply") && !label.text.empty()) record.textLabels.push_back(label);
}

std::optional<std::string> AskAtomLabel(wxWindow* parent, const std::string& start) {
  std::string label = start;
  FormDialog dialog{parent, "Set Label"};
  TypeInto(dialog, dialog.form.Text("Label:", label));
  return dialog.Run("Apply") ? std::optional{label} : std::nullopt;
}

void OnAtomKey(wxWindow* parent, OspreyMolecule& document) {
  constexpr int kMostRows = 12;
  const std::vector<int> elements = KeyElements(document);
  const int count = static_cast<int>(elements.size());
  std::deque<bool> shown;
  FormDialog dialog{parent, "Atom Key"};
  Form boxes = dialog.form.Grid(1 + count / kMostRows);
  for (int n = 0; n < count; ++n) {
    boxes.Check(std::string{ElementSymbol(elements[n])}, shown.emplace_back(document.IsSpeciesShown(n)));
  }
  if (!dialog.Run("Apply")) return;
  document.SetShownSpecies({shown.begin(), shown.end()});
}

}  // namespace osprey
