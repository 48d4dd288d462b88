#include "gui/widgets/slider_spin.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <algorithm>

namespace osprey {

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
