// Overlap cells, Bloch sums S(k) and H(k), the complex generalized eigenproblem and the loop over the job's k points.
#include <cmath>
#include <complex>
#include <map>

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>

#include "base/constants.h"
#include "base/text.h"
#include "eht/crystal.h"

namespace osprey {

namespace {

// Overlaps below this are left out of the cells; their effect on a level is far below the printed digits.
constexpr double kNegligibleOverlap = 1e-10;

double Length(const Point3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::array<int, kShellKinds> ShellOffsets(const EhtAtom& atom, int first) {
  std::array<int, kShellKinds> offsets{-1, -1, -1, -1};
  for (int l = 0; l < kShellKinds; ++l) {
    if (atom.shells[l].n == 0) continue;
    offsets[l] = first;
    first += kShellSize[l];
  }
  return offsets;
}

// The shortest lattice vector (capped at 100 A, earlier vectors win ties) sets the default cut-off.
void SetRho(EhtRun& run, bool report) {
  const EhtCell& cell = run.cell;
  double shortest = std::min(Length(CellLatticeVector(cell, 0)), 100.0);
  int d = 0;
  for (int i = 1; i < cell.dim; ++i) {
    const double length = Length(CellLatticeVector(cell, i));
    if (shortest > length) shortest = length, d = i;
  }
  if (!std::isfinite(run.details.rho)) throw Error("RHO: the cut-off must be a number.");
  if (std::abs(run.details.rho) <= 0.001) run.details.rho = shortest * (cell.overlaps[d] + 1) + 0.01;
  if (report) run.Append(Sprintf("\n\n; RHO = %lf\n", run.details.rho));
}

// The translations of the overlap range in their numbering order: the home cell, then one of each t and -t.
std::vector<std::array<int, 3>> CellOrder(int dim, const std::array<int, 3>& n) {
  std::vector<std::array<int, 3>> order{{0, 0, 0}};
  if (dim >= 1)
    for (int a = 1; a <= n[0]; ++a) order.push_back({a, 0, 0});
  if (dim >= 2)
    for (int a = n[0]; a >= -n[0]; --a)
      for (int b = 1; b <= n[1]; ++b) order.push_back({a, b, 0});
  if (dim >= 3)
    for (int c = 1; c <= n[2]; ++c)
      for (int a = n[0]; a >= -n[0]; --a)
        for (int b = n[1]; b >= -n[1]; --b) order.push_back({a, b, c});
  return order;
}

// Parameters that decide an atom's overlaps; atoms that share them share their distance ranges.
std::vector<double> OverlapKey(const EhtAtom& atom) {
  std::vector<double> key;
  for (const Shell& s : atom.shells) key.insert(key.end(), {double(s.n), s.zeta1, s.zeta2, s.c1, s.c2});
  return key;
}

double LargestOverlap(const EhtAtom& p, const EhtAtom& q, double r) {
  double largest = 0;
  for (int la = 0; la < kShellKinds; ++la) {
    if (p.shells[la].n == 0) continue;
    for (int lb = 0; lb < kShellKinds; ++lb) {
      if (q.shells[lb].n == 0) continue;
      for (double v : CalcAtomPairOverlap(p, q, kSlaterBohrPerAngstrom * r, la, lb)) largest = std::max(largest, std::abs(v));
    }
  }
  return largest;
}

// The distance beyond which every overlap of the two atoms' shells stays negligible, found on a 0.1 A scan that
// ends 3 A after the last value that is not.
double NegligibleDistance(const EhtAtom& p, const EhtAtom& q, double rho) {
  constexpr double kStep = 0.1;
  double last = 0;
  for (double r = kStep; r <= rho + kStep; r += kStep) {
    if (LargestOverlap(p, q, r) >= kNegligibleOverlap)
      last = r;
    else if (r - last > 3.0)
      break;
  }
  return std::min(rho, last + kStep);
}

struct PairCutoffs {
  std::vector<int> kind;                 // per atom
  std::vector<std::vector<double>> cut;  // per pair of kinds
};

PairCutoffs FindCutoffs(const EhtRun& run) {
  const auto& atoms = run.cell.atoms;
  std::map<std::vector<double>, int> kinds;
  std::vector<int> representative;
  PairCutoffs cutoffs;
  for (int a = 0; a < run.cell.numAtoms; ++a) {
    const auto [it, added] = kinds.emplace(OverlapKey(atoms[a]), int(kinds.size()));
    if (added) representative.push_back(a);
    cutoffs.kind.push_back(it->second);
  }
  const std::size_t k = representative.size();
  cutoffs.cut.assign(k, std::vector<double>(k, 0.0));
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j <= i; ++j)
      cutoffs.cut[i][j] = cutoffs.cut[j][i] =
          NegligibleDistance(atoms[representative[i]], atoms[representative[j]], run.details.rho);
  return cutoffs;
}

// "ZERO OVERLAPS": entries without INTER act on the home cell, entries with it on both cross overlaps of t and -t.
void ZeroPairBlock(const EhtRun& run, double* block, int p, int q, bool home, int firstP, int countP, int firstQ,
                   int countQ) {
  for (const OverlapOff& entry : run.details.overlapsOff) {
    if (entry.interCell == home) continue;
    if (entry.type == ContributionKind::Atom) {
      if ((p == entry.which1 && q == entry.which2) || (p == entry.which2 && q == entry.which1))
        std::fill(block, block + std::size_t(countP) * countQ, 0.0);
    } else if (entry.type == ContributionKind::Orbital) {
      for (int i = 0; i < countP; ++i)
        for (int j = 0; j < countQ; ++j) {
          const int oi = firstP + i, oj = firstQ + j;
          if ((oi == entry.which1 && oj == entry.which2) || (oi == entry.which2 && oj == entry.which1))
            block[std::size_t(i) * countQ + j] = 0;
        }
    }
  }
}

void AddPair(const EhtRun& run, OverlapCells& cells, OverlapCell& cell, int p, int q, const Point3& d, bool home) {
  const auto& atoms = run.cell.atoms;
  const int countP = cells.orbitalCount[p], countQ = cells.orbitalCount[q];
  const std::size_t offset = cells.values.size();
  cells.values.resize(offset + std::size_t(countP) * countQ, 0.0);
  const BondFrame frame = MakeBondFrame(d);
  const double r = Length(d);
  const auto rows = ShellOffsets(atoms[p], 0), columns = ShellOffsets(atoms[q], 0);
  for (int la = 0; la < kShellKinds; ++la) {
    if (rows[la] < 0) continue;
    for (int lb = 0; lb < kShellKinds; ++lb) {
      if (columns[lb] < 0) continue;
      const auto bond = CalcAtomPairOverlap(atoms[p], atoms[q], kSlaterBohrPerAngstrom * r, la, lb);
      const std::vector<double> pair = ShellPairBlock(la, lb, bond, frame);
      const int nb = kShellSize[lb];
      for (int mu = 0; mu < kShellSize[la]; ++mu)
        for (int nu = 0; nu < nb; ++nu)
          cells.values[offset + std::size_t(rows[la] + mu) * countQ + columns[lb] + nu] = pair[mu * nb + nu];
    }
  }
  if (!run.details.overlapsOff.empty())
    ZeroPairBlock(run, cells.values.data() + offset, p, q, home, cells.firstOrbital[p], countP, cells.firstOrbital[q],
                  countQ);
  cell.pairs.push_back({p, q, offset});
}

Eigen::MatrixXcd Unpack(std::span<const double> packed, int n) {
  Eigen::MatrixXcd m(n, n);
  for (int i = 0; i < n; ++i) {
    m(i, i) = packed[std::size_t(i) * n + i];
    for (int j = i + 1; j < n; ++j) {
      m(i, j) = {packed[std::size_t(i) * n + j], packed[std::size_t(j) * n + i]};
      m(j, i) = std::conj(m(i, j));
    }
  }
  return m;
}

std::vector<double> Pack(const Eigen::MatrixXcd& m) {
  const int n = int(m.rows());
  std::vector<double> packed(std::size_t(n) * n);
  for (int i = 0; i < n; ++i) {
    packed[std::size_t(i) * n + i] = m(i, i).real();
    for (int j = i + 1; j < n; ++j) {
      packed[std::size_t(i) * n + j] = m(i, j).real();
      packed[std::size_t(j) * n + i] = m(i, j).imag();
    }
  }
  return packed;
}

// S(k) = sum over R of exp(-2 pi i k.R) <i, 0 | j, R>, the sign in which the report writes S(K) and H(K) (the
// textbook's S(-k)); the wave functions it writes, the conjugates of the solutions, are then the textbook's at k.
// A cell t stands for R = t, where <i, 0 | j, t> = O(j, i), and for R = -t, where <i, 0 | j, -t> = O(i, j): it adds
// exp(i theta) O(i, j) + exp(-i theta) O(j, i), theta = 2 pi k.t.
Eigen::MatrixXcd BuildOverlapK(const OverlapCells& cells, const Point3& k) {
  const int n = cells.n;
  Eigen::MatrixXcd s = Eigen::MatrixXcd::Identity(n, n);
  for (std::size_t c = 0; c < cells.cells.size(); ++c) {
    const OverlapCell& cell = cells.cells[c];
    const double theta = 2 * kPi * (k[0] * cell.cell[0] + k[1] * cell.cell[1] + k[2] * cell.cell[2]);
    const std::complex<double> phase = c == 0 ? 1.0 : std::polar(1.0, theta);
    for (const OverlapPairBlock& pair : cell.pairs) {
      const int fp = cells.firstOrbital[pair.rowAtom], np = cells.orbitalCount[pair.rowAtom];
      const int fq = cells.firstOrbital[pair.columnAtom], nq = cells.orbitalCount[pair.columnAtom];
      const double* o = cells.values.data() + pair.offset;
      for (int i = 0; i < np; ++i)
        for (int j = 0; j < nq; ++j) {
          const double v = o[i * nq + j];
          s(fp + i, fq + j) += phase * v;
          s(fq + j, fp + i) += std::conj(phase) * v;
        }
    }
  }
  return s;
}


}  // namespace

int OverlapCellIndex(const EhtCell& cell, const std::array<int, 3>& t) {
  std::array<int, 3> u = t;
  if (u[2] < 0 || (u[2] == 0 && u[1] < 0) || (u[2] == 0 && u[1] == 0 && u[0] < 0)) u = {-t[0], -t[1], -t[2]};
  for (int i = 0; i < 3; ++i) {
    const int limit = i < cell.dim ? cell.overlaps[i] : 0;
    if (std::abs(u[i]) > limit) return -1;
  }
  return CellImageIndex(cell.overlaps, {double(u[0]), double(u[1]), double(u[2])});
}

void CheckOverlapCounts(const EhtCell& cell) {
  for (int i = 0; i < cell.dim; ++i)
    if (cell.overlaps[i] < 0 || cell.overlaps[i] > 1000)
      throw Error(
          Sprintf("LATTICE: %d overlap cells along lattice vector %d; give 0 to 1000.", cell.overlaps[i], i + 1));
  const double na = cell.overlaps[0], nb = cell.overlaps[1], nc = cell.overlaps[2];
  if (1 + na + (2 * na + 1) * nb + (2 * na + 1) * (2 * nb + 1) * nc > 1e6)
    throw Error(Sprintf("LATTICE: the overlap counts %g %g %g ask for more than a million cells.", na, nb, nc));
}

OverlapCells BuildOverlapCells(EhtRun& run, bool reportRho) {
  EhtCell& cell = run.cell;
  CheckOverlapCounts(cell);
  if (cell.dim >= 1)
    SetRho(run, reportRho);
  else if (std::abs(run.details.rho) <= 0.001)
    run.details.rho = 10.0;
  OverlapCells cells;
  cells.n = run.numOrbs;
  for (int a = 0; a < cell.numAtoms; ++a) {
    cells.firstOrbital.push_back(run.orbitalLookup[a]);
    cells.orbitalCount.push_back(run.orbitalLookup[a] < 0 ? 0 : cell.atoms[a].OrbitalCount());
  }
  const PairCutoffs cutoffs = FindCutoffs(run);
  double widest = 0, spread = 0;
  for (const auto& row : cutoffs.cut)
    for (double c : row) widest = std::max(widest, c);
  const std::array<Point3, 3> lattice{cell.dim >= 1 ? CellLatticeVector(cell, 0) : Point3{},
                                      cell.dim >= 2 ? CellLatticeVector(cell, 1) : Point3{},
                                      cell.dim >= 3 ? CellLatticeVector(cell, 2) : Point3{}};
  for (int a = 0; a < cell.numAtoms; ++a) {
    Point3 d{};
    for (int x = 0; x < 3; ++x) d[x] = cell.atoms[a].loc[x] - cell.atoms[0].loc[x];
    spread = std::max(spread, Length(d));
  }
  for (const auto& t : CellOrder(cell.dim, cell.overlaps)) {
    OverlapCell& out = cells.cells.emplace_back();
    out.cell = t;
    const bool home = t == std::array<int, 3>{0, 0, 0};
    Point3 shift{};
    for (int x = 0; x < 3; ++x) shift[x] = t[0] * lattice[0][x] + t[1] * lattice[1][x] + t[2] * lattice[2][x];
    // No atom pair of a cell this far away comes within the widest cut-off.
    if (Length(shift) - 2 * spread > widest) continue;
    for (int p = 0; p < cell.numAtoms; ++p) {
      if (cells.orbitalCount[p] == 0) continue;
      for (int q = 0; q < (home ? p : cell.numAtoms); ++q) {
        if (cells.orbitalCount[q] == 0) continue;
        Point3 d{};
        for (int x = 0; x < 3; ++x) d[x] = cell.atoms[p].loc[x] + shift[x] - cell.atoms[q].loc[x];
        const double r = Length(d);
        if (r < 1e-6 || r > cutoffs.cut[cutoffs.kind[p]][cutoffs.kind[q]]) continue;
        AddPair(run, cells, out, p, q, d, home);
      }
    }
  }
  return cells;
}

std::vector<double> DenseCellOverlap(const OverlapCells& cells, int index) {
  const std::size_t n = cells.n;
  std::vector<double> o(n * n, 0.0);
  if (index < 0 || index >= int(cells.cells.size())) return o;
  for (const OverlapPairBlock& pair : cells.cells[index].pairs) {
    const int fp = cells.firstOrbital[pair.rowAtom], np = cells.orbitalCount[pair.rowAtom];
    const int fq = cells.firstOrbital[pair.columnAtom], nq = cells.orbitalCount[pair.columnAtom];
    for (int i = 0; i < np; ++i)
      for (int j = 0; j < nq; ++j) {
        const double v = cells.values[pair.offset + std::size_t(i) * nq + j];
        o[(fp + i) * n + fq + j] = v;
        if (index == 0) o[(fq + j) * n + fp + i] = v;
      }
  }
  if (index == 0)
    for (std::size_t i = 0; i < n; ++i) o[i * n + i] = 1.0;
  return o;
}

std::vector<double> BuildOverlapKPacked(const OverlapCells& cells, const Point3& k) {
  return Pack(BuildOverlapK(cells, k));
}

std::vector<double> FactorMatrix(const EhtRun& run) {
  const std::size_t n = run.numOrbs;
  const std::vector<double> hii = OrbitalHii(run);
  std::vector<double> f(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    f[i * n + i] = hii[i];
    for (std::size_t j = 0; j < i; ++j)
      f[i * n + j] = f[j * n + i] =
          WolfsbergHelmholzFactor(hii[i], hii[j], run.details.theConst, run.details.weightedHij);
  }
  return f;
}

std::vector<double> BuildHamiltonianKPacked(std::span<const double> packedS, std::span<const double> factors, int n,
                                            double k) {
  const std::size_t m = n;
  std::vector<double> h(m * m, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    // The orbital's own energy plus the Wolfsberg-Helmholz terms with its images in the other cells.
    h[i * m + i] = (k * packedS[i * m + i] - (k - 1)) * factors[i * m + i];
    for (std::size_t j = i + 1; j < m; ++j) {
      h[i * m + j] = factors[i * m + j] * packedS[i * m + j];
      h[j * m + i] = factors[j * m + i] * packedS[j * m + i];
    }
  }
  return h;
}

bool SolveComplexGeneralized(std::span<const double> packedH, std::span<const double> packedS, int n,
                             Eigenset& result) {
  result.dim = n;
  result.val.assign(n, 0.0);
  result.vectR.assign(std::size_t(n) * n, 0.0);
  result.vectI.assign(std::size_t(n) * n, 0.0);
  if (n == 0) return true;
  const Eigen::MatrixXcd h = Unpack(packedH, n), s = Unpack(packedS, n);
  if (Eigen::LLT<Eigen::MatrixXcd>(s).info() != Eigen::Success) return false;
  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXcd> solver(h, s);
  if (solver.info() != Eigen::Success) return false;
  for (int m = 0; m < n; ++m) {
    Eigen::VectorXcd v = solver.eigenvectors().col(m);
    Eigen::Index largest = 0;
    v.cwiseAbs().maxCoeff(&largest);
    v *= std::abs(v(largest)) / v(largest);
    result.val[m] = solver.eigenvalues()(m);
    for (int i = 0; i < n; ++i) {
      result.vectR[std::size_t(m) * n + i] = v(i).real();
      result.vectI[std::size_t(m) * n + i] = v(i).imag();
    }
    result.vectI[std::size_t(m) * n + largest] = 0.0;
  }
  return true;
}

void LoopOverKPoints(EhtRun& run, const Progress& progress) {
  const EhtJob& job = run.details;
  const int n = run.numOrbs;
  const std::vector<double> factors = FactorMatrix(run);
  const std::size_t count = job.kpoints.size();
  const bool fragments = job.numFmoFrags != 0 || job.numFcoFrags != 0;
  if (job.numFmoFrags != 0 && !job.justMatrices) {
    // FMO fragments are solved once, from the home cell's blocks of the real-space S and H.
    const std::vector<double> home = DenseCellOverlap(
        run.overlapCells.cells.empty() ? BuildOverlapCells(run, false) : run.overlapCells, 0);
    std::vector<double> s(std::size_t(n) * n, 0.0);
    for (std::size_t r = 0; r < std::size_t(n); ++r)
      for (std::size_t c = r; c < std::size_t(n); ++c) s[r * n + c] = home[r * n + c];
    SetUpFragments(run, s, BuildHamiltonianKPacked(s, factors, n, job.theConst));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const KPoint& point = job.kpoints[i];
    run.Append(Sprintf(";***& Kpoint: %d (%6.4lf %6.4lf %6.4lf) Weight: %lf\n", int(i + 1), point.loc[0], point.loc[1],
                       point.loc[2], point.weight));
    if (job.executionMode == ExecutionMode::Thin) {
      run.overlap = BuildOverlapKPacked(BuildOverlapCells(run, true), point.loc);
    } else {
      run.overlap = BuildOverlapKPacked(run.overlapCells, point.loc);
      if (job.sparsifyValue > 0) SparsifyHermitianPacked(run.overlap, n, job.sparsifyValue);
    }
    run.hamiltonian = BuildHamiltonianKPacked(run.overlap, factors, n, job.theConst);
    PrintOverlapAndHamiltonian(run, 'K');
    if (job.justMatrices) continue;
    // FCO fragments are solved again at every k point, from S(k) and H(k).
    if (job.numFcoFrags != 0) SetUpFragments(run, run.overlap, run.hamiltonian);
    std::vector<double> identity;
    if (job.diagWoOverlap) {
      identity.assign(std::size_t(n) * n, 0.0);
      for (int j = 0; j < n; ++j) identity[std::size_t(j) * n + j] = 1.0;
    }
    if (!SolveComplexGeneralized(run.hamiltonian, job.diagWoOverlap ? identity : run.overlap, n, run.eigenset))
      throw Error(Sprintf("Problems in the diagonalization, try more overlaps. (k point %d)", int(i + 1)));
    RequireFiniteLevels(run.eigenset, Sprintf("at k point %d", int(i + 1)));
    if (!job.justAvgE) {
      PrintWavefunctionsAndMulliken(run);
      if (fragments) PostprocessFragments(run, job.numFcoFrags != 0);
    }
    if (job.avgProps && job.executionMode != ExecutionMode::Thin) StoreAvgPropInfo(run, int(i));
    if (!job.mosToPrint.empty() && !job.justAvgE) WriteParmsAndMos(run, run.eigenset, int(i), run.walshStep);
    ReportProgress(progress, 0.1 + 0.7 * double(i + 1) / double(count));
  }
}

}  // namespace osprey
