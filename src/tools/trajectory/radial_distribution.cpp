#include "tools/trajectory/radial_distribution.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <numeric>
#include <thread>

#include "base/constants.h"
#include "base/neighbour_grid.h"
#include "base/text.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

constexpr double kSameAtom = 1e-9;  // angstrom: an offset this short is the atom itself, not an image of it

void CheckOptions(const RadialOptions& options) {
  if (options.steps.start > options.steps.stop) throw Error{"Start Step is higher than Stop Step!\n"};
  if (!(options.minDistance < options.maxDistance)) throw Error{"Minimal Distance is higher than Maximal Distance!\n"};
  if (options.sortB && !options.sortA) throw Error{"Select Atom Sort A First!\n"};
  if (options.sortA && !options.sortB) throw Error{"Select Atom Sort B First!\n"};
  if (options.bins < 1) throw Error{"nr. bins must be at least 1!\n"};
  if (options.bins > kMostDistributionBins)
    throw Error{Sprintf("nr. bins must be at most %d!\n", kMostDistributionBins)};
  if (options.useZWindow && !(options.zMin < options.zMax)) throw Error{"min z must be below max z!\n"};
}

double SlabOrCellVolume(const CellRecord& cell, const RadialOptions& options) {
  if (!options.useZWindow) return CellVolume(cell);
  return cell.Vectors()[0].Cross(cell.Vectors()[1]).Length() * (options.zMax - options.zMin);
}

std::vector<int> AtomsInWindow(const molData& record, std::optional<int> element, int frame,
                               const RadialOptions& options) {
  std::vector<int> atoms;
  for (const int i : OwnAtoms(record, element)) {
    const double z = record.atoms[i].GetPosition(frame).z;
    if (!options.useZWindow || (options.zMin < z && z < options.zMax)) atoms.push_back(i);
  }
  return atoms;
}

// Ordered pairs (a, b) a bin, b being any periodic image of a B atom other than a itself.
std::vector<double> CountPairs(const molData& record, const std::vector<int>& listA, const std::vector<int>& listB,
                               int frame, const CellRecord& cell, const RadialOptions& options) {
  std::vector<Vector3> pointsB;
  for (const int i : listB) pointsB.push_back(record.atoms[i].GetPosition(frame));
  const NeighbourGrid grid{pointsB, options.maxDistance, cell.Vectors()};
  const double width = (options.maxDistance - options.minDistance) / options.bins;
  std::vector<double> counts(options.bins);
  for (const int a : listA) {
    grid.ForEachNear(record.atoms[a].GetPosition(frame), [&](const NeighbourGrid::Neighbour& n) {
      const double d = n.offset.Length();
      if (listB[n.index] == a && d < kSameAtom) return;
      if (!(options.minDistance < d && d < options.maxDistance)) return;
      const int bin = static_cast<int>(std::floor((d - options.minDistance) / width));
      if (bin >= 0 && bin < options.bins) counts[bin] += 1;
    });
  }
  return counts;
}

struct StepCounts {
  std::vector<double> counts;  // empty when the step has nothing to pair
  double countA = 0;
  double countB = 0;
  double atomsB = 0;
  double volume = 0;
};

StepCounts CountStep(const molData& record, int frame, const RadialOptions& options, bool oneSort) {
  const std::optional<CellRecord> cell = record.CellOfFrame(frame);
  if (!cell) throw Error{"The radial distribution needs a cell!\n"};
  const std::vector<int> listA = AtomsInWindow(record, options.sortA, frame, options);
  const std::vector<int> listB = AtomsInWindow(record, options.sortB, frame, options);
  StepCounts step;
  step.countA = static_cast<double>(listA.size());
  step.countB = oneSort ? step.countA - 1 : static_cast<double>(listB.size());
  step.atomsB = static_cast<double>(listB.size());
  if (step.countA < 1 || step.countB < 1) return step;
  step.volume = SlabOrCellVolume(*cell, options);
  step.counts = CountPairs(record, listA, listB, frame, *cell, options);
  return step;
}

PropertyItem MakePlot(const RadialOptions& options) {
  PropertyItem item = MakeXyItem("RadialDistributionFunction", "Distance (A)", "RDF", PropertyType::RadialDistribution);
  item.name = "RDF";
  item.canvasWidth = PropertyItem::kAnalysisCanvasWidth;
  item.canvasHeight = PropertyItem::kAnalysisCanvasHeight;
  item.record.xRange = Interval{options.minDistance, options.maxDistance};
  return item;
}

void AddCurve(PropertyItem& item, const std::string& name, const RadialDistribution& rdf) {
  item.record.AddCurve(name, rdf.lowerEdges, rdf.g).integral = rdf.coordination;
}

// The pairs of one kind are those of two different atoms, which a kind of one atom lacks.
std::string SingleAtomMessage(int element) {
  return Sprintf("There is only one atom of %s: no pair of two to count!\n", std::string{ElementSymbol(element)});
}

bool HasSingleAtom(const molData& record, std::optional<int> a, std::optional<int> b) {
  return a && a == b && OwnAtoms(record, a).size() == 1;
}

std::string PairName(int a, int b) {
  return Sprintf("RDF %s %s", std::string{ElementSymbol(a)}, std::string{ElementSymbol(b)});
}

}  // namespace

RadialDistribution ComputeRadialDistribution(const molData& record, const RadialOptions& options,
                                             const Progress& progress) {
  CheckOptions(options);
  // A Stop Step beyond the record's last step ends the walk at the last step.
  StepWindow window = options.steps;
  const int lastStep = std::max(1, record.NumberOfSteps());
  if (window.start <= lastStep) window.stop = std::min(window.stop, lastStep);
  const std::vector<int> frames = SampledFrames(record, window);
  if (options.sortA) {
    RequireAtoms(OwnAtoms(record, options.sortA), *options.sortA);
    RequireAtoms(OwnAtoms(record, options.sortB), *options.sortB);
    if (HasSingleAtom(record, options.sortA, options.sortB)) throw Error{SingleAtomMessage(*options.sortA)};
  }
  const bool oneSort = options.sortA == options.sortB;
  const int bins = options.bins;
  const double width = (options.maxDistance - options.minDistance) / bins;
  RadialDistribution rdf;
  rdf.binWidth = width;
  rdf.atomCount = static_cast<int>(OwnAtoms(record).size());
  std::vector<double> weighted(bins), perB(bins);
  rdf.pairCounts.assign(bins, 0);
  // Steps are counted in parallel, a batch at a time, and summed in their order, so the result is the same whatever
  // the number of threads; progress is told, and can cancel, between batches on the calling thread.
  const std::size_t batch = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t first = 0; first < frames.size(); first += batch) {
    ReportProgress(progress, static_cast<double>(first) / static_cast<double>(frames.size()));
    std::vector<std::future<StepCounts>> counting;
    for (std::size_t k = first; k < std::min(frames.size(), first + batch); ++k) {
      counting.push_back(std::async(std::launch::async,
                                    [&, frame = frames[k]] { return CountStep(record, frame, options, oneSort); }));
    }
    for (std::future<StepCounts>& future : counting) {
      const StepCounts step = future.get();
      if (step.counts.empty()) continue;  // nothing to pair in this step's window
      double running = 0;
      for (int j = 0; j < bins; ++j) {
        weighted[j] += step.counts[j] * step.volume / (step.countA * step.countB);
        running += step.counts[j];
        perB[j] += running / step.atomsB;
        rdf.pairCounts[j] += step.counts[j];
      }
      rdf.countA += step.countA;
      rdf.countB += step.countB;
      rdf.volume += step.volume;
      ++rdf.steps;
    }
  }
  if (rdf.steps == 0) {
    throw Error{options.useZWindow ? "No pair of atoms lies inside the z window!\n"
                                   : "There are no two atoms to pair!\n"};
  }
  const double steps = rdf.steps;
  rdf.countA /= steps;
  rdf.countB /= steps;
  rdf.volume /= steps;
  for (int j = 0; j < bins; ++j) {
    const double r = options.minDistance + j * width;
    const double shell = 4.0 / 3.0 * kPi * (std::pow(r + width, 3) - std::pow(r, 3));
    rdf.lowerEdges.push_back(r);
    rdf.g.push_back(weighted[j] / (shell * steps));
    rdf.coordination.push_back(perB[j] / steps);
  }
  return rdf;
}

PropertyItem PlotRadialDistribution(const molData& record, const RadialOptions& options, const Progress& progress) {
  const RadialDistribution rdf = ComputeRadialDistribution(record, options, progress);
  PropertyItem item = MakePlot(options);
  AddCurve(item, options.sortA ? PairName(*options.sortA, *options.sortB) : "RDF All to All", rdf);
  item.record.SetWindowFromData();
  return item;
}

PropertyItem PlotAllRadialDistributions(const molData& record, const RadialOptions& options, const Progress& progress) {
  PropertyItem item = MakePlot(options);
  const std::vector<int> elements = OwnElements(record);
  const double pairCount = static_cast<double>(elements.size() * (elements.size() + 1) / 2 + 1);
  double done = 0;
  // Pairs without a curve are named in one message once the others are drawn; when none is left, the last reason
  // is the error.
  std::vector<std::string> skipped;
  std::string reason;
  const auto add = [&](std::optional<int> a, std::optional<int> b, const std::string& name) {
    RadialOptions pair = options;
    pair.sortA = a;
    pair.sortB = b;
    const Progress part = [&](double fraction) { return !progress || progress((done + fraction) / pairCount); };
    if (HasSingleAtom(record, a, b)) {
      reason = SingleAtomMessage(*a);
      skipped.push_back(name + ": " + reason);
      ++done;
      return;
    }
    try {
      AddCurve(item, name, ComputeRadialDistribution(record, pair, part));
    } catch (const Error& error) {
      if (!options.useZWindow) throw;
      reason = error.what();
      skipped.push_back(name + ": " + reason);
    }
    ++done;
  };
  for (std::size_t i = 0; i < elements.size(); ++i) {
    for (std::size_t j = i; j < elements.size(); ++j) add(elements[i], elements[j], PairName(elements[i], elements[j]));
  }
  add(std::nullopt, std::nullopt, "RDF All to All");
  if (item.record.dataSets.empty()) throw Error{reason};
  if (!skipped.empty()) ShowMessage(std::accumulate(skipped.begin(), skipped.end(), std::string{}));
  item.record.SetWindowFromData();
  return item;
}

std::string WriteRadialDistributionText(const RadialDistribution& rdf) {
  std::string text;
  const double width = rdf.binWidth;
  for (std::size_t j = 0; j < rdf.g.size(); ++j) {
    text += Sprintf("%f %f %f %f %d %d %d %f %f %f %f %d\n", rdf.lowerEdges[j], rdf.g[j], rdf.coordination[j],
                    rdf.pairCounts[j], static_cast<int>(std::lround(rdf.countA)),
                    static_cast<int>(std::lround(rdf.countB)), rdf.atomCount, rdf.lowerEdges[j],
                    rdf.lowerEdges[j] + width, rdf.atomCount / rdf.volume, rdf.volume, rdf.steps);
  }
  return text;
}

}  // namespace osprey
