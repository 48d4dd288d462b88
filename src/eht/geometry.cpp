// Cartesian positions from a Z-matrix, geometry fragments attached to their centre atoms, and the matching of
// lattice vectors and atoms that the symmetry analysis uses.
#include <cmath>

#include "base/constants.h"
#include "base/text.h"
#include "eht/crystal.h"
#include "eht/engine.h"

namespace osprey {

namespace {


Point3 Minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point3 Cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point3 Scaled(const Point3& v, double s) { return {v[0] * s, v[1] * s, v[2] * s}; }
Point3 Unit(const Point3& v) { return Scaled(v, 1 / std::sqrt(Dot(v, v))); }
Point3 Combine(double p, const Point3& x, double q, const Point3& y) {
  return {p * x[0] + q * y[0], p * x[1] + q * y[1], p * x[2] + q * y[2]};
}

// A reference must name an earlier atom.
void RequireEarlier(int atom, int ref, const char* what) {
  if (ref < 0 || ref >= atom)
    throw Error(Sprintf("The %s reference %d of atom %d in the Z-matrix is not an earlier atom.", what, ref + 1,
                        atom + 1));
}

void PlaceGeneral(std::vector<EhtAtom>& atoms, int i) {
  EhtAtom& atom = atoms[i];
  const auto& ref = atom.zmat.ref;
  RequireEarlier(i, ref[0], "distance");
  RequireEarlier(i, ref[1], "angle");
  RequireEarlier(i, ref[2], "dihedral");
  const Point3 u1 = Unit(Minus(atoms[ref[0]].loc, atoms[ref[1]].loc));
  const Point3 u2 = Unit(Minus(atoms[ref[1]].loc, atoms[ref[2]].loc));
  // The sine from the cross product keeps its precision near 0 and 180 degrees, where 1 - cos^2 leaves only
  // round-off of some 1e-8. Angles are typed to a few decimals of a degree: references within 1e-6 radian (some
  // 0.00006 degrees) of one line, as an earlier angle of 180 degrees leaves them, are on it.
  constexpr double kCollinearSine = 1e-6;
  const Point3 normal = Cross(u2, u1);
  const double s = std::sqrt(Dot(normal, normal));
  if (!(s > kCollinearSine))
    throw Error(Sprintf("The three reference atoms of atom %d in the Z-matrix lie on one line, so its dihedral "
                        "angle has no meaning.",
                        i + 1));
  const Point3 nrm = Scaled(normal, 1 / s);
  const Point3 m = Cross(nrm, u1);
  const double d = atom.zmat.bondLength, theta = kPi * atom.zmat.alpha / 180, phi = kPi * atom.zmat.beta / 180;
  for (int k = 0; k < 3; ++k)
    atom.loc[k] = atoms[ref[0]].loc[k] +
                  d * (-std::cos(theta) * u1[k] + std::sin(theta) * std::cos(phi) * m[k] +
                       std::sin(theta) * std::sin(phi) * nrm[k]);
}

void PlaceInPlane(std::vector<EhtAtom>& atoms, int i) {
  EhtAtom& atom = atoms[i];
  const auto& ref = atom.zmat.ref;
  RequireEarlier(i, ref[0], "distance");
  RequireEarlier(i, ref[1], "angle");
  const double d = atom.zmat.bondLength, theta = kPi * atom.zmat.alpha / 180;
  const double z1 = atoms[ref[0]].loc[2], z2 = atoms[ref[1]].loc[2];
  atom.loc = {d * std::sin(theta), 0, z1 > z2 ? z1 - d * std::cos(theta) : z1 + d * std::cos(theta)};
}

}  // namespace

int FindAtom(std::span<const EhtAtom> atoms, int number) {
  for (std::size_t i = 0; i < atoms.size(); ++i)
    if (atoms[i].whichAtom == number) return int(i);
  throw Error(Sprintf("Can't find atom %d (of %d) in find_atom.\n", number, int(atoms.size())));
}

void ZmatrixToCartesian(EhtRun& run, std::vector<EhtAtom>& atoms, int numAtoms, int extra, bool print) {
  const int n = std::min<int>(numAtoms + extra, int(atoms.size()));
  // References index the atoms by position, which is their number as read.
  for (int i = 0; i < n; ++i)
    if (atoms[i].whichAtom != i) FindAtom(std::span(atoms).first(n), i);
  if (n > 0) atoms[0].loc = {0, 0, 0};
  if (n > 1) {
    if (atoms[1].zmat.ref[0] != 0) RequireEarlier(1, atoms[1].zmat.ref[0], "distance");
    atoms[1].loc = {0, 0, atoms[1].zmat.bondLength};
  }
  if (n > 2) {
    EhtAtom& third = atoms[2];
    const double d = third.zmat.bondLength, theta = kPi * third.zmat.alpha / 180;
    // The angle of the third atom is measured at its distance reference towards the other of the first two.
    if (third.zmat.ref[1] != 0 && third.zmat.ref[1] != 1) throw Error("Invalid angle reference in Z matrix for atom 3.");
    if (third.zmat.ref[0] == 0) third.loc = {d * std::sin(theta), 0, d * std::cos(theta)};
    else if (third.zmat.ref[0] == 1) third.loc = {d * std::sin(theta), 0, atoms[1].loc[2] - d * std::cos(theta)};
    else throw Error("Invalid angle reference in Z matrix for atom 3.");
  }
  int i = 3;
  // While the chain stays on the z axis, atoms are placed in the x-z plane; the first one off the axis ends this.
  if (n > 3 && atoms[2].loc[0] <= 1e-5) {
    for (; i < n; ++i) {
      PlaceInPlane(atoms, i);
      if (atoms[i].loc[0] > 1e-5) {
        ++i;
        break;
      }
    }
  }
  for (; i < n; ++i) PlaceGeneral(atoms, i);
  if (!print) return;
  run.Append("# Positions of atoms from Z-matrix\n");
  for (int a = 0; a < numAtoms && a < n; ++a)
    run.Append(Sprintf("%.4d %s % 8.4lf % 8.4lf % 8.4lf\n", a + 1, atoms[a].symbol, atoms[a].loc[0], atoms[a].loc[1],
                       atoms[a].loc[2]));
}

void CellZmatrixToCartesian(EhtRun& run, bool print) {
  EhtCell& cell = run.cell;
  if (cell.numAtoms == cell.numRawAtoms) {
    ZmatrixToCartesian(run, cell.atoms, cell.numRawAtoms, cell.dim, print);
    return;
  }
  // Inserted fragments moved the end atoms behind them; the Z-matrix numbers them right after the raw atoms.
  std::vector<EhtAtom> own(cell.atoms.begin(), cell.atoms.begin() + cell.numRawAtoms);
  own.insert(own.end(), cell.atoms.begin() + cell.numAtoms, cell.atoms.begin() + cell.numAtoms + cell.dim);
  ZmatrixToCartesian(run, own, cell.numRawAtoms, cell.dim, print);
  for (int i = 0; i < cell.numRawAtoms; ++i) cell.atoms[i].loc = own[i].loc;
  for (int k = 0; k < cell.dim; ++k) cell.atoms[cell.numAtoms + k].loc = own[cell.numRawAtoms + k].loc;
}

void CheckFinitePositions(const EhtRun& run) {
  const EhtCell& cell = run.cell;
  const int count = std::min<int>(cell.numAtoms + cell.dim, int(cell.atoms.size()));
  for (int a = 0; a < count; ++a) {
    const Point3& p = cell.atoms[a].loc;
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
      throw Error(Sprintf("Atom %d lies at no finite position (%g %g %g); check its coordinates, distances and "
                          "angles.",
                          a + 1, p[0], p[1], p[2]));
  }
}

namespace {

// Closer than this no two atoms stand in any structure (the shortest bond, of H2, is 0.74 A); the Coulomb terms
// grow without bound and the overlaps of such a pair make S singular.
constexpr double kEhtClosestAtoms = 0.1;  // Angstrom

// The translations of the home cell's neighbours, one of each pair t and -t: the pair (i, j) across -t is the pair
// (j, i) across t.
std::vector<std::array<int, 3>> HalfOfTheNeighbourCells(int dim) {
  std::vector<std::array<int, 3>> cells;
  const int nb = dim >= 2 ? 1 : 0, nc = dim >= 3 ? 1 : 0;
  for (int c = -nc; c <= nc; ++c)
    for (int b = -nb; b <= nb; ++b)
      for (int a = -1; a <= 1; ++a) {
        const std::array<int, 3> t{a, b, c};
        if (t > std::array<int, 3>{0, 0, 0}) cells.push_back(t);
      }
  return cells;
}

}  // namespace

void CheckAtomsApart(const EhtRun& run) {
  const EhtCell& cell = run.cell;
  const int count = std::min<int>(cell.numAtoms, int(cell.atoms.size()));
  std::vector<std::array<int, 3>> cells{{0, 0, 0}};
  std::vector<Point3> lattice;
  if (cell.dim >= 1) {
    for (const auto& t : HalfOfTheNeighbourCells(cell.dim)) cells.push_back(t);
    for (int k = 0; k < cell.dim; ++k) lattice.push_back(CellLatticeVector(cell, k));
  }
  for (const auto& t : cells) {
    Point3 shift{};
    for (int k = 0; k < cell.dim; ++k) shift = Combine(1, shift, t[k], lattice[k]);
    const bool home = t == std::array<int, 3>{0, 0, 0};
    for (int i = 0; i < count; ++i) {
      if (cell.atoms[i].IsDummy()) continue;
      for (int j = home ? i + 1 : 0; j < count; ++j) {
        // An atom's own image is as far as a lattice vector, which the lattice checks judge.
        if (cell.atoms[j].IsDummy() || (!home && j == i)) continue;
        const Point3 d = Minus(Combine(1, cell.atoms[j].loc, 1, shift), cell.atoms[i].loc);
        const double r = std::sqrt(Dot(d, d));
        if (r >= kEhtClosestAtoms) continue;
        const std::string which =
            home ? Sprintf("Atoms %d and %d", i + 1, j + 1)
                 : Sprintf("Atom %d and atom %d of the cell (%d %d %d)", i + 1, j + 1, t[0], t[1], t[2]);
        throw Error(Sprintf("%s are at the same place (%.4g Angstrom apart); the atoms of a job must lie at least "
                            "%g Angstrom apart.",
                            which, r, kEhtClosestAtoms));
      }
    }
  }
}

void ProcessGeomFrags(EhtRun& run) {
  EhtCell& cell = run.cell;
  for (const GeomFrag& frag : cell.geomFrags)
    if (frag.centreAtom < 0 || frag.centreAtom >= cell.numRawAtoms)
      throw Error(Sprintf("GEOM FRAG: centre atom %d is out of range (1 to %d).", frag.centreAtom + 1,
                          cell.numRawAtoms));
  for (GeomFrag& frag : cell.geomFrags)
    if (frag.usingZmat) ZmatrixToCartesian(run, frag.atoms, int(frag.atoms.size()), 0, false);
  int total = cell.numRawAtoms;
  for (const GeomFrag& frag : cell.geomFrags) total += int(frag.atoms.size());
  if (total != cell.numAtoms) {
    // The lattice-vector end atoms move behind the fragment atoms.
    std::vector<EhtAtom> ends(cell.atoms.begin() + cell.numAtoms, cell.atoms.begin() + cell.numAtoms + cell.dim);
    cell.atoms.resize(cell.numRawAtoms);
    cell.atoms.resize(total);
    cell.atoms.insert(cell.atoms.end(), ends.begin(), ends.end());
    // The lattice vectors follow their end atoms; their begin atoms are among the raw atoms, which stay in place.
    for (auto& vector : cell.tvects)
      for (int& atom : vector)
        if (atom >= cell.numAtoms) atom += total - cell.numAtoms;
    cell.numAtoms = total;
  }
  int p = cell.numRawAtoms;
  for (const GeomFrag& frag : cell.geomFrags) {
    const Point3 centre = cell.atoms[frag.centreAtom].loc;
    for (const EhtAtom& atom : frag.atoms) {
      EhtAtom& copy = cell.atoms[p++];
      copy = atom;
      for (int k = 0; k < 3; ++k) copy.loc[k] += centre[k];
    }
  }
}

namespace {

bool Agree(const Point3& a, const Point3& b, double tol) {
  return std::abs(a[0] - b[0]) < tol && std::abs(a[1] - b[1]) < tol && std::abs(a[2] - b[2]) < tol;
}

// B against p x + q y for p, q in -1, 0, 1.
bool MatchPair(const Point3& b, const Point3& x, const Point3& y, double tol, double& p, double& q) {
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      if (Agree(b, Combine(i, x, j, y), tol)) {
        p = i;
        q = j;
        return true;
      }
  return false;
}

bool MatchCombination(std::span<const Point3> a, const Point3& b, int dim, std::array<double, 3>& row, double tol) {
  const double e = Dot(a[0], b);
  const double f = dim >= 2 ? std::abs(Dot(a[1], b)) : 0.0;
  const double g = dim >= 3 ? Dot(a[2], b) : 0.0;
  const Point3 zero{};
  const Point3& a1 = dim >= 2 ? a[1] : zero;
  const Point3& a2 = dim >= 3 ? a[2] : zero;
  if (std::abs(e) > tol && f > tol) {
    if (MatchPair(b, a[0], a1, tol, row[0], row[1])) return true;
    if (std::abs(g) <= tol) return false;
    if (MatchPair(b, a[0], a2, tol, row[0], row[2])) return true;
    return MatchPair(b, a1, a2, tol, row[1], row[2]);
  }
  if (std::abs(e) > tol) return std::abs(g) > tol && MatchPair(b, a[0], a2, tol, row[0], row[2]);
  return f > tol && std::abs(g) > tol && MatchPair(b, a1, a2, tol, row[1], row[2]);
}

}  // namespace

bool MatchVectorsWithTolerance(std::span<const Point3> a, std::span<const Point3> b, int dim,
                               std::array<std::array<double, 3>, 3>& correspondence, double tol) {
  correspondence = {};
  for (int i = 0; i < dim; ++i) {
    bool direct = false;
    for (int j = 0; j < dim && !direct; ++j) {
      if (Agree(b[i], a[j], tol)) correspondence[i][j] = 1, direct = true;
      else if (Agree(b[i], Scaled(a[j], -1), tol)) correspondence[i][j] = -1, direct = true;
    }
    if (!direct && !MatchCombination(a, b[i], dim, correspondence[i], tol)) return false;
  }
  return true;
}

bool MatchPositionInLattice(const Point3& p, const Point3& q, std::span<const Point3> lattice, int dim,
                            std::array<int, 3>& translation, double tol) {
  translation = {};
  if (Agree(p, q, tol)) return true;
  if (dim < 1) return false;
  const int range[3] = {1, dim >= 2 ? 1 : 0, dim >= 3 ? 1 : 0};
  for (int ka = -range[0]; ka <= range[0]; ++ka)
    for (int kb = -range[1]; kb <= range[1]; ++kb)
      for (int kc = -range[2]; kc <= range[2]; ++kc) {
        const std::array<int, 3> k{ka, kb, kc};
        Point3 shifted = q;
        for (int axis = 0; axis < dim; ++axis)
          for (int c = 0; c < 3; ++c) shifted[c] += k[axis] * lattice[axis][c];
        if (Agree(p, shifted, tol)) {
          translation = k;
          return true;
        }
      }
  return false;
}

bool MapEquivalentAtoms(std::span<const Point3> images, std::span<const Point3> positions,
                        std::span<const Point3> lattice, int dim, std::span<const EhtAtom> atoms,
                        std::vector<int>& map, double tol) {
  const int count = int(images.size());
  map.assign(count, -1);
  const int range[3] = {dim >= 1 ? 1 : 0, dim >= 2 ? 1 : 0, dim >= 3 ? 1 : 0};
  auto matches = [&](const Point3& p, const Point3& q) {
    if (Agree(p, q, tol)) return true;
    for (int ka = -range[0]; ka <= range[0]; ++ka)
      for (int kb = -range[1]; kb <= range[1]; ++kb)
        for (int kc = -range[2]; kc <= range[2]; ++kc) {
          Point3 shifted = q;
          for (int k = 0; k < 3; ++k)
            shifted[k] += (dim >= 1 ? ka * lattice[0][k] : 0) + (dim >= 2 ? kb * lattice[1][k] : 0) +
                          (dim >= 3 ? kc * lattice[2][k] : 0);
          if (Agree(p, shifted, tol)) return true;
        }
    return false;
  };
  for (int i = 0; i < count; ++i) {
    if (atoms[i].IsDummy()) {
      map[i] = -1;
      continue;
    }
    bool found = false;
    for (int j = 0; j < count && !found; ++j) {
      if (atoms[j].IsDummy() || atoms[j].atNumber != atoms[i].atNumber) continue;
      if (matches(images[i], positions[j])) {
        map[j] = i;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace osprey
