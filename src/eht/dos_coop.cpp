// Densities of states (total, projected, moments) and COOP curves, as stick values over the grouped levels.
#include <cmath>

#include "base/constants.h"
#include "base/text.h"
#include "eht/crystal.h"

namespace osprey {

namespace {

// The weight of one projection contribution in one level, from the level's charge-matrix row.
double ContributionWeight(const EhtRun& run, const ProjectedDos& dos, int contribution, const EnergyLevel& level) {
  const std::size_t n = run.numOrbs;
  const double* row = run.kData[level.k].chgMat.data() + std::size_t(level.mo) * n;
  if (dos.type == ContributionKind::Orbital) return row[contribution];
  if (dos.type == ContributionKind::Atom) {
    const auto [first, end] = GetAtomOrbitalRange(run, contribution);
    double sum = 0;
    for (int j = first; j >= 0 && j < end; ++j) sum += row[j];
    return sum;
  }
  if (dos.type == ContributionKind::Fmo) {
    // The fragment orbital's share of the level: its row of the charge matrix in the fragment-orbital basis.
    const std::vector<double>& fmo = run.kData[level.k].fmoChgMat;
    const std::size_t at = std::size_t(level.mo) * n + contribution;
    return at < fmo.size() ? fmo[at] : 0.0;
  }
  return 0;
}

bool IsHome(const CoopTerm& term) { return term.cellVect == Point3{0, 0, 0}; }

std::array<int, 3> Translation(const CoopTerm& term) {
  return {int(term.cellVect[0]), int(term.cellVect[1]), int(term.cellVect[2])};
}

// Raw overlaps of the term's translation: the molecule's or the home cell's symmetric S, or O of the cell.
std::vector<double> TermOverlap(const EhtRun& run, const CoopTerm& term) {
  if (run.details.executionMode == ExecutionMode::Molecular) {
    const std::size_t n = run.numOrbs;
    std::vector<double> s(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      s[i * n + i] = 1.0;
      for (std::size_t j = i + 1; j < n; ++j) s[i * n + j] = s[j * n + i] = run.overlap[i * n + j];
    }
    return s;
  }
  return DenseCellOverlap(run.overlapCells, OverlapCellIndex(run.cell, Translation(term)));
}

int OwnerAtom(const EhtRun& run, int orbital) {
  for (int a = 0; a < run.cell.numAtoms; ++a) {
    const auto [first, end] = GetAtomOrbitalRange(run, a);
    if (first >= 0 && orbital >= first && orbital < end) return a;
  }
  return -1;
}

// Sum over the curve's members of value x weight of the level's k point, for the members' overlaps.
double CurveValue(const EhtRun& run, const Coop& curve, const std::vector<std::vector<double>>& overlaps,
                  const EnergyLevel& level) {
  double sum = 0;
  for (std::size_t t = 0; t < curve.terms.size(); ++t) sum += EvalCoop(run, curve.terms[t], level, overlaps[t]);
  return sum * level.weight;
}

std::vector<std::vector<double>> CurveOverlaps(EhtRun& run, Coop& curve) {
  std::vector<std::vector<double>> overlaps;
  for (CoopTerm& term : curve.terms) {
    CanonicalizePairVector(term);
    overlaps.push_back(TermOverlap(run, term));
  }
  return overlaps;
}

// Normalisation of a curve: one over the number of members and the sum of the k-point weights.
double CurveFactor(const EhtRun& run, const Coop& curve) {
  return 1.0 / (double(curve.terms.size()) * SumOfWeights(run));
}

double CurveAverage(const EhtRun& run, const Coop& curve, const std::vector<std::vector<double>>& overlaps) {
  double sum = 0;
  for (const EnergyLevel& level : run.levels)
    if (level.occupation != 0) sum += CurveValue(run, curve, overlaps, level) * level.occupation * 0.5;
  return sum * CurveFactor(run, curve);
}

}  // namespace

void GenTotalDos(EhtRun& run) {
  const EhtJob& job = run.details;
  const double w = SumOfWeights(run);
  run.Append("\n### TOTAL DENSITY OF STATES \n");
  run.Append(Sprintf("%d states are present.\n", 2 * run.numOrbs));
  run.Append("#BEGIN CURVE\n");
  std::vector<double> heights, energies;
  for (const auto& [begin, end] : GroupLevels(run.levels)) {
    double height = 0;
    for (std::size_t i = begin; i < end; ++i) height += run.levels[i].weight / w;
    run.Append(Sprintf("%lf %lf\n", height, run.levels[begin].energy));
    heights.push_back(height);
    energies.push_back(run.levels[begin].energy);
  }
  run.Append("#END CURVE\n");
  if (!job.doMoments) return;
  const int count = std::max(job.numMoments, 1);
  run.moments.assign(count + 1, 0.0);
  for (double h : heights) run.moments[0] += h;
  if (run.moments[0] == 0) return;
  for (std::size_t i = 0; i < heights.size(); ++i) run.moments[1] += heights[i] * energies[i];
  run.moments[1] /= run.moments[0];
  for (std::size_t i = 0; i < heights.size(); ++i)
    for (int p = 2; p <= count; ++p) run.moments[p] += heights[i] * std::pow(energies[i] - run.moments[1], p);
  for (int p = 2; p <= count; ++p) run.moments[p] /= run.moments[0];
}

void GenProjDos(EhtRun& run) {
  const double w = SumOfWeights(run);
  for (const ProjectedDos& dos : run.details.projDos) {
    run.Append("\n### PROJECTED DENSITY OF STATES \n");
    double states = 2 * dos.weightSum;
    if (dos.type == ContributionKind::Atom) {
      double sum = 0;
      for (std::size_t c = 0; c < dos.contributions.size(); ++c) {
        const auto [first, end] = GetAtomOrbitalRange(run, dos.contributions[c]);
        sum += std::trunc((first < 0 ? 0 : end - first) * dos.weights[c]);
      }
      states = 2.0 * sum;
    }
    run.Append(Sprintf("%lf states are present.\n", states));
    run.Append(dos.type == ContributionKind::Orbital ? "ORBITAL "
               : dos.type == ContributionKind::Atom  ? "ATOM "
                                                     : "FMO ");
    for (std::size_t c = 0; c < dos.contributions.size(); ++c)
      run.Append(Sprintf("%d %lf,", dos.contributions[c] + 1, dos.weights[c]));
    run.Append("\n");
    run.Append("#BEGIN CURVE\n");
    for (const auto& [begin, end] : GroupLevels(run.levels)) {
      double height = 0;
      for (std::size_t i = begin; i < end; ++i) {
        double c = 0;
        for (std::size_t j = 0; j < dos.contributions.size(); ++j)
          c += dos.weights[j] * ContributionWeight(run, dos, dos.contributions[j], run.levels[i]);
        height += c * run.levels[i].weight / w;
      }
      run.Append(Sprintf("%lf %lf\n", height, run.levels[begin].energy));
    }
    run.Append("#END CURVE\n");
    run.Append(" \n");
  }
}

void CanonicalizePairVector(CoopTerm& term) {
  const Point3& v = term.cellVect;
  if (v[2] < 0 || (v[2] == 0 && v[1] < 0) || (v[2] == 0 && v[1] == 0 && v[0] < 0)) {
    term.cellVect = {-v[0], -v[1], -v[2]};
    std::swap(term.contrib1, term.contrib2);
  }
}

namespace {

using Coefficient = std::array<double, 2>;  // real and imaginary part

// Fragment orbitals f1 and f2: their coefficients u and v in the level, and the overlap population of the atomic
// orbitals that make them up, each pair weighted by the fragments' own coefficients.
template <class Term>
double FmoPairSum(const EhtRun& run, const CoopTerm& term, const EnergyLevel& level, const Term& pairTerm) {
  const std::optional<std::pair<int, int>> first = LocateFragmentOrbital(run, term.contrib1);
  const std::optional<std::pair<int, int>> second = LocateFragmentOrbital(run, term.contrib2);
  const KPointData& data = run.kData[level.k];
  const std::size_t n = run.numOrbs, row = std::size_t(level.mo) * n;
  if (!first || !second || data.fmoVectR.size() < row + n || data.fmoVectI.size() < row + n) return 0;
  const auto [fragment1, local1] = *first;
  const auto [fragment2, local2] = *second;
  const FragmentOrbitals& f1 = run.fragments[fragment1];
  const FragmentOrbitals& f2 = run.fragments[fragment2];
  const std::vector<int> orbitals1 = FragmentOrbitalList(run, run.details.fmoFrags[fragment1]);
  const std::vector<int> orbitals2 = FragmentOrbitalList(run, run.details.fmoFrags[fragment2]);
  const Coefficient u{data.fmoVectR[row + term.contrib1], data.fmoVectI[row + term.contrib1]};
  const Coefficient v{data.fmoVectR[row + term.contrib2], data.fmoVectI[row + term.contrib2]};
  double sum = 0;
  for (int x = 0; x < f1.size && x < int(orbitals1.size()); ++x)
    for (int y = 0; y < f2.size && y < int(orbitals2.size()); ++y) {
      // The fragments' own coefficients: fragment orbital l in row l.
      const double g = f1.eigenset.vectR[std::size_t(local1) * f1.size + x] *
                       f2.eigenset.vectR[std::size_t(local2) * f2.size + y];
      if (g == 0) continue;
      const int p = orbitals1[x], q = orbitals2[y];
      sum += g * pairTerm(u, v, std::size_t(p), std::size_t(q), p == q);
    }
  return sum;
}

}  // namespace

double EvalCoop(const EhtRun& run, const CoopTerm& term, const EnergyLevel& level, std::span<const double> overlap) {
  const std::size_t n = run.numOrbs;
  const KPointData& data = run.kData[level.k];
  const double* re = data.vectR.data() + std::size_t(level.mo) * n;
  const double* im = data.vectI.data() + std::size_t(level.mo) * n;
  const Point3& k = run.details.kpoints[level.k].loc;
  const Point3& r = term.cellVect;
  const double theta = 2 * kPi * (r[0] * k[0] + r[1] * k[1] + r[2] * k[2]);
  const double cosine = std::cos(theta), sine = std::sin(theta);
  const bool home = IsHome(term);
  const std::vector<double> hii = term.hamilWeighted ? OrbitalHii(run) : std::vector<double>{};
  // The overlap population of orbital p in the home cell with orbital q in the term's cell, for coefficients u of p
  // and v of q: 2 Re(conj(u) v exp(-i theta)) <p, 0 | q, R>, twice (both orders of the pair); the phase is that of
  // the Bloch sums of S(k).
  auto population = [&](const Coefficient& u, const Coefficient& v, std::size_t p, std::size_t q, bool sameAtom) {
    const double a = u[0] * v[0] + u[1] * v[1];
    const double b = u[0] * v[1] - v[0] * u[1];
    const double t = a * cosine + b * sine;
    double value = home && p == q ? 2 * a : 4 * overlap[q * n + p] * t;
    if (term.hamilWeighted)
      value *= home && (p == q || sameAtom)
                   ? hii[p]
                   : WolfsbergHelmholzFactor(hii[p], hii[q], run.details.theConst, run.details.weightedHij);
    return value;
  };
  auto pair = [&](std::size_t p, std::size_t q, bool sameAtom) {
    return population({re[p], im[p]}, {re[q], im[q]}, p, q, sameAtom);
  };
  if (term.type == ContributionKind::Orbital) {
    const bool same = OwnerAtom(run, term.contrib1) == OwnerAtom(run, term.contrib2) && term.contrib1 == term.contrib2;
    return pair(term.contrib1, term.contrib2, same);
  }
  if (term.type == ContributionKind::Fmo) return FmoPairSum(run, term, level, population);
  if (term.type != ContributionKind::Atom) return 0;
  const auto [b1, e1] = GetAtomOrbitalRange(run, term.contrib1);
  const auto [b2, e2] = GetAtomOrbitalRange(run, term.contrib2);
  if (b1 < 0 || b2 < 0) return 0;
  double sum = 0;
  for (int i = b1; i < e1; ++i)
    for (int j = b2; j < e2; ++j) sum += pair(i, j, term.contrib1 == term.contrib2);
  return sum;
}

void GenCoopCurves(EhtRun& run) {
  run.Append("# COOP (Crystal Orbital Overlap Population) results\n");
  run.Append(Sprintf("%d curves will be generated.\n", int(run.details.coops.size())));
  for (Coop& curve : run.details.coops) {
    curve.avgValue = 0;
    run.Append("; Contributions to this COOP are: \n");
    for (const CoopTerm& term : curve.terms) {
      run.Append("; COOP between");
      run.Append(term.type == ContributionKind::Orbital ? " orbitals "
                 : term.type == ContributionKind::Atom  ? " atoms "
                 : term.type == ContributionKind::Fmo   ? " FMO's "
                                                        : "");
      run.Append(Sprintf("%d and %d in cell: ", term.contrib1 + 1, term.contrib2 + 1));
      run.Append(Sprintf("( %lg %lg %lg ).\n", term.cellVect[0], term.cellVect[1], term.cellVect[2]));
    }
    const auto overlaps = CurveOverlaps(run, curve);
    const double factor = CurveFactor(run, curve);
    run.Append("#BEGIN CURVE\n");
    for (const auto& [begin, end] : GroupLevels(run.levels)) {
      double height = 0;
      for (std::size_t i = begin; i < end; ++i) height += CurveValue(run, curve, overlaps, run.levels[i]);
      run.Append(Sprintf("%lg %lg\n", height * factor, run.levels[begin].energy));
    }
    curve.avgValue = CurveAverage(run, curve, overlaps);
    run.Append("#END CURVE\n");
  }
}

void EvalAvgCoops(EhtRun& run) {
  for (Coop& curve : run.details.coops) {
    const auto overlaps = CurveOverlaps(run, curve);
    curve.avgValue = CurveAverage(run, curve, overlaps);
  }
}

}  // namespace osprey
