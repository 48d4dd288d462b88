#include "tools/animation/energy_plot.h"

#include <utility>

namespace osprey {

PropertyItem PlotEnergy(const molData& record) {
  PropertyItem item = MakeXyItem("Energy", "Step", "Energy");
  item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
  item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
  // A step without an energy has no point on the curve.
  const auto addCurve = [&](const std::string& name, std::optional<double> StepData::*energy) {
    std::vector<double> numbers, energies;
    for (std::size_t i = 0; i < record.steps.size(); ++i) {
      if (!(record.steps[i].*energy)) continue;
      energies.push_back(*(record.steps[i].*energy));
      numbers.push_back(static_cast<double>(i + 1));
    }
    item.record.AddCurve(name, std::move(numbers), std::move(energies));
  };
  if (record.values.hasEnergy1) addCurve(record.values.energy1Name, &StepData::energy1);
  if (record.values.hasEnergy2) addCurve(record.values.energy2Name, &StepData::energy2);
  item.record.SetWindowFromData();
  item.record.xRange = Interval{0, static_cast<double>(record.NumberOfSteps())};
  return item;
}

}  // namespace osprey
