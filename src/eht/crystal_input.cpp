// Crystallographic input: fractional positions and the cell constants a, b, c, alpha, beta, gamma into Cartesian
// positions, a along +x, b in the xy plane at gamma from a, c with a positive z component.
#include <cmath>

#include "base/constants.h"
#include "base/text.h"
#include "eht/crystal.h"

namespace osprey {

namespace {

void Transform(const std::array<double, 9>& m, std::vector<EhtAtom>& atoms, int first, int count) {
  for (int i = first; i < first + count; ++i) {
    const Point3 p = atoms[i].loc;
    for (int r = 0; r < 3; ++r) atoms[i].loc[r] = m[r * 3] * p[0] + m[r * 3 + 1] * p[1] + m[r * 3 + 2] * p[2];
  }
}

}  // namespace

void CrystalSpecToCartesian(EhtRun& run, bool report) {
  EhtCell& cell = run.cell;
  const auto& x = cell.xtalDefn;
  const double a = x[0], b = x[1], c = x[2];
  if (report) {
    run.Append("# CRYSTAL SPECIFICATION:\n");
    run.Append("#Cell Constants: \n");
    for (int i = 0; i < cell.dim; ++i) run.Append(Sprintf("%6.4lf ", x[i]));
    run.Append("\n");
    run.Append(Sprintf("# alpha: % 6.4lf\n", x[3]));
    run.Append(Sprintf("# beta: % 6.4lf\n", x[4]));
    run.Append(Sprintf("# gamma: % 6.4lf\n", x[5]));
  }
  if (!(a > 0 && b > 0 && c > 0))
    throw Error(Sprintf("CRYSTAL SPEC: the cell lengths %g %g %g must all be greater than 0.", a, b, c));
  const double ca = std::cos(x[3] * kPi / 180), cb = std::cos(x[4] * kPi / 180);
  const double sg = std::sin(x[5] * kPi / 180), cg = std::cos(x[5] * kPi / 180);
  const double v2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  if (!(v2 > 1e-12) || std::abs(sg) < 1e-8)
    throw Error(Sprintf("CRYSTAL SPEC: the cell angles %g %g %g make no cell.", x[3], x[4], x[5]));
  const double v = std::sqrt(v2);
  if (report) run.Append(Sprintf("#Cell Volume: %6.4lf cubic Angstroms\n", a * v * b * c));
  const std::array<double, 9> m{a, b * cg, c * cb, 0, b * sg, c * (ca - cb * cg) / sg, 0, 0, c * v / sg};
  Transform(m, cell.atoms, 0, cell.numRawAtoms);
  if (cell.dim >= 1) Transform(m, cell.atoms, cell.numAtoms, cell.dim);
  if (!report) return;
  run.Append("# Positions of atoms from crystal coordinates\n");
  for (int i = 0; i < cell.numRawAtoms; ++i) {
    const Point3& p = cell.atoms[i].loc;
    run.Append(Sprintf("% 4d %.4s % 8.4lf % 8.4lf % 8.4lf\n", i + 1, cell.atoms[i].symbol, p[0], p[1], p[2]));
  }
}

}  // namespace osprey
