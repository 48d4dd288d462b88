// The extended-Hueckel Hamiltonian: Hii on the diagonal, the Wolfsberg-Helmholz product F(i, j) S(i, j) elsewhere.
#include "eht/engine.h"

namespace osprey {

double WolfsbergHelmholzFactor(double hi, double hj, double k, bool weighted) {
  const double sum = hi + hj;
  if (!weighted) return k * 0.5 * sum;
  // A zero denominator (two orbitals of Hii 0) gives the factor of the unweighted formula, which is 0 there too.
  const double d = sum != 0 ? (hi - hj) / sum : 0.0;
  return ((d * d + k) + (1 - k) * d * d * d * d) * 0.5 * sum;
}

std::vector<double> OrbitalHii(const EhtRun& run) {
  std::vector<double> hii(run.numOrbs, 0.0);
  for (std::size_t atom = 0; atom < run.orbitalLookup.size() && atom < run.cell.atoms.size(); ++atom) {
    int orbital = run.orbitalLookup[atom];
    if (orbital < 0) continue;
    for (int l = 0; l < kShellKinds; ++l) {
      const Shell& shell = run.cell.atoms[atom].shells[l];
      if (shell.n == 0) continue;
      for (int c = 0; c < kShellSize[l]; ++c) hii[orbital++] = shell.hii;
    }
  }
  return hii;
}

void BuildMolecularHamiltonian(EhtRun& run) {
  const std::size_t n = run.numOrbs;
  const std::vector<double> hii = OrbitalHii(run);
  run.hamiltonian.assign(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    run.hamiltonian[i * n + i] = hii[i];
    for (std::size_t j = 0; j < i; ++j) {
      const double f = WolfsbergHelmholzFactor(hii[i], hii[j], run.details.theConst, run.details.weightedHij);
      run.hamiltonian[j * n + i] = f * run.overlap[j * n + i];
      run.hamiltonian[i * n + j] = f * run.overlap[i * n + j];
    }
  }
}

}  // namespace osprey
