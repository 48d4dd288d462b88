// The radial distribution function g(r) between two sorts of atom over the steps of a trajectory, and the running
// coordination number n(r): how many A atoms lie within r of one B atom. Every periodic image within the largest
// distance counts, so g stays right beyond half the cell.
//
// g = h V / (shell volume x cA x cB x steps), taken step by step with each step's own cell volume, where h counts
// ordered pairs and cB = nB, or nA - 1 for one sort. An ideal gas gives 1.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "tools/trajectory/frames.h"

namespace osprey {

struct RadialOptions {
  std::optional<int> sortA;  // elements; both empty: all atoms with all atoms
  std::optional<int> sortB;
  double minDistance = 0.0;  // angstrom
  double maxDistance = 7.0;
  int bins = 700;
  StepWindow steps;
  // Only atoms whose stored z lies strictly inside count, and the volume is the slab's: |a x b| (zMax - zMin).
  bool useZWindow = false;
  double zMin = 0;
  double zMax = 0;
};

struct RadialDistribution {
  std::vector<double> lowerEdges;  // angstrom
  double binWidth = 0;
  std::vector<double> g;
  std::vector<double> coordination;  // cumulative to the upper edge of the bin
  std::vector<double> pairCounts;    // h, summed over the steps
  double countA = 0;                 // the means over the steps
  double countB = 0;
  int atomCount = 0;
  double volume = 0;  // cubic angstrom, the mean over the steps
  int steps = 0;
};

// Throws Error with the dialog's messages.
RadialDistribution ComputeRadialDistribution(const molData& record, const RadialOptions& options,
                                             const Progress& progress = {});

// "Calc It": one curve named "RDF A B" (symbols).
PropertyItem PlotRadialDistribution(const molData& record, const RadialOptions& options, const Progress& progress = {});
// "Calc It All": a curve for every pair of elements, in the order of their first appearance, then "RDF All to All".
// Elements without atoms inside the z window give no curve.
PropertyItem PlotAllRadialDistributions(const molData& record, const RadialOptions& options,
                                        const Progress& progress = {});

// One line a bin: "%f %f %f %f %d %d %d %f %f %f %f %d\n" of r, g, n, h, cA, cB, N, r, r + width, density, V, steps.
std::string WriteRadialDistributionText(const RadialDistribution& rdf);

}  // namespace osprey
