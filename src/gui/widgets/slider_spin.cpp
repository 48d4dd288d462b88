#include "gui/widgets/slider_spin.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>

#include "base/error.h"
#include "base/scoped_value.h"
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

struct SpinText {
  wxSpinCtrl* spin;
  bool showing = false;  // the message
};

std::string TextOf(GtkSpinButton* button) { return gtk_entry_get_text(GTK_ENTRY(button)); }

// Marked as a refused field of a form is, while the text does not read.
void Mark(wxSpinCtrl& spin, const std::optional<std::string>& refusal) {
  spin.SetBackgroundColour(refusal ? wxColour{255, 205, 205} : wxNullColour);
  refusal ? spin.SetToolTip(ToWx(*refusal)) : spin.UnsetToolTip();
  spin.Refresh();
}

// GTK's "input", also on every key: the text is read as ReadTypedInteger has it. What does not read, an empty box as
// well, leaves the value as it was.
gint ReadSpinText(GtkSpinButton* button, gdouble* value, gpointer data) {
  wxSpinCtrl& spin = *static_cast<SpinText*>(data)->spin;
  const std::string text = TextOf(button);
  const std::optional<int> number = ReadTypedInteger(text);
  *value = number.value_or(gtk_spin_button_get_value(button));
  Mark(spin, number || IsBlank(text) ? std::nullopt : std::optional{NotANumberMessage(NameOf(spin), text, true)});
  return TRUE;
}

// Enter on a text that does not read says so; the box then shows the value again.
void AnswerEnter(GtkSpinButton* button, gpointer data) {
  auto& [spin, showing] = *static_cast<SpinText*>(data);
  const std::string text = TextOf(button);
  if (ReadTypedInteger(text) || showing) return;
  const ScopedValue once{showing, true};
  ShowMessage(NotANumberMessage(NameOf(*spin), text, true));
  Mark(*spin, std::nullopt);
  gtk_spin_button_set_value(button, gtk_spin_button_get_value(button));  // the same value shows its text again
}
#endif

}  // namespace

void RefuseTextThatIsNoNumber(wxSpinCtrl& spin) {
#ifdef __WXGTK__
  auto* state = new SpinText{&spin};
  g_signal_connect_data(
      spin.GetHandle(), "input", G_CALLBACK(ReadSpinText), state,
      [](gpointer data, GClosure*) { delete static_cast<SpinText*>(data); }, GConnectFlags{});
  g_signal_connect(spin.GetHandle(), "activate", G_CALLBACK(AnswerEnter), state);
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
