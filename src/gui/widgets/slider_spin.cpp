#include "gui/widgets/slider_spin.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "base/typed_numbers.h"
#include "gui/widgets/convert.h"

namespace osprey {
namespace {

#ifdef __WXGTK__
// The box's own name as Form gives it, else that of the slider it belongs to.
std::string NameOf(const wxSpinCtrl& spin) {
  const auto* slider = dynamic_cast<const SliderSpin*>(spin.GetParent());
  return FromWx(slider ? slider->GetName() : spin.GetName());
}

// GTK's "input": the text is read as ReadTypedInteger has it. What does not read leaves the value as it was.
gint ReadSpinText(GtkSpinButton* button, gdouble* value, gpointer data) {
  auto& spin = *static_cast<wxSpinCtrl*>(data);
  const std::string text = gtk_entry_get_text(GTK_ENTRY(button));
  if (const std::optional<int> number = ReadTypedInteger(text)) {
    *value = *number;
    return TRUE;
  }
  *value = gtk_spin_button_get_value(button);
  if (IsBlank(text)) return TRUE;  // as a new box is, before its first value
  // Later, because the toolkit reads the text again while a box is shown.
  const std::string message = NotANumberMessage(NameOf(spin), text, true);
  spin.CallAfter([message] { ShowMessage(message); });
  return TRUE;
}
#endif

}  // namespace

void RefuseTextThatIsNoNumber(wxSpinCtrl& spin) {
#ifdef __WXGTK__
  g_signal_connect(spin.GetHandle(), "input", G_CALLBACK(ReadSpinText), &spin);
#endif
}

constexpr int kSliderWidth = 160;  // pixels; the spin box beside it takes its natural size

SliderSpin::SliderSpin(wxWindow* parent, int minimum, int maximum)
    : wxPanel{parent},
      slider_{new wxSlider{this, wxID_ANY, 0, 0, 1, wxDefaultPosition, wxSize{kSliderWidth, -1}}},
      spin_{new wxSpinCtrl{this}} {
  SetRange(minimum, maximum);
  auto* row = new wxBoxSizer{wxHORIZONTAL};
  row->Add(slider_, wxSizerFlags{1}.CentreVertical());
  row->Add(spin_, wxSizerFlags{}.CentreVertical().Border(wxLEFT, 4));
  SetSizerAndFit(row);
  RefuseTextThatIsNoNumber(*spin_);
  slider_->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { Changed(slider_->GetValue()); });
  spin_->Bind(wxEVT_SPINCTRL, [this](wxCommandEvent&) { Changed(spin_->GetValue()); });
}

int SliderSpin::GetValue() const { return spin_->GetValue(); }

void SliderSpin::SetValue(int value) {
  value = std::clamp(value, spin_->GetMin(), spin_->GetMax());
  spin_->SetValue(value);
  slider_->SetValue(value);
}

void SliderSpin::SetRange(int minimum, int maximum) {
  spin_->SetRange(minimum, std::max(maximum, minimum));
  slider_->SetRange(minimum, std::max(maximum, minimum + 1));  // GTK refuses a slider without length
  const int span = maximum - minimum;
  slider_->SetPageSize(span > 1000 ? 20 : span > 100 ? 10 : span > 50 ? 5 : 1);
  spin_->Enable(maximum > minimum);
  slider_->Enable(maximum > minimum);
  SetValue(GetValue());
}

void SliderSpin::Changed(int value) {
  SetValue(value);
  wxCommandEvent event{wxEVT_SLIDER, GetId()};
  event.SetEventObject(this);
  event.SetInt(GetValue());
  ProcessWindowEvent(event);
}

}  // namespace osprey
