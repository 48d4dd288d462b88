// Band structures: the k points along the lines between the special points, and the levels at each of them.
#include "base/text.h"
#include "eht/crystal.h"

namespace osprey {

std::vector<Point3> GenBandKpointPath(const BandInfo& band) {
  const auto& special = band.specialPoints;
  const int p = band.pointsPerLine;
  std::vector<Point3> path;
  if (special.size() < 2 || p < 1) return path;
  for (std::size_t i = 0; i + 1 < special.size(); ++i) {
    Point3 step{};
    for (int x = 0; x < 3; ++x) step[x] = (special[i + 1].loc[x] - special[i].loc[x]) / p;
    Point3 point = special[i].loc;
    for (int j = 0; j < p; ++j) {
      path.push_back(point);
      for (int x = 0; x < 3; ++x) point[x] += step[x];
    }
  }
  path.push_back(special.back().loc);
  return path;
}

void GenerateBandStructure(EhtRun& run) {
  const BandInfo& band = *run.details.bandInfo;
  const int n = run.numOrbs;
  auto& lines = run.out.band;
  lines.push_back("#BAND_DATA\n");
  lines.push_back(";Band structure calculation results\n");
  lines.push_back(Sprintf("%d Special points were done with\n", int(band.specialPoints.size())));
  lines.push_back(Sprintf("%d k points connecting them. There are\n", band.pointsPerLine));
  lines.push_back(Sprintf("%d orbitals in the unit cell.\n", n));
  for (const SpecialPoint& point : band.specialPoints)
    lines.push_back(Sprintf("%s %lf %lf %lf\n", point.name, point.loc[0], point.loc[1], point.loc[2]));
  lines.push_back("; Begin band data.\n");
  const std::vector<double> factors = FactorMatrix(run);
  Eigenset levels;
  for (const Point3& k : GenBandKpointPath(band)) {
    // THIN keeps no overlap cells: they are made again at each point, as its k-point loop does.
    const std::vector<double> s = run.details.executionMode == ExecutionMode::Thin
                                      ? BuildOverlapKPacked(BuildOverlapCells(run, true), k)
                                      : BuildOverlapKPacked(run.overlapCells, k);
    const std::vector<double> h = BuildHamiltonianKPacked(s, factors, n, run.details.theConst);
    if (!SolveComplexGeneralized(h, s, n, levels))
      throw Error(Sprintf("Problems in the diagonalization of the band structure at k = (%g %g %g), try more overlaps.",
                          k[0], k[1], k[2]));
    RequireFiniteLevels(levels, Sprintf("of the band structure at k = (%g %g %g)", k[0], k[1], k[2]));
    lines.push_back(Sprintf("; K point: %lf %lf %lf\n", k[0], k[1], k[2]));
    for (double e : levels.val) lines.push_back(Sprintf("%10.8lg\n", e));
  }
}

}  // namespace osprey
