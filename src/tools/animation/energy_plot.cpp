#include "tools/animation/energy_plot.h"

#include <algorithm>
#include <utility>

#include "base/error.h"

namespace osprey {
namespace {

// A step without the value has no point on the curve, so the curve may have none at all.
bool AddStepCurve(PropertyItem& item, const molData& record, const std::string& name,
                  std::optional<double> StepData::*value) {
  std::vector<double> numbers, values;
  for (std::size_t i = 0; i < record.steps.size(); ++i) {
    if (!(record.steps[i].*value)) continue;
    values.push_back(*(record.steps[i].*value));
    numbers.push_back(static_cast<double>(i + 1));
  }
  const bool any = !values.empty();
  item.record.AddCurve(name, std::move(numbers), std::move(values));
  return any;
}

PropertyItem MakeStepItem(const std::string& title, const std::string& axis) {
  PropertyItem item = MakeXyItem(title, "Step", axis);
  item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
  item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
  return item;
}

// The step axis starts at 0 and ends at the last step, with or without a point; the other reaches 0 too.
void FromZero(PropertyItem& item, const molData& record) {
  item.record.xRange = Interval{0, static_cast<double>(record.NumberOfSteps())};
  const std::vector<double>& y = item.record.dataSets.at(0).series.at(0).y;
  item.record.yRange = Interval{std::min(0.0, std::ranges::min(y)), std::max(0.0, std::ranges::max(y))};
}

}  // namespace

PropertyItem PlotEnergy(const molData& record) {
  const std::string& unit = record.values.energyUnit;
  PropertyItem item = MakeStepItem("Energy", unit.empty() ? "Energy" : "Energy (" + unit + ")");
  if (record.values.hasEnergy1) AddStepCurve(item, record, record.values.energy1Name, &StepData::energy1);
  if (record.values.hasEnergy2) AddStepCurve(item, record, record.values.energy2Name, &StepData::energy2);
  item.record.SetWindowFromData();
  item.record.xRange = Interval{0, static_cast<double>(record.NumberOfSteps())};
  return item;
}

PropertyItem PlotRunEnergy(const molData& record) {
  PropertyItem item = MakeStepItem("Energy", "E (kJ/mol)");
  if (!AddStepCurve(item, record, "Energy-Curve", &StepData::energy1))
    throw Error{"No step has an energy yet: press Calc Energy or run an optimisation first."};
  FromZero(item, record);
  return item;
}

PropertyItem PlotTemperature(const molData& record) {
  PropertyItem item = MakeStepItem("Temperature", "T (K)");
  if (!AddStepCurve(item, record, "Temperature", &StepData::temperature))
    throw Error{"No step has a temperature: run the molecular dynamics first."};
  FromZero(item, record);
  return item;
}

}  // namespace osprey
