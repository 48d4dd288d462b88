#include "gui/view/label_dialogs.h"

#include <deque>

#include "gui/widgets/form_window.h"
#include "scene/scene_builder.h"

namespace osprey {

void AskTextLabel(wxWindow* parent, molData& record, double x, double y) {
  constexpr int kPointSize = 18;
  TextLabelRecord label{"", x, y, kPointSize};
  FormDialog dialog{parent, "Set Label"};
  dialog.form.Text("Text:", label.text)->SetFocus();
  dialog.form.Integer("Size:", label.size).Disabled();
  if (dialog.Run("Apply") && !label.text.empty()) record.textLabels.push_back(label);
}

std::optional<std::string> AskAtomLabel(wxWindow* parent, const std::string& start) {
  std::string label = start;
  FormDialog dialog{parent, "Set Label"};
  dialog.form.Text("Label:", label)->SetFocus();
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
  for (int n = 0; n < count; ++n) document.SetSpeciesShown(n, shown[n]);
}

}  // namespace osprey
