#include "gui/diffraction/diffraction_window.h"

#include "base/typed_numbers.h"
#include "base/text.h"
#include "gui/app/features.h"
#include "tools/diffraction/powder_pattern.h"
#include "workspace/powder_pages.h"

namespace osprey {
namespace {

constexpr int kManualInput = 0;

std::vector<std::string> WavelengthEntries() {
  std::vector<std::string> entries{"Manual Input"};
  for (const diffract::XRayTube& tube : diffract::kTubes) entries.emplace_back(tube.entry);
  return entries;
}

class DiffractionWindow : public ToolWindow {
 public:
  explicit DiffractionWindow(const ToolContext& context) : ToolWindow{context} {
    form.Choice("Wavelength:", choice_, WavelengthEntries());
    form.Text("or by hand:", NumberText(manual_, "Wavelength", false, true)).EnabledIf([this] { return choice_ == kManualInput; });
    form.Text("Number of Points:", NumberText(points_, "Number of Points", true));
    form.Text("Max 2Theta:", NumberText(maxTwoTheta_, "Max 2Theta"));
    form.Check("Overlay with actual pattern", overlay_).Disabled();
    Form buttons = form.Buttons();
    buttons.Button("Close", [this] { Hide(); });
    buttons.Button("Calculate", [this] { CalculateAndPlot(); });
  }

 private:
  double Wavelength() const {
    if (choice_ == kManualInput) return RequireTypedNumber(manual_, "Wavelength");
    return diffract::kTubes.at(choice_ - 1).wavelength;
  }

  void CalculateAndPlot() {
    const diffract::PowderOptions options{.wavelength = Wavelength(),
                                          .maxTwoTheta = RequireTypedNumber(maxTwoTheta_, "Max 2Theta"),
                                          .points = RequireTypedInteger(points_, "Number of Points")};
    const diffract::PowderPattern pattern = diffract::ComputePowderPattern(record(), options);
    context().PlotCurves(PowderPageItem(record(), pattern, plots_++ == 0));
  }

  int choice_ = 1;  // Cu
  std::string manual_;
  std::string points_ = "100000";
  std::string maxTwoTheta_ = "90.0";
  bool overlay_ = false;
  int plots_ = 0;
};

bool HasPeriodicCell(const molData& record) {
  return record.cell && (record.Is(Kind::Crystal) || record.Is(Kind::Dynamics));
}

}  // namespace

void RegisterDiffractionWindow(Features& features) {
  features.windows.Add({.command = Command::XRayDiffraction,
                        .title = "Diffraction Control",
                        .when = HasPeriodicCell,
                        .make = Make<DiffractionWindow>,
                        .reopen = Reopen::Rebuild});
}

}  // namespace osprey
