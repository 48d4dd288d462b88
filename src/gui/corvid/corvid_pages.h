// The four windows beside the Corvid set-up dialog: pair potentials ("Interaction"), the temperature program
// ("Temperatur"), charges and radial distributions ("RDF Calc"). Each edits the dialog's one settings record, and is
// a child of the dialog, so it goes with it.
#pragma once

#include <functional>
#include <string>

#include "gui/widgets/form_window.h"
#include "interfaces/corvid/corvid_settings.h"

namespace osprey {

class CorvidPage : public FormWindow {
 public:
  // `refreshSorts` sets the record's sorts from the dialog's own document.
  CorvidPage(wxWindow* parent, const std::string& title, CorvidSettings& settings, std::function<void()> refreshSorts);

  // Brings the lists up to date with the structure. The dialog calls it before it shows the window.
  virtual void Refresh();

 protected:
  CorvidSettings& settings;

 private:
  std::function<void()> refreshSorts_;
};

CorvidPage* MakeInteractionPage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts);
CorvidPage* MakeTemperaturePage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts);
CorvidPage* MakeChargePage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts);
CorvidPage* MakeRdfPage(wxWindow* parent, CorvidSettings& settings, std::function<void()> refreshSorts);

}  // namespace osprey
