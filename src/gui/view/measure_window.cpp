#include "gui/view/measure_window.h"

#include "base/text.h"

namespace osprey {

MeassureWin::MeassureWin(const ToolContext& context) : ToolWindow{context} {
  form.OnLoad([this] { text_ = UpdateMeasureText(document(), this->context().preferences().def_accur); });
  // Wide enough for the line with the dihedral, which holds three numbers.
  const int columns = 50 + 3 * context.preferences().def_accur;
  form.Page("Atoms").OutputArea([this] { return Join(text_.atomsPage, "\n"); }, columns, 14).Named("Atoms");
  form.Page("Plane").OutputArea([this] { return Join(text_.planePage, "\n"); }, columns, 14).Named("Plane");
  Bind(wxEVT_CHAR_HOOK, &MeassureWin::OnKey, this);
}

// The keys that open the window close it too.
void MeassureWin::OnKey(wxKeyEvent& event) {
  if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'I') return context().Send(Command::MeasureWindow);
  event.Skip();
}

}  // namespace osprey
