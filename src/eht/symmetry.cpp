// Point symmetry about the coordinate axes; see symmetry.h.
#include "eht/symmetry.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "base/text.h"

namespace osprey {

namespace {


using M3 = std::array<double, 9>;
using M5 = std::array<double, 25>;
using Type = EhtSymElement::Type;

M3 Identity3() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

template <std::size_t N>
std::array<double, N * N> Multiply(const std::array<double, N * N>& a, const std::array<double, N * N>& b) {
  std::array<double, N * N> c{};
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j)
      for (std::size_t k = 0; k < N; ++k) c[i * N + j] += a[i * N + k] * b[k * N + j];
  return c;
}

Point3 Apply(const M3& m, const Point3& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2],
          m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
}

Point3 ApplyTransposed(const M3& m, const Point3& p) {
  return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2], m[1] * p[0] + m[4] * p[1] + m[7] * p[2],
          m[2] * p[0] + m[5] * p[1] + m[8] * p[2]};
}

// The mirror normal to axis k, for coordinates and for d coefficients.
void MirrorMatrices(int k, M3& m, M5& d) {
  m = Identity3();
  m[k * 4] = -1;
  static constexpr std::array<std::array<double, 5>, 3> kDiagonals{
      {{1, 1, -1, -1, 1}, {1, 1, -1, 1, -1}, {1, 1, 1, -1, -1}}};
  d = {};
  for (int i = 0; i < 5; ++i) d[i * 6] = kDiagonals[k][i];
}

EhtSymElement Rotation(int axis, double theta) {
  EhtSymElement e;
  MakeRotationMatrix(axis, theta, e.matrix, e.dMatrix);
  return e;
}

Point3 UnitAxis(int k) {
  Point3 v{};
  v[k] = 1;
  return v;
}

std::vector<Point3> AtomPositions(const EhtCell& cell) {
  std::vector<Point3> p(cell.numAtoms);
  for (int i = 0; i < cell.numAtoms; ++i) p[i] = cell.atoms[i].loc;
  return p;
}

// The positions an analysis compares: a molecule's centred on its atomic-number-weighted centre.
std::vector<Point3> CentredPositions(EhtRun& run, bool store) {
  EhtCell& cell = run.cell;
  const int n = cell.numAtoms;
  std::vector<Point3> p = AtomPositions(cell);
  if (cell.dim > 0) return p;
  Point3 centre{};
  double weight = 0;
  for (int i = 0; i < n; ++i) {
    const EhtAtom& a = cell.atoms[i];
    if (a.IsDummy()) continue;
    for (int k = 0; k < 3; ++k) centre[k] += a.atNumber * a.loc[k];
    weight += a.atNumber;
  }
  if (weight > 0)
    for (double& c : centre) c /= weight;
  if (store) {
    cell.centringTranslation = {-centre[0], -centre[1], -centre[2]};
    cell.princAxes = Identity3();
  }
  for (Point3& q : p)
    for (int k = 0; k < 3; ++k) q[k] += cell.centringTranslation[k];
  for (Point3& q : p) q = ApplyTransposed(cell.princAxes, q);
  // Finite coordinates near the largest double overflow in the weighted sum or in the shift; the analysis would
  // compare, and the principal-axes frame store, positions that are no numbers.
  for (int i = 0; i < n; ++i) {
    if (std::isfinite(p[i][0]) && std::isfinite(p[i][1]) && std::isfinite(p[i][2])) continue;
    CheckFinitePositions(run);  // a Walsh step not yet checked may place an atom nowhere itself
    int farthest = 0;
    auto reach = [&](int a) { return std::max({std::abs(cell.atoms[a].loc[0]), std::abs(cell.atoms[a].loc[1]),
                                               std::abs(cell.atoms[a].loc[2])}); };
    for (int a = 1; a < n; ++a)
      if (reach(a) > reach(farthest)) farthest = a;
    const Point3& far = cell.atoms[farthest].loc;
    throw Error(Sprintf("Atom %d lies too far out (%g %g %g) for the centre of the molecule to be found, which the "
                        "symmetry analysis needs; check its coordinates.",
                        farthest + 1, far[0], far[1], far[2]));
  }
  return p;
}

std::array<Point3, 3> LatticeVectors(const EhtCell& cell) {
  std::array<Point3, 3> v{};
  for (int k = 0; k < cell.dim; ++k) v[k] = CellLatticeVector(cell, k);
  return v;
}

// Whether the element maps the structure onto itself; fills its atom map.
bool TestElement(EhtRun& run, EhtSymElement& e, std::span<const Point3> positions) {
  const EhtCell& cell = run.cell;
  const double tol = run.details.symmTol;
  std::vector<Point3> images(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) images[i] = Apply(e.matrix, positions[i]);
  const std::span<const EhtAtom> atoms = std::span(cell.atoms).first(positions.size());
  if (cell.dim == 0) return CheckAtomsEquivalent(atoms, positions, images, e.equivAtom, tol);
  const std::array<Point3, 3> lattice = LatticeVectors(cell);
  std::array<Point3, 3> turned{};
  for (int k = 0; k < cell.dim; ++k) turned[k] = Apply(e.matrix, lattice[k]);
  std::array<std::array<double, 3>, 3> correspondence{};
  // With the places first, entry j names the place that atom j's image takes, as in a molecule.
  return MapEquivalentAtoms(positions, images, lattice, cell.dim, atoms, e.equivAtom, tol) &&
         MatchVectorsWithTolerance(lattice, turned, cell.dim, correspondence, tol);
}

void Prune(EhtRun& run, std::vector<EhtSymElement>& list, std::span<const Point3> positions, bool generatedOnly) {
  std::vector<EhtSymElement> kept;
  for (EhtSymElement& e : list)
    if ((generatedOnly && !e.generated) || TestElement(run, e, positions)) kept.push_back(std::move(e));
  list = std::move(kept);
}

// A proper rotation that is a power of another about the same axis.
void MarkRedundant(std::vector<EhtSymElement>& list) {
  for (const EhtSymElement& p : list) {
    if (p.type != Type::Proper) continue;
    for (EhtSymElement& q : list) {
      if (&q == &p || q.type != Type::Proper || q.axis != p.axis) continue;
      const double w = q.angle / p.angle;
      const double fraction = w - std::floor(w);
      // Angles are 2 pi / n in floating point, so a whole ratio may come out just below the integer.
      if (fraction < 1e-4 || fraction > 1 - 1e-4) q.redundant = true;
    }
  }
}

bool SameAxis(const Point3& a, const Point3& b, double tol) {
  bool same = true, opposite = true;
  for (int k = 0; k < 3; ++k) {
    same = same && std::abs(a[k] - b[k]) < tol;
    opposite = opposite && std::abs(a[k] + b[k]) < tol;
  }
  return same || opposite;
}

// Half-turns perpendicular to each higher axis and mirrors containing it, at every multiple of half its angle.
void AddGeneratedElements(EhtRun& run, std::vector<EhtSymElement>& list, std::span<const Point3> positions) {
  const std::size_t initial = list.size();
  for (std::size_t index = 0; index < initial; ++index) {
    const EhtSymElement base = list[index];
    if (base.type != Type::Proper || base.redundant || base.order <= 2) continue;
    const int k = base.axis[0] == 1 ? 0 : base.axis[1] == 1 ? 1 : 2;
    std::array<bool, 3> directions{};
    const bool even = base.order % 2 == 0;
    for (int other = 0; other < 3; ++other) directions[other] = other != k;
    if (even) directions[k == 0 ? 2 : k == 1 ? 2 : 1] = false;
    for (int i = 1; i <= 2 * base.order - 1; ++i) {
      const double phi = i * base.angle * 0.5;
      const EhtSymElement plus = Rotation(k, phi), minus = Rotation(k, -phi);
      for (int kind = 0; kind < 6; ++kind) {
        const int dir = kind % 3;
        if (!directions[dir]) continue;
        M3 t;
        M5 dt;
        if (kind < 3) {
          const EhtSymElement half = Rotation(dir, kPi);
          t = half.matrix;
          dt = half.dMatrix;
        } else {
          MirrorMatrices(dir, t, dt);
        }
        EhtSymElement e;
        e.generated = true;
        e.matrix = Multiply<3>(Multiply<3>(minus.matrix, t), plus.matrix);
        e.dMatrix = Multiply<5>(Multiply<5>(minus.dMatrix, dt), plus.dMatrix);
        e.axis = Apply(Multiply<3>(t, plus.matrix), UnitAxis(dir));
        if (kind < 3) {
          e.type = Type::Proper;
          e.order = 2;
          e.angle = kPi;
        } else {
          e.type = Type::Mirror;
        }
        list.push_back(std::move(e));
      }
    }
  }
  Prune(run, list, positions, true);
  const double tol = run.details.symmTol;
  for (std::size_t i = 0; i < list.size();) {
    bool duplicate = false;
    if (list[i].generated)
      for (std::size_t j = 0; j < list.size() && !duplicate; ++j)
        duplicate = j != i && list[j].type == list[i].type &&
                    (list[i].type != Type::Proper || list[j].order == list[i].order) &&
                    SameAxis(list[j].axis, list[i].axis, tol);
    if (duplicate) list.erase(list.begin() + std::ptrdiff_t(i));
    else ++i;
  }
}

void AppendElement(EhtRun& run, const EhtSymElement& e, bool withAtoms) {
  run.Append(DescribeSymElement(e));
  if (!withAtoms) return;
  run.Append("   Equivalent Atoms: ");
  for (std::size_t j = 0; j < e.equivAtom.size(); ++j)
    if (e.equivAtom[j] >= 0) run.Append(Sprintf("%d -> %d, ", int(j) + 1, e.equivAtom[j] + 1));
  run.Append("\n");
}

}  // namespace

void MakeRotationMatrix(int axis, double theta, std::array<double, 9>& m, std::array<double, 25>& d) {
  const double c = std::cos(theta), s = std::sin(theta), C = std::cos(2 * theta), S = std::sin(2 * theta);
  constexpr double r = 0.4330127018922193, q = 0.8660254037844386;
  auto D = [&d](int i, int j) -> double& { return d[i * 5 + j]; };
  switch (axis) {
    case 0:
      m[4] = c, m[5] = -s, m[7] = s, m[8] = c;
      D(0, 0) = 0.25 * C + 0.75, D(1, 1) = 0.75 * C + 0.25, D(0, 1) = D(1, 0) = r * C - r;
      D(0, 4) = 0.5 * S, D(4, 0) = -0.5 * S, D(1, 4) = q * S, D(4, 1) = -q * S, D(4, 4) = C;
      D(2, 2) = c, D(3, 3) = c, D(2, 3) = -s, D(3, 2) = s;
      break;
    case 1:
      m[0] = c, m[2] = s, m[6] = -s, m[8] = c;
      D(0, 0) = 0.25 * C + 0.75, D(1, 1) = 0.75 * C + 0.25, D(0, 1) = D(1, 0) = r - r * C;
      // These four carry the sign that rotating the d functions themselves gives.
      D(0, 3) = 0.5 * S, D(3, 0) = -0.5 * S, D(1, 3) = -q * S, D(3, 1) = q * S, D(3, 3) = C;
      D(2, 2) = c, D(4, 4) = c, D(2, 4) = s, D(4, 2) = -s;
      break;
    case 2:
      m[0] = c, m[1] = -s, m[3] = s, m[4] = c;
      D(0, 0) = C, D(2, 2) = C, D(0, 2) = -S, D(2, 0) = S;
      D(3, 3) = c, D(4, 4) = c, D(3, 4) = -s, D(4, 3) = s;
      break;
    default: break;
  }
}

std::vector<EhtSymElement> BuildSymOpList() {
  std::vector<EhtSymElement> list;
  EhtSymElement inversion;
  inversion.type = Type::Inversion;
  for (int i = 0; i < 3; ++i) inversion.matrix[i * 4] = -1;
  list.push_back(inversion);
  for (int k = 0; k < 3; ++k)
    for (int n = 2; n <= 8; ++n) {
      EhtSymElement e = Rotation(k, (2 * kPi) / n);
      e.type = Type::Proper;
      e.order = n;
      e.axis = UnitAxis(k);
      e.angle = (2 * kPi) / n;
      list.push_back(std::move(e));
    }
  for (int k = 0; k < 3; ++k)
    for (int n = 3; n <= 8; ++n) {
      const EhtSymElement r = Rotation(k, (2 * kPi) / n);
      M3 m;
      M5 d;
      MirrorMatrices(k, m, d);
      EhtSymElement e;
      e.type = Type::Improper;
      e.order = n;
      e.axis = UnitAxis(k);
      e.angle = (2 * kPi) / n;
      e.matrix = Multiply<3>(m, r.matrix);
      e.dMatrix = Multiply<5>(d, r.dMatrix);
      list.push_back(std::move(e));
    }
  for (int k = 0; k < 3; ++k) {
    EhtSymElement e;
    e.type = Type::Mirror;
    e.axis = UnitAxis(k);
    MirrorMatrices(k, e.matrix, e.dMatrix);
    list.push_back(std::move(e));
  }
  list.push_back(EhtSymElement{});
  return list;
}

bool CheckAtomsEquivalent(std::span<const EhtAtom> atoms, std::span<const Point3> reference,
                          std::span<const Point3> transformed, std::vector<int>& equiv, double tol) {
  const std::size_t n = atoms.size();
  equiv.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (atoms[i].IsDummy()) {
      equiv[i] = -1;
      continue;
    }
    bool found = false;
    for (std::size_t j = 0; j < n && !found; ++j) {
      if (atoms[j].IsDummy() || atoms[j].atNumber != atoms[i].atNumber) continue;
      bool close = true;
      for (int k = 0; k < 3; ++k) close = close && std::abs(transformed[j][k] - reference[i][k]) < tol;
      if (close) {
        equiv[j] = int(i);
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

void TransformAOCoeffs(const EhtAtom& atom, std::span<double> c, const EhtSymElement& e) {
  std::size_t at = 0;
  if (atom.shell(ShellKind::S).n) ++at;
  if (atom.shell(ShellKind::P).n && at + 3 <= c.size()) {
    const Point3 p = Apply(e.matrix, {c[at], c[at + 1], c[at + 2]});
    for (int k = 0; k < 3; ++k) c[at + k] = p[k];
    at += 3;
  }
  if (atom.shell(ShellKind::D).n && at + 5 <= c.size()) {
    std::array<double, 5> d{};
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) d[i] += e.dMatrix[i * 5 + j] * c[at + j];
    for (int i = 0; i < 5; ++i) c[at + i] = d[i];
  }
}

std::string DescribeSymElement(const EhtSymElement& e) {
  const Point3& a = e.axis;
  switch (e.type) {
    case Type::Inversion: return "Inversion Point\n";
    case Type::Proper:
      return Sprintf("%d-Fold Rotation about (%5.3lf,%5.3lf,%5.3lf)\n", int((2 * kPi) / e.angle), a[0], a[1], a[2]);
    case Type::Improper:
      return Sprintf("%d-Fold Improper Rotation about (%5.3lf,%5.3lf,%5.3lf)\n", int((2 * kPi) / e.angle), a[0], a[1],
                     a[2]);
    case Type::Mirror: return Sprintf("Mirror Plane with normal: (%5.3lf,%5.3lf,%5.3lf)\n", a[0], a[1], a[2]);
    case Type::Identity: return "Identity.\n";
  }
  return {};
}

void FindSymOps(EhtRun& run) {
  EhtCell& cell = run.cell;
  run.Append("\n\n#---------------------- SYMMETRY ANALYSIS ----------------------\n");
  const std::vector<Point3> positions = CentredPositions(run, true);
  if (cell.dim == 0 && run.details.findPrincAxes) {
    // The axes are the coordinate axes; no moments of inertia are computed, and 0 is printed for them.
    run.Append("\n;  Principle Axes and Moments of Inertia: \n");
    for (int k = 0; k < 3; ++k)
      run.Append(Sprintf("\tAxis:  %lf %lf %lf   Moment: %lf\n", cell.princAxes[k], cell.princAxes[3 + k],
                         cell.princAxes[6 + k], 0.0));
    run.Append("\n; Positions of Atoms in Principle Axis Frame:\n");
    for (std::size_t i = 0; i < positions.size(); ++i) {
      run.Append(Sprintf("%d \t%lf %lf %lf \n", int(i) + 1, positions[i][0], positions[i][1], positions[i][2]));
      cell.atoms[i].loc = positions[i];
    }
  }
  std::vector<EhtSymElement> list = BuildSymOpList();
  Prune(run, list, positions, false);
  MarkRedundant(list);
  AddGeneratedElements(run, list, positions);
  run.Append(Sprintf("\n%d Elements are present. They are:\n", int(list.size())));
  for (std::size_t k = 0; k < list.size(); ++k) {
    run.Append(Sprintf("% 3d ", int(k) + 1));
    AppendElement(run, list[k], true);
  }
  run.details.numSymOps = int(list.size());
  run.Append("\nHere are the  Non-Redundant Elements which are present:\n");
  for (const EhtSymElement& e : list)
    if (!e.redundant) AppendElement(run, e, true);
  run.Append("\n;-----------------------------------------------------------------\n");
  run.symOps = std::move(list);
}

void FindWalshSymOps(EhtRun& run) {
  EhtCell& cell = run.cell;
  // Until the centre is found the steps are built where they stand; with principal axes each later step is then
  // built about the centre of step 0 already, and is not moved once more.
  cell.centringTranslation = {};
  cell.princAxes = Identity3();
  WalshUpdate(run, 0, false);
  std::vector<EhtSymElement> list = BuildSymOpList();
  Prune(run, list, CentredPositions(run, true), false);
  const bool builtCentred = run.details.findPrincAxes && cell.dim == 0;
  for (int s = 1; s < run.details.numWalshSteps; ++s) {
    WalshUpdate(run, s, false);
    Prune(run, list, builtCentred ? AtomPositions(cell) : CentredPositions(run, false), false);
  }
  run.Append("# Walsh symmetry analysis\n");
  run.Append(Sprintf("%d Elements are present throughout the Walsh distortion.\n", int(list.size())));
  run.details.numSymOps = int(list.size());
  run.Append("; They are:\n");
  for (const EhtSymElement& e : list) run.Append(DescribeSymElement(e));
  run.Append("\n;-----------------------------------------------------------------\n");
  run.symOps = std::move(list);
}

void FindMOSymmetries(EhtRun& run, const Eigenset& eigenset) {
  const int n = run.numOrbs;
  const std::size_t d = eigenset.dim;
  const std::vector<EhtSymElement>& ops = run.symOps;
  std::vector<double>& table = run.details.characters;
  table.assign(ops.size() * std::size_t(n), 0.0);
  run.mirrorOperations = {};
  for (std::size_t k = 0; k < ops.size(); ++k)
    if (ops[k].type == Type::Mirror)
      for (int plane = 0; plane < 3; ++plane)
        if (ops[k].axis[plane] == 1.0) {
          run.mirrorOperations[plane] = int(k);
          break;
        }
  run.Append("\n# Characters of wavefunctions with respect to symmetry operations present.\n");
  run.Append(";         ");
  for (std::size_t k = 0; k < ops.size(); ++k) run.Append(Sprintf("% 6d ", int(k) + 1));
  run.Append("\n");
  const EhtCell& cell = run.cell;
  std::vector<double> coeffs;
  for (int i = 0; i < n; ++i) {
    const double* c = eigenset.vectR.data() + std::size_t(i) * d;
    double norm = 0;
    for (int mu = 0; mu < n; ++mu) norm += c[mu] * c[mu];
    const double normFact = norm > 0 ? 1 / norm : 0.0;
    std::string line = Sprintf("% 4d:---> ", i + 1);
    for (std::size_t k = 0; k < ops.size(); ++k) {
      const EhtSymElement& op = ops[k];
      double chi = 0;
      for (int a = 0; a < cell.numAtoms && a < int(op.equivAtom.size()); ++a) {
        if (cell.atoms[a].IsDummy()) continue;
        const int b = op.equivAtom[a];
        if (b < 0 || cell.atoms[b].IsDummy()) continue;
        const auto [fa, ea] = GetAtomOrbitalRange(run, a);
        const auto [fb, eb] = GetAtomOrbitalRange(run, b);
        if (fa < 0 || fb < 0 || ea - fa != eb - fb) continue;
        coeffs.assign(c + fa, c + ea);
        TransformAOCoeffs(cell.atoms[a], coeffs, op);
        for (int m = 0; m < ea - fa; ++m) chi += coeffs[m] * c[fb + m];
      }
      chi *= normFact;
      line += Sprintf("% -4.3lf ", chi);
      table[k * n + i] = chi;
    }
    run.Append(line + "\n");
  }
}

std::vector<EhtSymOp> KpointSymmetryOps(const EhtRun& run) {
  std::vector<EhtSymOp> ops;
  for (const EhtSymElement& e : run.symOps) {
    EhtSymOp op;
    switch (e.type) {
      case Type::Identity: op.kind = EhtSymOp::Kind::Identity; break;
      case Type::Inversion: op.kind = EhtSymOp::Kind::Inversion; break;
      case Type::Proper: op.kind = EhtSymOp::Kind::ProperRotation; break;
      case Type::Improper: op.kind = EhtSymOp::Kind::ImproperRotation; break;
      case Type::Mirror: op.kind = EhtSymOp::Kind::Mirror; break;
    }
    op.order = e.order;
    op.redundant = e.redundant;
    op.xform = e.matrix;
    ops.push_back(op);
  }
  return ops;
}

}  // namespace osprey
