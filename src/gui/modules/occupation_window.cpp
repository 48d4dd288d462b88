// The crystal editor's window that turns partly occupied sites into one arrangement drawn at random.
#include <chrono>
#include <random>

#include "document/osprey_molecule.h"
#include "gui/modules/module_dialogs.h"
#include "tools/trajectory/occupancies.h"

namespace osprey {
namespace {

constexpr char kWindowName[] = "occupation window";  // not a label: controls are named by theirs

class OccupationWindow : public FormWindow {
 public:
  OccupationWindow(wxWindow* parent, const ToolContext& context) : FormWindow{parent, "Occupation"}, context_{context} {
    SetName(kWindowName);
    form.Number("Tolerance", tolerance_, "%g").Width(8);
    Form buttons = form.Buttons();
    buttons.Button("Resolve", [this] { Resolve(); });
    buttons.Button("Close", [this] { Hide(); })->SetFocus();
  }

 private:
  // One undo step: the record keeps its atoms when nothing would remain.
  void Resolve() {
    std::mt19937 random{static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())};
    std::vector<AtomRecord> sites = ResolveOccupancies(context_.record(), tolerance_, random);
    context_.document().Change([&](molData& record) { ApplyResolvedSites(record, std::move(sites)); });
    context_.Changed();
  }

  ToolContext context_;
  double tolerance_ = kDefaultSpotTolerance;
};

}  // namespace

void OpenOccupationWindow(wxWindow* parent, const ToolContext& context) {
  if (wxWindow* old = wxWindow::FindWindowByName(kWindowName, parent)) old->Destroy();
  (new OccupationWindow{parent, context})->Present();
}

}  // namespace osprey
