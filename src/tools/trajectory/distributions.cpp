#include "tools/trajectory/distributions.h"

#include <algorithm>
#include <cmath>

#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/measure.h"

namespace osprey {
namespace {

constexpr double kHalfTurn = 180;  // degrees

struct Arm {
  int atom;        // in the frame's own atoms
  Vector3 offset;  // from the atom at the centre, to the nearest image
};

// One step: the own atoms' positions and, for each, the atoms inside the distance window.
struct FrameGeometry {
  std::vector<Vector3> positions;
  std::vector<int> elements;
  std::vector<std::vector<Arm>> near;  // only for the atoms that were asked about
};

void CheckOptions(const DistributionOptions& options, int sortCount) {
  if (options.steps.start > options.steps.stop) throw Error{"Start Step is higher than Stop Step!\n"};
  if (options.minDistance * options.minDistance >= options.maxDistance * options.maxDistance)
    throw Error{"Minimal Distance is higher than Maximal Distance!\n"};
  for (int sort = 0; sort < sortCount; ++sort) {
    if (!options.sorts[sort]) throw Error{Sprintf("Select Atom Sort %c First!\n", static_cast<char>('A' + sort))};
  }
  if (options.bins < 1) throw Error{"nr. bins must be at least 1!\n"};
  if (options.bins > kMostDistributionBins)
    throw Error{Sprintf("nr. bins must be at most %d!\n", kMostDistributionBins)};
}

FrameGeometry MeasureFrame(const molData& record, const std::vector<int>& atoms, int frame,
                           const DistributionOptions& options, const std::vector<bool>& wanted) {
  FrameGeometry geometry;
  for (const int i : atoms) {
    geometry.positions.push_back(record.atoms[i].GetPosition(frame));
    geometry.elements.push_back(record.atoms[i].element);
  }
  const ImageRule rule{record.CellOfFrame(frame)};
  std::optional<Matrix3> lattice;
  if (rule.cell()) lattice = rule.cell()->Vectors();
  const NeighbourGrid grid{geometry.positions, std::abs(options.maxDistance), lattice};
  const double min2 = options.minDistance * options.minDistance;
  const double max2 = options.maxDistance * options.maxDistance;
  geometry.near.resize(atoms.size());
  for (int i = 0; i < static_cast<int>(atoms.size()); ++i) {
    if (!wanted[i]) continue;
    grid.ForEachNear(geometry.positions[i], [&](const NeighbourGrid::Neighbour& n) {
      const double d2 = n.offset.SquaredLength();
      if (n.index != i && min2 < d2 && d2 < max2 && rule.IsNearest(n.offset))
        geometry.near[i].push_back({n.index, n.offset});
    });
    std::ranges::sort(geometry.near[i], {}, &Arm::atom);  // the same counts whatever order the grid gives
  }
  return geometry;
}

class Histogram {
 public:
  explicit Histogram(int bins) : counts_(bins) {}
  void Add(double degrees) {
    const int bins = static_cast<int>(counts_.size());
    counts_[std::clamp(static_cast<int>(degrees * bins / kHalfTurn), 0, bins - 1)] += 1;
  }
  PropertyItem Plot() const {
    PropertyItem item =
        MakeXyItem("AngularDistributionFunction", "Angle (Deg)", "ADF", PropertyType::RadialDistribution);
    item.name = "ADF";
    item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
    item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
    std::vector<double> x;
    const double width = kHalfTurn / static_cast<double>(counts_.size());
    for (std::size_t j = 0; j < counts_.size(); ++j) x.push_back(static_cast<double>(j) * width);
    item.record.AddCurve("ADF", std::move(x), counts_);
    item.record.SetWindowFromData();
    item.record.xRange = Interval{0, kHalfTurn};
    return item;
  }

 private:
  std::vector<double> counts_;
};

template <class CountFrame>
PropertyItem Distribute(const molData& record, const DistributionOptions& options, int sortCount,
                        const Progress& progress, const CountFrame& countFrame) {
  CheckOptions(options, sortCount);
  // The dialog counts every |Diff. Step|-th step, so a stride typed with a sign still samples forwards.
  StepWindow steps = options.steps;
  steps.stride = std::abs(steps.stride);
  const std::vector<int> frames = SampledFrames(record, steps);
  const std::vector<int> atoms = OwnAtoms(record);
  for (int sort = 0; sort < sortCount; ++sort)
    RequireAtoms(OwnAtoms(record, *options.sorts[sort]), *options.sorts[sort]);
  Histogram histogram{options.bins};
  for (std::size_t k = 0; k < frames.size(); ++k) {
    ReportProgress(progress, static_cast<double>(k) / static_cast<double>(frames.size()));
    countFrame(atoms, frames[k], histogram);
  }
  return histogram.Plot();
}

std::vector<bool> Wanted(const molData& record, const std::vector<int>& atoms, std::initializer_list<int> elements) {
  std::vector<bool> wanted;
  for (const int i : atoms) wanted.push_back(std::ranges::find(elements, record.atoms[i].element) != elements.end());
  return wanted;
}

}  // namespace

PropertyItem AngleDistribution(const molData& record, const DistributionOptions& options, const Progress& progress) {
  return Distribute(record, options, 3, progress, [&](const std::vector<int>& atoms, int frame, Histogram& histogram) {
    const int a = *options.sorts[0], b = *options.sorts[1], c = *options.sorts[2];
    const FrameGeometry geometry = MeasureFrame(record, atoms, frame, options, Wanted(record, atoms, {b}));
    for (std::size_t vertex = 0; vertex < atoms.size(); ++vertex) {
      if (geometry.elements[vertex] != b) continue;
      const std::vector<Arm>& arms = geometry.near[vertex];
      for (std::size_t i = 0; i < arms.size(); ++i) {
        if (geometry.elements[arms[i].atom] != a) continue;
        for (std::size_t j = a == c ? i + 1 : 0; j < arms.size(); ++j) {
          if (j == i || geometry.elements[arms[j].atom] != c || arms[j].atom == arms[i].atom) continue;
          histogram.Add(AngleDegrees(arms[i].offset, {}, arms[j].offset));
        }
      }
    }
  });
}

PropertyItem DihedralDistribution(const molData& record, const DistributionOptions& options, const Progress& progress) {
  return Distribute(record, options, 4, progress, [&](const std::vector<int>& atoms, int frame, Histogram& histogram) {
    const int a = *options.sorts[0], b = *options.sorts[1], c = *options.sorts[2], d = *options.sorts[3];
    const bool symmetric = a == d && b == c;
    const FrameGeometry geometry = MeasureFrame(record, atoms, frame, options, Wanted(record, atoms, {b, c}));
    const ImageRule rule{record.CellOfFrame(frame)};
    for (int ib = 0; ib < static_cast<int>(atoms.size()); ++ib) {
      if (geometry.elements[ib] != b) continue;
      for (int ic = 0; ic < static_cast<int>(atoms.size()); ++ic) {
        if (ic == ib || geometry.elements[ic] != c) continue;
        const Vector3 bc = rule(geometry.positions[ic] - geometry.positions[ib]);
        for (const Arm& armA : geometry.near[ib]) {
          if (geometry.elements[armA.atom] != a || armA.atom == ic) continue;
          for (const Arm& armD : geometry.near[ic]) {
            if (geometry.elements[armD.atom] != d || armD.atom == ib || armD.atom == armA.atom) continue;
            if (symmetric && armD.atom < armA.atom) continue;  // its reverse is counted
            const double phi = DihedralDegrees(armA.offset, {}, bc, bc + armD.offset);
            histogram.Add(phi > kHalfTurn ? 2 * kHalfTurn - phi : std::max(phi, 0.0));
          }
        }
      }
    }
  });
}

}  // namespace osprey
