// Overlap blocks between the orbitals of atoms moved by a translation (rows) and those of the home cell (columns),
// with the distance cut-off RHO and the overlaps that the job switches off.
#include <cmath>

#include "base/constants.h"
#include "eht/engine.h"

namespace osprey {

namespace {


// First orbital of each shell of an atom, -1 where the shell is absent.
std::array<int, kShellKinds> ShellOffsets(const EhtAtom& atom, int first) {
  std::array<int, kShellKinds> offsets{-1, -1, -1, -1};
  for (int l = 0; l < kShellKinds; ++l) {
    if (atom.shells[l].n == 0) continue;
    offsets[l] = first;
    first += kShellSize[l];
  }
  return offsets;
}

void FillAtomPair(const EhtRun& run, std::vector<double>& block, int p, int q, const Point3& d) {
  const int n = run.numOrbs;
  const EhtAtom& rowAtom = run.cell.atoms[p];
  const EhtAtom& columnAtom = run.cell.atoms[q];
  const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const BondFrame frame = MakeBondFrame(d);
  const auto rows = ShellOffsets(rowAtom, run.orbitalLookup[p]);
  const auto columns = ShellOffsets(columnAtom, run.orbitalLookup[q]);
  for (int la = 0; la < kShellKinds; ++la) {
    if (rows[la] < 0) continue;
    for (int lb = 0; lb < kShellKinds; ++lb) {
      if (columns[lb] < 0) continue;
      const auto bond = CalcAtomPairOverlap(rowAtom, columnAtom, kSlaterBohrPerAngstrom * r, la, lb);
      const std::vector<double> pair = ShellPairBlock(la, lb, bond, frame);
      const int nb = kShellSize[lb];
      for (int mu = 0; mu < kShellSize[la]; ++mu)
        for (int nu = 0; nu < nb; ++nu)
          block[std::size_t(rows[la] + mu) * n + columns[lb] + nu] = pair[mu * nb + nu];
    }
  }
}

}  // namespace

std::array<int, 2> GetAtomOrbitalRange(const EhtRun& run, int atom) {
  if (atom < 0 || atom >= int(run.orbitalLookup.size()) || run.orbitalLookup[atom] < 0) return {-1, -1};
  for (std::size_t next = atom + 1; next < run.orbitalLookup.size(); ++next)
    if (run.orbitalLookup[next] >= 0) return {run.orbitalLookup[atom], run.orbitalLookup[next]};
  return {run.orbitalLookup[atom], run.numOrbs};
}

void CalcCellOverlaps(const EhtRun& run, std::vector<double>& block, bool lowerOnly, const Point3& t) {
  const int n = run.numOrbs;
  block.assign(std::size_t(n) * n, 0.0);
  const auto& atoms = run.cell.atoms;
  for (int p = 0; p < run.cell.numAtoms; ++p) {
    if (run.orbitalLookup[p] < 0) continue;
    for (int q = 0; q < (lowerOnly ? p : run.cell.numAtoms); ++q) {
      if (run.orbitalLookup[q] < 0) continue;
      const Point3 d{atoms[p].loc[0] + t[0] - atoms[q].loc[0], atoms[p].loc[1] + t[1] - atoms[q].loc[1],
                     atoms[p].loc[2] + t[2] - atoms[q].loc[2]};
      const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      if (r < 1e-6 || r > run.details.rho) continue;
      FillAtomPair(run, block, p, q, d);
    }
  }
  if (!lowerOnly) {
    for (int i = 0; i < n; ++i) {
      block[std::size_t(i) * n + i] *= 2;
      for (int j = i + 1; j < n; ++j) {
        const double upper = block[std::size_t(i) * n + j], lower = block[std::size_t(j) * n + i];
        block[std::size_t(i) * n + j] = lower + upper;
        block[std::size_t(j) * n + i] = lower - upper;
      }
    }
  }
  if (!run.details.overlapsOff.empty()) ZeroOverlaps(run, block, lowerOnly);
}

void ZeroOverlaps(const EhtRun& run, std::vector<double>& block, bool home) {
  const std::size_t n = run.numOrbs;
  for (const OverlapOff& entry : run.details.overlapsOff) {
    if (entry.interCell == home) continue;
    if (entry.type == ContributionKind::Orbital) {
      block[entry.which1 * n + entry.which2] = 0;
      block[entry.which2 * n + entry.which1] = 0;
    } else if (entry.type == ContributionKind::Atom) {
      const auto [b1, e1] = GetAtomOrbitalRange(run, entry.which1);
      const auto [b2, e2] = GetAtomOrbitalRange(run, entry.which2);
      if (b1 < 0 || b2 < 0) continue;
      for (int i = b1; i < e1; ++i)
        for (int j = b2; j < e2; ++j) block[i * n + j] = block[j * n + i] = 0;
    }
  }
}

void BuildMolecularOverlap(EhtRun& run) {
  if (std::abs(run.details.rho) <= 0.001) run.details.rho = 10.0;
  CalcCellOverlaps(run, run.overlap, true, {0, 0, 0});
  const std::size_t n = run.numOrbs;
  for (std::size_t i = 0; i < n; ++i) {
    run.overlap[i * n + i] = 1.0;
    for (std::size_t j = 0; j < i; ++j) {
      run.overlap[j * n + i] = run.overlap[i * n + j];
      run.overlap[i * n + j] = 0;
    }
  }
}

}  // namespace osprey
