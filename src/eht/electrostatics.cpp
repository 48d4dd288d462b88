// The electrostatic two-body correction of a molecule: core-core repulsion less the attraction of each core to the
// other atom's free-atom valence cloud (Slater densities of its s and p shells). d and f shells are left out.
#include <algorithm>
#include <cmath>

#include "eht/engine.h"

namespace osprey {

namespace {

// The energy's own rounded units, in which its reports are given.
constexpr double kElectrostaticAngstromPerBohr = 0.52918;
constexpr double kElectrostaticEvPerHartree = 27.2;
// 2 zeta R beyond which the cloud's own term is left out.
constexpr double kFarCloud = 700;

struct FreeAtom {
  double occS = 0, occP = 0;
};

FreeAtom FreeAtomOccupation(const EhtAtom& atom) {
  FreeAtom free;
  int v = atom.numValence;
  const bool hasS = atom.shell(ShellKind::S).n != 0, hasP = atom.shell(ShellKind::P).n != 0;
  if (hasS) {
    if (v >= 2) {
      free.occS = 2;
      v -= 2;
    } else {
      free.occS = v;
      return free;
    }
  }
  if (hasP) free.occP = std::min(v, 6);
  return free;
}

// Energy of the free atom's valence electrons in its s and p levels.
double FreeAtomEnergy(const EhtAtom& atom) {
  double energy = 0;
  int rest = atom.numValence;
  if (atom.shell(ShellKind::S).n != 0) {
    energy = (atom.numValence >= 2 ? 2 : 1) * atom.shell(ShellKind::S).hii;
    rest = atom.numValence >= 2 ? atom.numValence - 2 : 0;
  }
  if (atom.shell(ShellKind::P).n != 0) energy += rest * atom.shell(ShellKind::P).hii;
  return energy;
}

double CloudPotential(EhtRun& run, const EhtAtom& atom, const FreeAtom& free, double r) {
  double potential = 0;
  const Shell& s = atom.shell(ShellKind::S);
  const Shell& p = atom.shell(ShellKind::P);
  if (s.n != 0) potential += free.occS * SlaterShellPotential(s.n, s.zeta1, r);
  if (p.n != 0) potential += free.occP * SlaterShellPotential(p.n, p.zeta1, r);
  if (atom.shell(ShellKind::D).n != 0) run.Warn("You can't optimize structures with d orbitals yet... sorry.");
  return potential;
}

}  // namespace

double SlaterShellPotential(int n, double zeta, double r) {
  const double x = 2 * zeta * r;
  // Far out the cloud is a point charge: exp(-x) times the polynomial is below 1e-250 of 1/r, and the polynomial
  // alone would overflow before the exponential vanishes.
  if (x > kFarCloud) return 1 / r;
  double sum = 0, factorial = 1;  // (2n - k)!
  for (int i = 1; i <= 2 * n - 1; ++i) factorial *= i;
  for (int k = 1; k <= 2 * n; ++k) {
    sum += k * std::pow(x, 2 * n - k) / factorial;
    if (2 * n - k > 0) factorial /= (2 * n - k);
  }
  return 1 / r - std::exp(-2 * zeta * r) * sum / (2 * n * r);
}

std::vector<double> AOOccupations(const EhtRun& run) {
  std::vector<double> occupations(run.numOrbs, 0.0);
  for (int a = 0; a < run.cell.numAtoms; ++a) {
    const int first = run.orbitalLookup[a];
    if (first < 0) continue;
    const EhtAtom& atom = run.cell.atoms[a];
    const FreeAtom free = FreeAtomOccupation(atom);
    const bool hasS = atom.shell(ShellKind::S).n != 0;
    if (hasS) occupations[first] = free.occS;
    if (atom.shell(ShellKind::P).n != 0) occupations[first + (hasS ? 1 : 0)] = free.occP;
  }
  return occupations;
}

double FillAtomicLevels(const EhtRun& run) {
  std::vector<double> levels;
  for (int a = 0; a < run.cell.numAtoms; ++a) {
    if (run.orbitalLookup[a] < 0) continue;
    const EhtAtom& atom = run.cell.atoms[a];
    for (ShellKind kind : {ShellKind::S, ShellKind::P, ShellKind::D})
      if (atom.shell(kind).n != 0) levels.insert(levels.end(), kShellSize[int(kind)], atom.shell(kind).hii);
  }
  std::sort(levels.begin(), levels.end());
  double electrons = run.cell.numElectrons, sum = 0;
  for (double level : levels) {
    if (electrons <= 0) break;
    const double taken = electrons > 2 ? 2.0 : electrons;
    sum += taken * level;
    electrons -= taken;
  }
  return sum;
}

void EvalElectrostatics(EhtRun& run) {
  const auto& atoms = run.cell.atoms;
  const int count = run.cell.numAtoms;
  double free = 0;
  std::vector<FreeAtom> clouds(count);
  for (int a = 0; a < count; ++a) {
    if (run.orbitalLookup[a] < 0) continue;
    free += FreeAtomEnergy(atoms[a]);
    clouds[a] = FreeAtomOccupation(atoms[a]);
  }
  double levels = 0;
  for (int i = 0; i < run.numOrbs; ++i) levels += run.eigenset.val[i] * run.orbitalOccups[i];
  run.eHMOE = levels - free;
  double repulsion = 0;
  for (int i = 0; i < count; ++i) {
    if (run.orbitalLookup[i] < 0) continue;
    for (int j = i + 1; j < count; ++j) {
      if (run.orbitalLookup[j] < 0) continue;
      const double r = run.cell.distanceMat[std::size_t(j) * (j + 1) / 2 + i] / kElectrostaticAngstromPerBohr;
      const double zi = atoms[i].numValence, zj = atoms[j].numValence;
      const double pi = CloudPotential(run, atoms[i], clouds[i], r);
      const double pj = CloudPotential(run, atoms[j], clouds[j], r);
      repulsion += kElectrostaticEvPerHartree * (zi * zj / r - 0.5 * (zi * pj + zj * pi));
    }
  }
  run.electrostaticE = repulsion;
  run.totalE = run.eHMOE + run.electrostaticE;
}

}  // namespace osprey
