// Walsh diagrams: the geometry of each step from the job's Walsh variables, and one row of the chosen quantities per
// step under a key of the columns that is written once.
//
// A geometry value refers to variable k (from 1) when k = the integer part of |value| / 1000 is not 0; at step s it
// is replaced by that variable's value at s, whatever its sign and remainder.
#include <cmath>

#include "base/text.h"
#include "eht/crystal.h"

namespace osprey {

namespace {

// Beyond every variable when the value is too large to name one; the reference check then refuses it.
int Reference(double value) {
  const double k = std::floor(std::abs(value) / 1000.0);
  return k < 1e9 ? int(k) : 1000000000;
}

void Substitute(const EhtJob& job, double& value, int step) {
  const int k = Reference(value);
  if (k == 0) return;
  value = job.walshValues[std::size_t(k - 1) * job.numWalshSteps + step];
}

void SubstituteAtom(const EhtJob& job, EhtAtom& atom, bool zmatrix, int step) {
  if (zmatrix) {
    Substitute(job, atom.zmat.bondLength, step);
    Substitute(job, atom.zmat.alpha, step);
    Substitute(job, atom.zmat.beta, step);
  } else {
    for (double& x : atom.loc) Substitute(job, x, step);
  }
}

// The atoms of the cell that a step substitutes in: the raw atoms and the lattice-vector end atoms.
std::vector<int> WalshAtoms(const EhtCell& cell) {
  std::vector<int> atoms;
  for (int i = 0; i < cell.numRawAtoms; ++i) atoms.push_back(i);
  for (int k = 0; k < cell.dim; ++k) atoms.push_back(cell.numAtoms + k);
  return atoms;
}

struct KeyEntry {
  const char* key;
  ContributionKind kind;  // None: any kind
  int indices;            // how many indices the key line prints
};

// The key line of each print code that makes a column.
const KeyEntry* KeyOf(const WalshPrintItem& item) {
  static const KeyEntry kKeys[17] = {
      {"# %d Overlap Population between orbitals %d and %d\n", ContributionKind::Orbital, 2},
      {"# %d Reduced Overlap Population between atoms %d and %d\n", ContributionKind::Atom, 2},
      {"# %d Overlap matrix element between orbitals %d and %d\n", ContributionKind::Orbital, 2},
      {"# %d Net charge on atom: %d \n", ContributionKind::Atom, 1},
      {"# %d Charge matrix element between orbitals %d and %d\n", ContributionKind::Orbital, 2},
      {"# %d Reduced charge matrix element between atoms %d and %d\n", ContributionKind::Atom, 2},
      {"# %d Coefficient of AO %d in MO %d\n", ContributionKind::Orbital, 2},
      {"# %d Electrostatic Repulsion Energy.\n", ContributionKind::None, 0},
      {nullptr, ContributionKind::None, 0},
      {"# %d Distance between atoms %d and %d\n", ContributionKind::Atom, 2},
      {"# %d Hamiltonian matrix element between orbitals %d and %d\n", ContributionKind::Orbital, 2},
      {nullptr, ContributionKind::None, 0},
      {nullptr, ContributionKind::None, 0},
      {nullptr, ContributionKind::None, 0},
      {"# %d Total Energy.\n", ContributionKind::None, 0},
      {"# %d Energy of Orbital: %d.\n", ContributionKind::None, 1},
      {"# %d Coefficient of AO: %d in MO: %d.\n", ContributionKind::None, 2},
  };
  if (item.type < 0 || item.type > 16 || !kKeys[item.type].key) return nullptr;
  const KeyEntry& entry = kKeys[item.type];
  if (entry.kind != ContributionKind::None && entry.kind != item.kind) return nullptr;
  return &entry;
}

double At(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }

double ItemValue(const EhtRun& run, const WalshPrintItem& item) {
  const std::size_t n = run.numOrbs;
  const std::size_t i = item.which1, j = item.which2;
  const std::size_t lo = std::min(i, j), hi = std::max(i, j);
  const EhtProperties& props = run.properties;
  const std::size_t dim = run.eigenset.dim;
  switch (item.type) {
    case 0: return At(props.opMat, i * n + j);
    case 1: return At(props.ropMat, hi * (hi + 1) / 2 + lo);
    case 2: return At(run.overlap, lo * n + hi);
    case 3: return At(props.netChgs, i);
    case 4: return At(props.chgMat, i * n + j);
    case 5: {
      // Row: molecular orbital i; column: atom j, the sum of the charge matrix over j's orbitals.
      const auto [first, end] = GetAtomOrbitalRange(run, int(j));
      double sum = 0;
      for (int o = first; first >= 0 && o < end; ++o) sum += At(props.chgMat, i * n + o);
      return sum;
    }
    case 6:
    case 16: return At(run.eigenset.vectR, j * dim + i);
    case 7: return run.electrostaticE;
    case 9: return At(run.cell.distanceMat, hi * (hi + 1) / 2 + lo);
    case 10: return At(run.hamiltonian, lo * n + hi);
    case 14: return run.properties.totalE;
    case 15: return At(run.eigenset.val, i);
    default: return 0;
  }
}

}  // namespace

void FillWalshValues(std::span<double> values, double first, double last) {
  const std::size_t n = values.size();
  const double step = n > 1 ? (last - first) / double(n - 1) : 0.0;
  double value = first;
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = value;
    value += step;
  }
}

void CheckWalshReferences(const EhtRun& run) {
  const EhtJob& job = run.details;
  const EhtCell& cell = run.cell;
  auto check = [&](double value, const std::string& where) {
    const int k = Reference(value);
    if (k > job.numWalshVars)
      throw Error(Sprintf("WALSH: %s refers to Walsh variable %d, but the job has %d.", where, k, job.numWalshVars));
  };
  auto checkAtom = [&](const EhtAtom& atom, bool zmatrix, const std::string& where) {
    if (zmatrix) {
      check(atom.zmat.bondLength, where);
      check(atom.zmat.alpha, where);
      check(atom.zmat.beta, where);
    } else {
      for (double x : atom.loc) check(x, where);
    }
  };
  for (int a : WalshAtoms(cell))
    if (a < int(cell.atoms.size())) checkAtom(cell.atoms[a], cell.usingZmat, Sprintf("atom %d", a + 1));
  if (cell.usingXtalCoords)
    for (double x : cell.xtalDefn) check(x, "the crystal specification");
  for (const GeomFrag& frag : cell.geomFrags)
    for (const EhtAtom& atom : frag.atoms) checkAtom(atom, frag.usingZmat, "a geometry fragment");
  // The columns read the geometry of each step, which holds the fragment atoms too.
  const int atomCount = GeometryAtomCount(cell);
  for (const WalshPrintItem& item : job.walshPrintItems) {
    const KeyEntry* key = KeyOf(item);
    if (!key || key->indices == 0) continue;
    for (int p = 0; p < key->indices; ++p) {
      // A reduced charge-matrix column is a molecular orbital's share on an atom: its row counts orbitals.
      const bool atom = key->kind == ContributionKind::Atom && !(item.type == 5 && p == 0);
      const int limit = atom ? atomCount : run.numOrbs;
      const int index = p == 0 ? item.which1 : item.which2;
      if (index < 0 || index >= limit)
        throw Error(Sprintf("WALSH print: %s %d is out of range (1 to %d).",
                            atom             ? "atom"
                            : item.type == 5 ? "molecular orbital"
                                             : "orbital",
                            index + 1, limit));
    }
  }
}

void WalshUpdate(EhtRun& run, int step, bool report) {
  EhtJob& job = run.details;
  EhtCell& cell = run.cell;
  if (job.numWalshVars == 0) {
    ShowMessage("walsh_update called when there are no walsh variables.");
    return;
  }
  if (step < 0 || step >= job.numWalshSteps) throw Error(Sprintf("Walsh step %d does not exist.", step));
  const std::vector<int> atoms = WalshAtoms(cell);
  if (step == 0 && run.walshSaved.empty()) {
    for (int a : atoms) run.walshSaved.push_back(cell.atoms[a]);
    run.walshSavedXtal = cell.xtalDefn;
    run.walshSavedFrags = cell.geomFrags;
  }
  if (report) {
    run.Append("\n\n;-----------------------------------------------\n");
    run.Append(Sprintf("#Walsh_step:  %d ", step));
    for (int v = 0; v < job.numWalshVars; ++v)
      run.Append(Sprintf("%lg ", job.walshValues[std::size_t(v) * job.numWalshSteps + step]));
    run.Append("\n");
    run.Append(";-----------------------------------------------\n");
  }
  for (std::size_t i = 0; i < atoms.size() && i < run.walshSaved.size(); ++i) {
    EhtAtom& atom = cell.atoms[atoms[i]];
    atom = run.walshSaved[i];
    SubstituteAtom(job, atom, cell.usingZmat, step);
  }
  if (cell.usingXtalCoords) {
    cell.xtalDefn = run.walshSavedXtal;
    for (double& x : cell.xtalDefn) Substitute(job, x, step);
  }
  if (cell.usingZmat) CellZmatrixToCartesian(run, report);
  if (cell.usingXtalCoords) CrystalSpecToCartesian(run, report);
  if (job.findPrincAxes && cell.dim == 0) {
    // The orientation the symmetry analysis chose: p = axes^T (p + t).
    const auto& m = cell.princAxes;
    const Point3& t = cell.centringTranslation;
    for (int a : atoms) {
      Point3 p = cell.atoms[a].loc;
      for (int k = 0; k < 3; ++k) p[k] += t[k];
      cell.atoms[a].loc = {m[0] * p[0] + m[3] * p[1] + m[6] * p[2], m[1] * p[0] + m[4] * p[1] + m[7] * p[2],
                           m[2] * p[0] + m[5] * p[1] + m[8] * p[2]};
    }
  }
  if (!cell.geomFrags.empty()) {
    for (std::size_t f = 0; f < cell.geomFrags.size() && f < run.walshSavedFrags.size(); ++f) {
      GeomFrag& frag = cell.geomFrags[f];
      frag.atoms = run.walshSavedFrags[f].atoms;
      for (EhtAtom& atom : frag.atoms) SubstituteAtom(job, atom, frag.usingZmat, step);
    }
    ProcessGeomFrags(run);
    BuildOrbitalLookupTable(run);
  }
  if (report && !cell.usingZmat) {
    run.Append("\n# ********* Atomic positions this Walsh Step:  *********\n");
    for (int i = 0; i < cell.numAtoms; ++i) {
      const EhtAtom& a = cell.atoms[i];
      run.Append(Sprintf("%d %s %8.4f %8.4f %8.4g\n", i + 1, a.symbol, a.loc[0], a.loc[1], a.loc[2]));
    }
  }
}

void WalshOutput(EhtRun& run, int step) {
  const EhtJob& job = run.details;
  std::vector<std::string>& out = run.out.walsh;
  const int vars = job.numWalshVars;
  if (!run.walshKeyWritten) {
    out.clear();
    out.push_back("# Walsh output for job: " + job.title + "\n");
    out.push_back("# This is the key to the columns printed out below.\n");
    for (int v = 1; v <= vars; ++v) out.push_back(Sprintf("# %d  Walsh Variable %d\n", v, v));
    int h = vars + 1;
    for (const WalshPrintItem& item : job.walshPrintItems) {
      const KeyEntry* key = KeyOf(item);
      if (!key) continue;
      if (key->indices == 0) out.push_back(Sprintf(key->key, h));
      else if (key->indices == 1) out.push_back(Sprintf(key->key, h, item.which1 + 1));
      else out.push_back(Sprintf(key->key, h, item.which1 + 1, item.which2 + 1));
      ++h;
    }
    run.walshKeyWritten = true;
  }
  std::string row;
  for (int v = 0; v < vars; ++v) row += Sprintf("%8.6lf ", job.walshValues[std::size_t(v) * job.numWalshSteps + step]);
  for (const WalshPrintItem& item : job.walshPrintItems)
    if (KeyOf(item)) row += Sprintf("%8.6lf ", ItemValue(run, item));
  out.push_back(row + "\n");
}

}  // namespace osprey
