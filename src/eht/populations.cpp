// Occupations, Mulliken populations, their modified form and the charge matrix of a solved point, and the report
// that prints them.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "eht/symmetry.h"

namespace osprey {

// Elements of modulus at or below the threshold become 0; in a packed matrix the modulus of (i, j) joins both parts.
void SparsifyHermitianPacked(std::vector<double>& matrix, int n, double threshold) {
  const double t2 = threshold * threshold;
  for (std::size_t i = 0; i < std::size_t(n); ++i) {
    for (std::size_t j = i + 1; j < std::size_t(n); ++j) {
      double& re = matrix[i * n + j];
      double& im = matrix[j * n + i];
      if (re * re + im * im <= t2) re = im = 0;
    }
    double& d = matrix[i * n + i];
    if (d * d <= t2) d = 0;
  }
}

void SparsifyMatrix(std::vector<double>& matrix, double threshold) {
  for (double& v : matrix)
    if (v * v <= threshold * threshold) v = 0;
}

void CheckHomoDegeneracy(EhtRun& run, std::vector<double>& occupations, double electrons, const Eigenset& eigenset,
                         bool applyOverrides) {
  const int count = int(occupations.size());
  double x = electrons;
  if (x > 0 && count >= 1) {
    int homo = 0;
    for (int i = 0; i < count && x > 0; ++i) {
      occupations[i] = x < 2 ? x : 2;
      x -= occupations[i];
      homo = i;
    }
    const double e = eigenset.val[homo];
    int lo = homo, hi = homo + 1;
    while (hi < count && std::abs(eigenset.val[hi] - e) < 1e-6) ++hi;
    while (lo - 1 >= 0 && std::abs(eigenset.val[lo - 1] - e) < 1e-6) --lo;
    if (hi - lo > 1) {
      run.Append(Sprintf("; >>>>> The HOMO was found to be %d-fold degenerate.\n", hi - lo));
      double sum = 0;
      for (int i = lo; i < hi; ++i) sum += occupations[i];
      for (int i = lo; i < hi; ++i) occupations[i] = sum / (hi - lo);
    }
  }
  if (!applyOverrides) return;
  for (const OrbitalOccupation& entry : run.details.orbitalOccups)
    if (entry.orbital >= 0 && entry.orbital < count) occupations[entry.orbital] = entry.occup;
}

void CalcMullikenPopulations(const EhtRun& run, std::span<const double> s, std::span<const double> occupations,
                             const Eigenset& eigenset, std::vector<double>& op, std::vector<double>& net,
                             std::vector<double>& gross) {
  const std::size_t n = run.numOrbs, d = eigenset.dim;
  gross.assign(n, 0.0);
  op.assign(n * n, 0.0);
  // The complex density matrix P(i, j) = sum over levels of o c_i conj(c_j).
  std::vector<double> densityRe(n * n, 0.0), densityIm(n * n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    if (occupations[k] == 0) continue;
    const double* re = &eigenset.vectR[k * d];
    const double* im = &eigenset.vectI[k * d];
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        densityRe[i * n + j] += occupations[k] * (re[i] * re[j] + im[i] * im[j]);
        densityIm[i * n + j] += occupations[k] * (im[i] * re[j] - re[i] * im[j]);
      }
  }
  // Re(P(i, j) S(j, i)), with S(j, i) = conj(S(i, j)) from the packed storage; the populations then sum to the
  // electron count at any k point.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const double sRe = s[std::min(i, j) * n + std::max(i, j)];
      const double sIm = i == j ? 0.0 : i < j ? s[j * n + i] : -s[i * n + j];
      const double pij = densityRe[i * n + j] * sRe + densityIm[i * n + j] * sIm;
      op[i * n + j] = i == j ? pij : 2 * pij;
      gross[i] += pij;
    }
  }
  net.resize(run.cell.atoms.size(), 0.0);
  for (int a = 0; a < run.cell.numAtoms; ++a) {
    const auto [first, end] = GetAtomOrbitalRange(run, a);
    if (first < 0) continue;
    double sum = 0;
    for (int i = first; i < end; ++i) sum += gross[i];
    net[a] = run.cell.atoms[a].numValence - sum;
  }
}

std::vector<double> SumAtomPopulations(const EhtRun& run, std::span<const double> op) {
  const std::size_t n = run.numOrbs;
  std::vector<double> reduced;
  std::vector<std::array<int, 2>> ranges;
  for (int a = 0; a < run.cell.numAtoms; ++a) {
    const auto range = GetAtomOrbitalRange(run, a);
    if (range[0] < 0) continue;
    for (const auto& other : ranges) {
      double sum = 0;
      for (int i = range[0]; i < range[1]; ++i)
        for (int j = other[0]; j < other[1]; ++j) sum += op[i * n + j];
      reduced.push_back(sum);
    }
    double diagonal = 0;
    for (int i = range[0]; i < range[1]; ++i) diagonal += op[i * n + i];
    reduced.push_back(diagonal);
    ranges.push_back(range);
  }
  return reduced;
}

void ModifiedMullikenSplit(const EhtRun& run, std::span<const double> p, std::vector<double>& q,
                           std::vector<double>& charges) {
  const std::size_t n = run.numOrbs;
  q.assign(n * n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t l = 0; l < n; ++l) {
      if (k == l) {
        q[k * n + k] = p[k * n + k];
        continue;
      }
      // Two orbitals without net population share nothing.
      const double denominator = p[k * n + k] + p[l * n + l];
      q[k * n + l] = denominator != 0 ? p[k * n + l] / denominator : 0.0;
    }
  }
  charges.resize(run.cell.atoms.size(), 0.0);
  for (int a = 0; a < run.cell.numAtoms; ++a) {
    const auto [first, end] = GetAtomOrbitalRange(run, a);
    if (first < 0) continue;
    double sum = 0;
    for (int k = first; k < end; ++k) {
      sum += q[k * n + k];
      for (std::size_t l = 0; l < n; ++l)
        if (l != std::size_t(k)) sum += q[k * n + l] * q[k * n + k];
    }
    charges[a] = run.cell.atoms[a].numValence - sum;
  }
}

std::vector<double> MultMatrixVectors(std::span<const double> s, int n, const Eigenset& eigenset) {
  const std::size_t m = n, d = eigenset.dim;
  std::vector<double> q(m * m, 0.0);
  auto sRe = [&](std::size_t i, std::size_t j) { return s[std::min(i, j) * m + std::max(i, j)]; };
  // Imaginary part of S(i, j): stored below the diagonal for i < j, conjugated for i > j.
  auto sIm = [&](std::size_t i, std::size_t j) {
    if (i == j) return 0.0;
    return i < j ? s[j * m + i] : -s[i * m + j];
  };
  for (std::size_t k = 0; k < m; ++k) {
    const double* re = &eigenset.vectR[k * d];
    const double* im = &eigenset.vectI[k * d];
    for (std::size_t i = 0; i < m; ++i) {
      double sumRe = 0, sumIm = 0;
      for (std::size_t j = 0; j < m; ++j) {
        sumRe += sRe(i, j) * re[j] - sIm(i, j) * im[j];
        sumIm += sRe(i, j) * im[j] + sIm(i, j) * re[j];
      }
      q[k * m + i] = re[i] * sumRe + im[i] * sumIm;
    }
  }
  return q;
}

std::vector<double> WrittenImaginaryParts(const Eigenset& eigenset) {
  std::vector<double> im(eigenset.vectI.size());
  std::transform(eigenset.vectI.begin(), eigenset.vectI.end(), im.begin(), [](double v) { return v == 0 ? 0.0 : -v; });
  return im;
}

namespace {

bool Transposed(int flag) { return (flag & kTransposedBit) != 0; }

void PrintWavefunctions(EhtRun& run) {
  const EhtJob& job = run.details;
  const int n = run.numOrbs;
  run.Append(Transposed(job.printWavefunctions)
                 ? ";\t*** Wavefunctions ***  (AO's in rows, MO's in columns, energies INCREASE to the right)\n"
                 : ";\t*** Wavefunctions *** (MO's in rows, AO's in columns, energies INCREASE down)\n");
  run.Append(";\t***> REAL:\n");
  PrintOrbitalMatrix(run, run.eigenset.vectR, n, n, 1e-4, Transposed(job.printWavefunctions), 2, job.lineWidth);
  if (job.executionMode != ExecutionMode::Molecular) {
    run.Append(";\t***> IMAGINARY:\n");
    PrintOrbitalMatrix(run, WrittenImaginaryParts(run.eigenset), n, n, 1e-4, Transposed(job.printWavefunctions), 2, job.lineWidth);
  }
}

void PrintEnergies(EhtRun& run) {
  run.Append("\n");
  run.Append("#\t******* Energies (in eV)  and Occupation Numbers *******\n");
  double total = 0;
  for (int i = 0; i < run.numOrbs; ++i) {
    run.Append(Sprintf("%d:--->  %8.6lg  [%4.3lf Electrons]\n", i + 1, run.eigenset.val[i], run.orbitalOccups[i]));
    total += run.orbitalOccups[i] * run.eigenset.val[i];
  }
  run.Append(Sprintf("Total_Energy: %8.6lg\n", total));
  run.properties.totalE = total;
  run.totalE = total;
}

void PrintCharges(EhtRun& run, const std::vector<double>& charges) {
  double sum = 0;
  for (int a = 0; a < run.cell.numAtoms; ++a) {
    const double charge = a < int(charges.size()) ? charges[a] : 0.0;
    run.Append(Sprintf("%d %s: %8.6lf\n", a + 1, run.cell.atoms[a].symbol, charge));
    sum += charge;
  }
  run.Append(Sprintf(";      Total Charge is: %8.6lf\n", sum));
}

void ComputePopulations(EhtRun& run) {
  const EhtJob& job = run.details;
  EhtProperties& props = run.properties;
  const bool modified = job.printModOPMat || job.printModROPMat || job.printModNetChgs;
  if (!(job.printOPMat || job.printROPMat || job.printNetChgs || job.varyZeta || modified)) return;
  CalcMullikenPopulations(run, run.overlap, run.orbitalOccups, run.eigenset, props.opMat, props.netChgs, run.gross);
  if (job.printROPMat) props.ropMat = SumAtomPopulations(run, props.opMat);
  if (modified) ModifiedMullikenSplit(run, props.opMat, props.modOPMat, props.modNetChgs);
  if (job.printModROPMat) props.modROPMat = SumAtomPopulations(run, props.modOPMat);
}

void PrintPopulations(EhtRun& run) {
  const EhtJob& job = run.details;
  const EhtProperties& props = run.properties;
  const double e = run.cell.numElectrons;
  const int n = run.numOrbs, atoms = run.cell.numAtoms;
  if (job.printOPMat) {
    run.Append("\n\n");
    run.Append("; \t\tq-q-q-q-q-q-q-q  Mulliken Analysis q-q-q-q-q-q-q-q\n");
    run.Append("\n");
    run.Append(Sprintf(";    Mulliken Overlap Population Matrix for %6.3lf electrons:\n", e));
    PrintOrbitalMatrix(run, props.opMat, n, n, 1e-5, Transposed(job.printOPMat), 3, job.lineWidth);
  }
  if (job.printROPMat) {
    run.Append("\n");
    run.Append(Sprintf(";   Reduced Mulliken Overlap Population Matrix for %6.3lf electrons:\n", e));
    PrintAtomMatrix(run, props.ropMat, atoms, atoms, nullptr, nullptr, job.lineWidth);
  }
  if (job.printNetChgs) {
    run.Append("\n");
    run.Append(Sprintf(";    Net Atomic Charges for %6.3lf electrons:\n", e));
    PrintCharges(run, props.netChgs);
  }
  if (job.printModOPMat) {
    run.Append("\n\n; \t\tq-q-q-q-q-q  Modified Mulliken Analysis q-q-q-q-q-q\n");
    run.Append(Sprintf("\n;    Modified Mulliken Overlap Population Matrix for %6.3lf electrons:\n", e));
    PrintOrbitalMatrix(run, props.modOPMat, n, n, 1e-5, Transposed(job.printModOPMat), 3, job.lineWidth);
  }
  if (job.printModROPMat) {
    run.Append(Sprintf("\n;   Reduced Modified Mulliken Overlap Population Matrix for %6.3lf electrons:\n", e));
    PrintAtomMatrix(run, props.modROPMat, atoms, atoms, nullptr, nullptr, job.lineWidth);
  }
  if (job.printModNetChgs) {
    run.Append(Sprintf("\n;   Modified Mulliken Net Atomic Charges for %6.3lf electrons:\n", e));
    PrintCharges(run, props.modNetChgs);
  }
}

void ChargeMatrix(EhtRun& run) {
  const EhtJob& job = run.details;
  // The averages keep every point's orbital weights unless the job asks for the average energy alone.
  if (!(job.printChgMat || job.printReducedChgMat || (job.avgProps && !job.justAvgE))) return;
  run.properties.chgMat = MultMatrixVectors(run.overlap, run.numOrbs, run.eigenset);
  if (job.sparsifyValue > 0) SparsifyMatrix(run.properties.chgMat, job.sparsifyValue);
  if (!(job.printChgMat || job.printReducedChgMat)) return;
  run.Append("\n\n; \t\tq-q-q-q-q-q-q-q  Charge Matrix q-q-q-q-q-q-q-q\n");
  if (!job.printChgMat) return;
  run.Append(";  Complete Charge Matrix Independant of Occupation\n");
  PrintOrbitalMatrix(run, run.properties.chgMat, run.numOrbs, run.numOrbs, 1e-5, Transposed(job.printChgMat), 2,
                     job.lineWidth);
}

}  // namespace

void PrintWavefunctionsAndMulliken(EhtRun& run) {
  const EhtJob& job = run.details;
  if (job.printWavefunctions) PrintWavefunctions(run);
  run.totalE = 0;
  run.orbitalOccups.assign(run.numOrbs, 0.0);
  CheckHomoDegeneracy(run, run.orbitalOccups, run.cell.numElectrons, run.eigenset);
  if (job.executionMode == ExecutionMode::Molecular || job.printLevels) PrintEnergies(run);
  if (job.useSymmetry && job.executionMode == ExecutionMode::Molecular) FindMOSymmetries(run, run.eigenset);
  ComputePopulations(run);
  PrintPopulations(run);
  ChargeMatrix(run);
}

}  // namespace osprey
