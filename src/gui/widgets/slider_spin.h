// A slider and a spin box that show one whole number. Form::Slider makes and binds one.
#pragma once

#include <wx/panel.h>

class wxSlider;
class wxSpinCtrl;

namespace osprey {

// A spin box whose text is no whole number ("****", "4x") keeps its value when the text is taken, at Enter or when the
// focus leaves: the text goes back to the value and a message names the box, rather than the toolkit's reading of 0.
void RefuseTextThatIsNoNumber(wxSpinCtrl& spin);

// Sends wxEVT_SLIDER under its own id when the user changes either half.
class SliderSpin : public wxPanel {
 public:
  SliderSpin(wxWindow* parent, int minimum, int maximum);

  int GetValue() const;
  void SetValue(int value);                 // clamps; sends no event
  void SetRange(int minimum, int maximum);  // a range of one value or none disables both halves

 private:
  void Changed(int value);

  wxSlider* slider_;
  wxSpinCtrl* spin_;
};

}  // namespace osprey
