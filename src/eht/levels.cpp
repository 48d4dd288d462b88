// The pool of levels of all k points: what each k point keeps, the sorted list, its filling with the cell's electrons,
// and the averages over the filled levels (energy, orbital occupations, net charges, overlap populations).
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "eht/crystal.h"

namespace osprey {

namespace {

std::array<int, kShellKinds> ShellStarts(const EhtAtom& atom, int first) {
  std::array<int, kShellKinds> starts{-1, -1, -1, -1};
  for (int l = 0; l < kShellKinds; ++l) {
    if (atom.shells[l].n == 0) continue;
    starts[l] = first;
    first += kShellSize[l];
  }
  return starts;
}

// The electrons per cell that a level holds: its occupation (0 to 2) times its k point's share of the weights.
double Share(const EnergyLevel& level, double w) { return level.occupation * level.weight / w; }

}  // namespace

double SumOfWeights(const EhtRun& run) {
  double w = 0;
  for (const KPoint& point : run.details.kpoints) w += point.weight;
  return w;
}

void StoreAvgPropInfo(EhtRun& run, int k) {
  if (run.kData.size() < run.details.kpoints.size()) run.kData.resize(run.details.kpoints.size());
  KPointData& data = run.kData.at(k);
  data.energies = run.eigenset.val;
  if (run.details.justAvgE) return;
  data.vectR = run.eigenset.vectR;
  data.vectI = run.eigenset.vectI;
  data.chgMat = run.properties.chgMat.size() == data.vectR.size()
                    ? run.properties.chgMat
                    : MultMatrixVectors(run.overlap, run.numOrbs, run.eigenset);
  if (run.details.numFmoFrags == 0) return;
  data.fmoVectR = run.fmoVectR;
  data.fmoVectI = run.fmoVectI;
  data.fmoChgMat = run.fmoChgMat;
}

void SortEnergyLevels(EhtRun& run) {
  run.levels.clear();
  for (std::size_t k = 0; k < run.kData.size(); ++k)
    for (std::size_t m = 0; m < run.kData[k].energies.size(); ++m)
      run.levels.push_back({int(k), int(m), run.kData[k].energies[m], run.details.kpoints[k].weight, 0});
  std::stable_sort(run.levels.begin(), run.levels.end(),
                   [](const EnergyLevel& a, const EnergyLevel& b) { return a.energy < b.energy; });
}

double FillEnergyLevels(EhtRun& run, double electrons) {
  const double w = SumOfWeights(run);
  if (!(w > 0)) throw Error(Sprintf("The k-point weights add up to %g; they must add up to more than 0.", w));
  for (EnergyLevel& level : run.levels) level.occupation = 0;
  for (KPoint& point : run.details.kpoints) point.numFilledBands = 0;
  const double tiny = 1e-12 * std::max(electrons, 1.0);
  double left = electrons;
  int hoco = -1;
  for (int i = 0; i < int(run.levels.size()) && left > tiny; ++i) {
    EnergyLevel& level = run.levels[i];
    const double capacity = 2 * level.weight / w;
    if (capacity <= 0) continue;
    if (left >= capacity - tiny) {
      level.occupation = 2;
      left = std::max(left - capacity, 0.0);
    } else {
      level.occupation = 2 * left / capacity;
      left = 0;
    }
    hoco = i;
  }
  if (hoco < 0) return run.levels.empty() ? 0.0 : run.levels.front().energy;
  const double top = run.levels[hoco].energy;
  int lo = hoco, hi = hoco + 1;
  while (hi < int(run.levels.size()) && std::abs(top - run.levels[hi].energy) < 1e-6) ++hi;
  while (lo > 0 && std::abs(top - run.levels[lo - 1].energy) < 1e-6) --lo;
  if (hi - lo > 1) {
    run.Append(Sprintf("; >>>>> The HOCO was found to be %d-fold degenerate.\n", hi - lo));
    // The block's electrons, shared so that every level of it is filled to the same fraction.
    double placed = 0, weights = 0;
    for (int i = lo; i < hi; ++i)
      placed += run.levels[i].occupation * run.levels[i].weight, weights += run.levels[i].weight;
    if (weights > 0)
      for (int i = lo; i < hi; ++i) run.levels[i].occupation = placed / weights;
  }
  for (int i = 0; i <= hoco; ++i) run.details.kpoints[run.levels[i].k].numFilledBands += 0.5 * run.levels[i].occupation;
  return top;
}

void AccumulateAvgOccupations(EhtRun& run) {
  const double w = SumOfWeights(run);
  const std::size_t n = run.numOrbs;
  run.orbitalOccups.assign(n, 0.0);
  double energy = 0;
  for (const EnergyLevel& level : run.levels) {
    if (level.occupation <= 1e-4) continue;
    const double share = Share(level, w);
    energy += level.energy * share;
    if (run.details.justAvgE) continue;
    const double* weights = run.kData[level.k].chgMat.data() + std::size_t(level.mo) * n;
    for (std::size_t j = 0; j < n; ++j) run.orbitalOccups[j] += weights[j] * share;
  }
  run.properties.totalE = energy;
}

void CalcAvgFmoOccups(EhtRun& run) {
  const std::size_t n = run.numOrbs;
  const double w = SumOfWeights(run);
  std::vector<double> occupations(n, 0.0);
  for (const EnergyLevel& level : run.levels) {
    if (level.occupation <= 1e-4) continue;
    const std::vector<double>& weights = run.kData[level.k].fmoChgMat;
    if (weights.size() < (std::size_t(level.mo) + 1) * n) continue;
    const double share = Share(level, w);
    for (std::size_t j = 0; j < n; ++j) occupations[j] += weights[std::size_t(level.mo) * n + j] * share;
  }
  const std::size_t fragments = std::min(std::size_t(run.details.numFmoFrags), run.fragments.size());
  std::vector<double> sums(fragments, 0.0);
  run.Append("# Fragment MO Occupations\n");
  for (std::size_t f = 0, p = 0; f < fragments; p += run.fragments[f].size, ++f) {
    run.Append(Sprintf(";Fragment: %d\n", int(f + 1)));
    for (int j = 0; j < run.fragments[f].size && p + j < n; ++j) {
      run.Append(Sprintf("%d % -6.4lf\n", j + 1, occupations[p + j]));
      sums[f] += occupations[p + j];
    }
  }
  run.Append("\n# AVERAGE FRAGMENT NET CHARGES (Based upon user supplied number of electrons)\n");
  for (std::size_t f = 0; f < fragments; ++f)
    run.Append(Sprintf("%d % -6.4lf\n", int(f + 1), run.details.fmoFrags[f].numElectrons - sums[f]));
}

void PrintAvgProperties(EhtRun& run) {
  const EhtCell& cell = run.cell;
  run.Append(Sprintf("#Average Energy:  %lf eV\n\n", run.properties.totalE));
  if (run.details.justAvgE) return;
  run.Append("# Atomic Orbital Occupations\n");
  run.Append(";        s      px      py      pz    dx2-y2    dz2     dxy     dxz     dyz\n");
  run.properties.netChgs.resize(cell.atoms.size(), 0.0);
  const auto& occ = run.orbitalOccups;
  double total = 0;
  bool anyF = false;
  for (int i = 0; i < cell.numAtoms; ++i) {
    const auto [first, end] = GetAtomOrbitalRange(run, i);
    if (first < 0) continue;
    const EhtAtom& atom = cell.atoms[i];
    const auto starts = ShellStarts(atom, first);
    std::string line = Sprintf("%d %s ", i + 1, atom.symbol);
    for (int l = 0; l < 3; ++l)
      for (int c = 0; c < kShellSize[l]; ++c) line += Sprintf("% -6.4lf ", starts[l] < 0 ? 0.0 : occ[starts[l] + c]);
    run.Append(line + "\n");
    double sum = 0;
    for (int j = first; j < end; ++j) sum += occ[j];
    run.properties.netChgs[i] = atom.numValence - sum;
    total += sum;
    anyF = anyF || starts[3] >= 0;
  }
  if (anyF) {
    run.Append(";       fz3    fxz2    fyz2    fxyz   fz(x2-y2)  fx(x2-3y2)  fy(3x2-y2)\n");
    static constexpr const char* kFormats[7] = {"% -6.4lf ",  "% -6.4lf ",  "% -6.4lf ", "% -8.4lf ",
                                                "% -11.4lf ", "% -11.4lf ", "% -12.4lf "};
    for (int i = 0; i < cell.numAtoms; ++i) {
      const auto [first, end] = GetAtomOrbitalRange(run, i);
      const auto starts = ShellStarts(cell.atoms[i], first);
      if (first < 0 || starts[3] < 0) continue;
      std::string line = Sprintf("%d %s ", i + 1, cell.atoms[i].symbol);
      for (int c = 0; c < 7; ++c) line += Sprintf(kFormats[c], occ[starts[3] + c]);
      run.Append(line + "\n");
    }
  }
  run.Append("\n# AVERAGE NET CHARGES\n");
  for (int i = 0; i < cell.numAtoms; ++i)
    run.Append(Sprintf("%d %s %lf\n", i + 1, cell.atoms[i].symbol, run.properties.netChgs[i]));
  run.Append(Sprintf("There are a total of %f electrons.\n", total));
}

void PrintAvgOPMatrix(EhtRun& run) {
  const std::size_t n = run.numOrbs;
  const double w = SumOfWeights(run);
  const std::vector<double>& s = run.homeOverlap;
  std::vector<double> op(n * n, 0.0);
  for (const EnergyLevel& level : run.levels) {
    if (level.occupation <= 1e-4) continue;
    const double share = Share(level, w);
    const KPointData& data = run.kData[level.k];
    const double* re = data.vectR.data() + std::size_t(level.mo) * n;
    const double* im = data.vectI.data() + std::size_t(level.mo) * n;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i; j < n; ++j) {
        const double p = re[i] * re[j] + im[i] * im[j];
        op[i * n + j] += p * (i == j ? share : 2 * share) * s[i * n + j];
      }
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) op[j * n + i] = op[i * n + j];
  run.properties.opMat = op;
  run.properties.ropMat = SumAtomPopulations(run, op);
  const EhtJob& job = run.details;
  if (job.printAvgOPMat) {
    run.Append("\n; Average Mulliken Overlap Population Matrix W/in the Unit Cell.\n");
    PrintLabeledMatrix(run, op, int(n), int(n), false, 1e-5, job.lineWidth);
  }
  if (job.printAvgROPMat) {
    run.Append("\n; Average Reduced Mulliken Overlap Population Matrix W/in the Unit Cell.\n");
    PrintAtomMatrix(run, run.properties.ropMat, run.cell.numAtoms, run.cell.numAtoms, nullptr, nullptr, job.lineWidth);
  }
  run.Append("\n");
}

std::vector<std::array<std::size_t, 2>> GroupLevels(std::span<const EnergyLevel> levels) {
  std::vector<std::array<std::size_t, 2>> groups;
  for (std::size_t begin = 0; begin < levels.size();) {
    std::size_t end = begin + 1;
    while (end < levels.size() && std::abs(levels[end].energy - levels[begin].energy) < 0.001) ++end;
    groups.push_back({begin, end});
    begin = end;
  }
  return groups;
}

}  // namespace osprey
