#include "tools/trajectory/displacement.h"

#include <algorithm>
#include <cmath>

#include "preferences/elements.h"

namespace osprey {

PropertySeries MeanSquareDisplacement(const molData& record, int element, const DisplacementOptions& options,
                                      const Progress& progress) {
  // Every |Diff. Step|-th lag is kept, so a stride typed with a sign still samples forwards.
  const int stride = std::abs(options.steps.stride);
  const std::vector<int> frames = FramesOfWindow(record, {options.steps.start, options.steps.stop, stride});
  const std::vector<int> atoms = OwnAtoms(record, element);
  RequireAtoms(atoms, element);
  std::vector<Vector3> last, travelled(atoms.size());
  for (const int i : atoms) last.push_back(record.atoms[i].GetPosition(frames.front()));
  PropertySeries series;
  series.x.push_back(1);
  series.y.push_back(0);
  for (std::size_t lag = 1; lag < frames.size(); ++lag) {
    ReportProgress(progress, static_cast<double>(lag) / static_cast<double>(frames.size()));
    const ImageRule rule{record.CellOfFrame(frames[lag])};
    double sum = 0;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
      const Vector3 now = record.atoms[atoms[k]].GetPosition(frames[lag]);
      travelled[k] += rule(now - last[k]);
      last[k] = now;
      sum += options.squareRoot ? travelled[k].Length() : travelled[k].SquaredLength();
    }
    if (lag % stride != 0) continue;
    series.x.push_back(static_cast<double>(lag + 1));
    series.y.push_back(sum / static_cast<double>(atoms.size()));
  }
  return series;
}

PropertyItem PlotMeanSquareDisplacement(const molData& record, const DisplacementOptions& options,
                                        const Progress& progress) {
  if (options.steps.start > options.steps.stop) throw Error{"Start Step +1  is higher than Stop Step!\n"};
  PropertyItem item = MakeXyItem("MeanSquareDisplacements", "Step t", "MSD(t)", PropertyType::MeanSquareDisplacement);
  if (!options.element) item.title = item.xLabel = item.yLabel = std::nullopt;  // "Calc It All" keeps the type's texts
  item.name = "MSD";
  item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
  item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
  const std::vector<int> elements = options.element ? std::vector<int>{*options.element} : OwnElements(record);
  for (std::size_t e = 0; e < elements.size(); ++e) {
    const Progress part = [&](double fraction) {
      return !progress || progress((static_cast<double>(e) + fraction) / static_cast<double>(elements.size()));
    };
    PropertySeries series = MeanSquareDisplacement(record, elements[e], options, part);
    const std::string name = options.element ? "MSD" : "MSD " + std::string{ElementSymbol(elements[e])};
    item.record.AddCurve(name, std::move(series.x), std::move(series.y));
  }
  item.record.SetWindowFromData();
  if (options.steps.stop > options.steps.start)
    item.record.xRange = Interval{1, static_cast<double>(options.steps.stop - options.steps.start + 1)};
  // The page opens on 0 to 500 square angstrom at least, so that curves of different runs compare at a glance.
  constexpr double kLeastTop = 500;
  item.record.yRange = Interval{std::min(0.0, item.record.dataMin), std::max(kLeastTop, item.record.dataMax)};
  return item;
}

}  // namespace osprey
