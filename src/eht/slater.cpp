// Overlaps of Slater-type orbitals: the auxiliary integrals A_k and B_k in prolate spheroidal coordinates, the
// overlap of two functions quantised along the bond, the contraction of double-zeta shells, and the rotation of the
// bond-frame values into the orbitals of the molecule's frame.
#include <cmath>

#include "eht/engine.h"

namespace osprey {

namespace {

constexpr std::array<double, 25> kFactorial = [] {
  std::array<double, 25> f{};
  f[0] = 1;
  for (int i = 1; i < 25; ++i) f[i] = f[i - 1] * i;
  return f;
}();

constexpr std::array<std::array<double, 8>, 8> kBinomial = [] {
  std::array<std::array<double, 8>, 8> c{};
  for (int j = 0; j < 8; ++j) {
    c[j][0] = c[j][j] = 1;
    for (int i = 1; i < j; ++i) c[j][i] = c[j - 1][i - 1] + c[j - 1][i];
  }
  return c;
}();

// The series of B_k, used where the upward recursion loses precision.
double BSeries(int k, double tau) {
  const double tau2 = tau * tau;
  if (k % 2 == 0) {
    double sum = 2.0 / (k + 1);
    double factor = 1;
    for (int i = 1; i <= 500; ++i) {
      const int j = 2 * i;
      factor *= tau2 / (j * (j - 1.0));
      if (std::abs(factor / sum) <= 1e-7) break;
      sum += factor * 2.0 / (k + j + 1);
    }
    return sum;
  }
  double factor = tau;
  double sum = factor * 2.0 / (k + 2);
  for (int i = 1; i <= 500; ++i) {
    const int j = 2 * i + 1;
    factor *= tau2 / (j * (j - 1.0));
    if (std::abs(factor / sum) <= 1e-7) break;
    sum += factor * 2.0 / (k + j + 1);
  }
  return -sum;
}

// 2 sinh(tau) from its series, for small tau where exp(tau) - exp(-tau) cancels.
double TwiceSinhSeries(double tau) {
  double term = tau * tau * tau / 6;
  double sum = tau + term;
  for (int i = 4; i <= 50; i += 2) {
    term *= tau * tau / (i * (i + 1.0));
    sum += term;
    if (std::abs(term) < 1e-30) break;
  }
  return 2 * sum;
}

double LegendreCoefficient(int l, int m, int j) {
  return kFactorial[2 * l - 2 * j] / (kFactorial[l - m - 2 * j] * kFactorial[j] * kFactorial[l - j]);
}

double PowerOdd(double x, int n) {  // x^(2n+1)
  const double xn = std::pow(x, n);
  return xn * xn * x;
}

}  // namespace

void SlaterAuxIntegrals(std::span<double> a, std::span<double> b, double zeta1, double zeta2, double r, int maxcal) {
  const double tau = (0.5 * (zeta1 - zeta2)) * r;
  const double rho = ((zeta1 + zeta2) * 0.5) * r;
  if (std::abs(rho) > 165 || std::abs(tau) > 165) {
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(b.begin(), b.end(), 0.0);
    return;
  }
  const double c = std::exp(-rho);
  a[0] = c / rho;
  for (int k = 1; k <= maxcal; ++k) a[k] = (k * a[k - 1] + c) / rho;
  if (tau == 0) {
    for (int k = 0; k < maxcal + 1; k += 2) {
      b[k] = 2.0 / (k + 1);
      b[k + 1] = 0;
    }
    return;
  }
  const double ePlus = std::exp(tau);
  const double eMinus = 1 / ePlus;
  double d = ePlus - eMinus;
  if (std::abs(d) < 0.10000000149011612) d = TwiceSinhSeries(tau);
  b[0] = d / tau;
  const int ir = static_cast<int>(std::abs(2 * tau));
  const int length = std::min(ir + 1, 19);
  for (int k0 = 1; k0 <= maxcal; k0 += length) {
    if (ir > 0)
      for (int k = k0; k <= k0 + length - 2; ++k)
        b[k] = k % 2 == 0 ? (k * b[k - 1] + d) / tau : (k * b[k - 1] - (ePlus + eMinus)) / tau;
    const int last = k0 + length - 1;
    if (last > maxcal) break;
    b[last] = BSeries(last, tau);
  }
}

double OverlapInLocalFrame(std::span<const double> a, std::span<const double> b, double zeta1, double zeta2,
                           double r, int l1, int l2, int m, int n1, int n2) {
  if (m > l1 || m > l2) return 0;
  const double norm =
      std::pow(0.5, l1 + l2 + 1) *
      std::sqrt((2 * l1 + 1) * (2 * l2 + 1) * kFactorial[l1 - m] * kFactorial[l2 - m] /
                (kFactorial[2 * n1] * kFactorial[2 * n2] * kFactorial[l1 + m] * kFactorial[l2 + m]) *
                PowerOdd(zeta1 * r, n1) * PowerOdd(zeta2 * r, n2));
  double sum = 0;
  for (int j = 0; j <= (l1 - m) / 2; ++j) {
    for (int k = 0; k <= (l2 - m) / 2; ++k) {
      const int pMax = l2 - m - 2 * k, qMax = l1 - m - 2 * j;
      const int sMax = n2 - l2 + 2 * k, tMax = n1 - l1 + 2 * j;
      double v = 0;
      for (int ia = 0; ia <= m; ++ia)
        for (int ib = 0; ib <= m; ++ib)
          for (int p = 0; p <= pMax; ++p)
            for (int q = 0; q <= qMax; ++q)
              for (int s = 0; s <= sMax; ++s)
                for (int t = 0; t <= tMax; ++t) {
                  const double sign = (ia + ib + p + s) % 2 == 0 ? 1.0 : -1.0;
                  v += sign * kBinomial[m][ia] * kBinomial[m][ib] * kBinomial[pMax][p] * kBinomial[qMax][q] *
                       kBinomial[sMax][s] * kBinomial[tMax][t] * a[n1 + n2 - p - q - s - t - 2 * ib] *
                       b[l1 + l2 - 2 * j - 2 * k - p - q - 2 * ia + s + t];
                }
      const double sign = (l2 + j + k) % 2 == 0 ? 1.0 : -1.0;
      sum += sign * LegendreCoefficient(l1, m, j) * LegendreCoefficient(l2, m, k) * v;
    }
  }
  return norm * sum;
}

namespace {

struct ShellExponents {
  double zeta1, zeta2, w1, c1, c2;
  bool two;
};

ShellExponents ExponentsOf(const EhtAtom& atom, int l) {
  const Shell& shell = atom.shells[l];
  const Shell& d = atom.shell(ShellKind::D);
  const Shell& f = atom.shell(ShellKind::F);
  ShellExponents e{shell.zeta1, shell.zeta2, 1.0, shell.c1, shell.c2, l >= 2 && shell.c2 != 0};
  // A single-zeta d or f shell weighs its exponent by its coefficient, unless the atom gives none.
  if (l >= 2 && !(d.c1 == 0 && f.c1 == 0)) e.w1 = shell.c1;
  return e;
}

}  // namespace

std::array<double, 4> CalcAtomPairOverlap(const EhtAtom& atom1, const EhtAtom& atom2, double r, int l1, int l2) {
  std::array<double, 4> result{};
  const int n1 = atom1.shells[l1].n, n2 = atom2.shells[l2].n;
  const int maxcal = n1 + n2;
  const ShellExponents first = ExponentsOf(atom1, l1), second = ExponentsOf(atom2, l2);
  std::array<double, 48> a{}, b{};
  auto pass = [&](double zeta1, double zeta2, double weight) {
    SlaterAuxIntegrals(a, b, zeta1, zeta2, r, maxcal);
    for (int m = 0; m <= std::min(l1, l2); ++m)
      result[m] += weight * OverlapInLocalFrame(a, b, zeta1, zeta2, r, l1, l2, m, n1, n2);
  };
  pass(first.zeta1, second.zeta1, first.w1 * second.w1);
  if (second.two) pass(first.zeta1, second.zeta2, first.w1 * second.c2);
  if (first.two)
    pass(first.zeta2, second.two ? second.zeta2 : second.zeta1, first.c2 * (second.two ? second.c2 : second.w1));
  if (first.two && second.two) pass(first.zeta2, second.zeta1, first.c2 * second.c1);
  return result;
}

BondFrame MakeBondFrame(const Point3& d) {
  const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double rhoXY = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  if (rhoXY < 1e-5) return {1, 0, 0, d[2] / r};
  return {d[0] / rhoXY, d[1] / rhoXY, rhoXY / r, d[2] / r};
}

std::vector<double> RotationRows(int l, const BondFrame& f) {
  const double S = f.sinTheta, C = f.cosTheta, cp = f.cosPhi, sp = f.sinPhi;
  const double cos2 = cp * cp - sp * sp, sin2 = 2 * sp * cp;
  const double cos3 = cp * cos2 - sp * sin2, sin3 = sp * cos2 + cp * sin2;
  switch (l) {
    case 0: return {1};
    case 1: return {S * cp, S * sp, C, C * cp, C * sp, -S, -sp, cp, 0};
    case 2: {
      const double rt3 = 1.732050807568877, hr3 = 0.8660254037844385;
      return {hr3 * S * S * cos2, 1 - 1.5 * S * S, rt3 * S * S * sp * cp, rt3 * C * S * cp, rt3 * C * S * sp,
              C * S * cos2, -rt3 * C * S, C * S * sin2, (C * C - S * S) * cp, (C * C - S * S) * sp,
              -S * sin2, 0, S * cos2, -C * sp, C * cp,
              0.5 * (1 + C * C) * cos2, hr3 * S * S, (1 + C * C) * sp * cp, -C * S * cp, -C * S * sp,
              -C * sin2, 0, C * cos2, S * sp, -S * cp};
    }
    default: {
      const double a = 0.6123724356957945, b = 0.790569415042095, g = 0.9682458365518543, h = 1.9364916731037085,
                   e = 1.224744871391589, k = 1.58113883008419;
      const double C2 = C * C, S2 = S * S;
      return {0.5 * C * (5 * C2 - 3), a * S * (5 * C2 - 1) * cp, a * S * (5 * C2 - 1) * sp,
              3.872983346207417 * S2 * C * sp * cp, h * S2 * C * cos2, b * S2 * S * cos3, b * S2 * S * sin3,
              -a * S * (5 * C2 - 1), 0.25 * C * (15 * C2 - 11) * cp, 0.25 * C * (15 * C2 - 11) * sp,
              b * S * (3 * C2 - 1) * sin2, b * S * (3 * C2 - 1) * cos2, g * C * S2 * cos3, g * C * S2 * sin3,
              0, -0.25 * (5 * C2 - 1) * sp, 0.25 * (5 * C2 - 1) * cp, k * S * C * cos2,
              -3.16227766016838 * S * C * sp * cp, -g * S2 * sin3, g * S2 * cos3,
              0, k * C * S * sp, -k * C * S * cp, (C2 - S2) * cos2, -(C2 - S2) * sin2, -e * S * C * sin3,
              e * S * C * cos3,
              h * C * S2, b * S * (1 - 3 * C2) * cp, b * S * (1 - 3 * C2) * sp, C * (3 * C2 - 1) * sp * cp,
              0.5 * C * (3 * C2 - 1) * cos2, a * S * (1 + C2) * cos3, a * S * (1 + C2) * sin3,
              b * S * (C2 - 1), g * C * S2 * cp, g * C * S2 * sp, -e * S * (1 + C2) * sp * cp,
              -a * S * (1 + C2) * cos2, 0.25 * C * (C2 + 3) * cos3, 0.25 * C * (C2 + 3) * sin3,
              0, -g * S2 * sp, g * S2 * cp, -e * S * C * cos2, 2.449489742783178 * S * C * sp * cp,
              -0.25 * (3 * C2 + 1) * sin3, 0.25 * (3 * C2 + 1) * cos3};
    }
  }
}

namespace {

// Bond-frame component of each rotation row: |m| times two, plus one for the sine type.
constexpr std::array<std::array<int, 7>, 4> kComponentOfRow{{
    {0},
    {0, 2, 3},
    {0, 2, 3, 4, 5},
    {0, 2, 3, 5, 4, 6, 7},
}};

}  // namespace

std::vector<double> ShellPairBlock(int la, int lb, const std::array<double, 4>& bondOverlaps, const BondFrame& frame) {
  const int na = 2 * la + 1, nb = 2 * lb + 1;
  const std::vector<double> ma = RotationRows(la, frame), mb = RotationRows(lb, frame);
  std::vector<double> block(std::size_t(na) * nb, 0.0);
  for (int ra = 0; ra < na; ++ra) {
    for (int rb = 0; rb < nb; ++rb) {
      const int component = kComponentOfRow[la][ra];
      if (component != kComponentOfRow[lb][rb]) continue;
      const int m = component / 2;
      const double weight = ((la + m) % 2 == 0 ? 1.0 : -1.0) * bondOverlaps[m];
      for (int mu = 0; mu < na; ++mu)
        for (int nu = 0; nu < nb; ++nu) block[mu * nb + nu] += weight * ma[ra * na + mu] * mb[rb * nb + nu];
    }
  }
  return block;
}

}  // namespace osprey
