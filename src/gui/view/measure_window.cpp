#include "gui/view/measure_window.h"

#include "base/text.h"

namespace osprey {

MeassureWin::MeassureWin(const ToolContext& context) : ToolWindow{context} {
  form.OnLoad([this] { text_ = UpdateMeasureText(document(), this->context().preferences().def_accur); });
  AddPage("Atoms", text_.atomsPage);
  AddPage("Plane", text_.planePage);
  Bind(wxEVT_CHAR_HOOK, &MeassureWin::OnKey, this);
}

void MeassureWin::AddPage(const std::string& title, const std::vector<std::string>& lines) {
  const auto text = form.Page(title).Output("", [&lines] { return Join(lines, "\n"); });
  text->SetFont(wxFontInfo{GetFont().GetFractionalPointSize()}.Family(wxFONTFAMILY_TELETYPE));
  // Wide enough for the line with the dihedral, which holds three numbers.
  text.Named(title).Width(std::max(56, 49 + 3 * context().preferences().def_accur));
}

// The keys that open the window close it too, and so does any character.
void MeassureWin::OnKey(wxKeyEvent& event) {
  if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'I') return context().Send(Command::MeasureWindow);
  if (!event.HasModifiers() && event.GetUnicodeKey() >= ' ') return context().Send(Command::MeasureWindow);
  event.Skip();
}

}  // namespace osprey
