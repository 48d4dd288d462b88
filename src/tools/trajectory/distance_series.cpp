#include "tools/trajectory/distance_series.h"

#include <array>
#include <functional>

#include "geometry/measure.h"

namespace osprey {
namespace {

enum Picked { A = 0, B = 1, C = 2, D = 3 };

// The four positions as one connected chain: B where it is, A and C by their nearest images to B, D by its nearest
// image to C. Distances and angles across the chain use their own nearest images.
struct Chain {
  std::array<Vector3, 4> p;
  ImageRule rule;
  double Distance(Picked i, Picked j) const { return rule(p[j] - p[i]).Length(); }
  double Angle(Picked end1, Picked vertex, Picked end3) const {
    return AngleDegrees(rule(p[end1] - p[vertex]), {}, rule(p[end3] - p[vertex]));
  }
  double Dihedral() const {
    const Vector3 c = rule(p[C] - p[B]);
    return DihedralDegrees(rule(p[A] - p[B]), {}, c, c + rule(p[D] - p[C]));
  }
};

struct Curve {
  const char* name;
  int atomsNeeded;
  std::function<double(const Chain&)> value;
};

const std::vector<Curve>& Curves() {
  static const std::vector<Curve> curves{
      {"DistancePlot A-B", 2, [](const Chain& c) { return c.Distance(A, B); }},
      {"DistancePlot B-C", 3, [](const Chain& c) { return c.Distance(B, C); }},
      {"DistancePlot A-C", 3, [](const Chain& c) { return c.Distance(A, C); }},
      {"Angle A-B-C", 3, [](const Chain& c) { return c.Angle(A, B, C); }},
      {"DistancePlot C-D", 4, [](const Chain& c) { return c.Distance(C, D); }},
      {"DistancePlot A-D", 4, [](const Chain& c) { return c.Distance(A, D); }},
      {"DistancePlot B-D", 4, [](const Chain& c) { return c.Distance(B, D); }},
      {"Angle B-C-D", 4, [](const Chain& c) { return c.Angle(B, C, D); }},
      {"Angle A-B-D", 4, [](const Chain& c) { return c.Angle(A, B, D); }},
      {"Angle A-C-D", 4, [](const Chain& c) { return c.Angle(A, C, D); }},
      {"Dihed A-B-C-D", 4, [](const Chain& c) { return c.Dihedral(); }},
  };
  return curves;
}

}  // namespace

PropertyItem DistanceSeries(const molData& record, const std::vector<int>& atoms, const DistanceOptions& options,
                            const Progress& progress) {
  if (atoms.size() < 2) throw Error{"Need at least 2 atoms selected!"};
  if (atoms.size() > 4) throw Error{"Select at most 4 atoms!"};
  const std::vector<int> frames = SampledFrames(record, options.steps);
  const int count = static_cast<int>(atoms.size());
  std::vector<std::vector<double>> x(Curves().size()), y(Curves().size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    ReportProgress(progress, static_cast<double>(k) / static_cast<double>(frames.size()));
    Chain chain{{}, ImageRule{options.observePbc ? record.CellOfFrame(frames[k]) : std::nullopt}};
    for (int i = 0; i < count; ++i) chain.p[i] = record.atoms[atoms[i]].GetPosition(frames[k]);
    for (std::size_t c = 0; c < Curves().size(); ++c) {
      if (Curves()[c].atomsNeeded > count) continue;
      x[c].push_back(frames[k]);
      y[c].push_back(Curves()[c].value(chain));
    }
  }
  PropertyItem item =
      MakeXyItem("DistanceAngleDihedFunction", "Stepnumber", "Distance (A) / Degree", PropertyType::RadialDistribution);
  item.name = "Dist.+Ang.";
  item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
  item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
  for (std::size_t c = 0; c < Curves().size(); ++c) {
    if (Curves()[c].atomsNeeded <= count) item.record.AddCurve(Curves()[c].name, std::move(x[c]), std::move(y[c]));
  }
  item.record.SetWindowFromData();
  return item;
}

}  // namespace osprey
