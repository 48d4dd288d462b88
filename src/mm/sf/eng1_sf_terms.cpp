// One evaluation of the simplified force field: bonded passes, surface, peptide dipoles, pairs and boundary wall.
#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "base/text.h"
#include "mm/sf/eng1_sf.h"

namespace osprey::mm {
namespace {

constexpr double kCoulomb = 138.9354518;  // kJ mol^-1 nm e^-2

// Forward-mode derivatives with respect to N coordinates (three a site).
template <int N>
struct Dual {
  double v = 0;
  std::array<double, N> g{};
};
template <int N>
Dual<N> operator+(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r{a.v + b.v};
  for (int i = 0; i < N; ++i) r.g[i] = a.g[i] + b.g[i];
  return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r{a.v - b.v};
  for (int i = 0; i < N; ++i) r.g[i] = a.g[i] - b.g[i];
  return r;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r{a.v * b.v};
  for (int i = 0; i < N; ++i) r.g[i] = a.g[i] * b.v + a.v * b.g[i];
  return r;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, double f) {
  Dual<N> r{a.v * f};
  for (int i = 0; i < N; ++i) r.g[i] = a.g[i] * f;
  return r;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, const Dual<N>& b) {
  Dual<N> r{a.v / b.v};
  for (int i = 0; i < N; ++i) r.g[i] = (a.g[i] - r.v * b.g[i]) / b.v;
  return r;
}
template <int N>
Dual<N> Sqrt(const Dual<N>& a) {
  Dual<N> r{std::sqrt(a.v)};
  for (int i = 0; i < N; ++i) r.g[i] = a.g[i] / (2 * r.v);
  return r;
}
template <int N>
struct DVec {
  Dual<N> x, y, z;
  // Site `slot` at position p: the variables 3 slot .. 3 slot + 2.
  static DVec At(const Vector3& p, int slot) {
    DVec r{{p.x}, {p.y}, {p.z}};
    r.x.g[3 * slot] = r.y.g[3 * slot + 1] = r.z.g[3 * slot + 2] = 1;
    return r;
  }
  DVec operator-(const DVec& b) const { return {x - b.x, y - b.y, z - b.z}; }
  DVec operator+(const DVec& b) const { return {x + b.x, y + b.y, z + b.z}; }
  DVec operator*(const Dual<N>& f) const { return {x * f, y * f, z * f}; }
  DVec operator*(double f) const { return {x * f, y * f, z * f}; }
  DVec operator/(const Dual<N>& f) const { return {x / f, y / f, z / f}; }
  Dual<N> Dot(const DVec& b) const { return x * b.x + y * b.y + z * b.z; }
  DVec Cross(const DVec& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  DVec Unit() const { return *this / Sqrt(Dot(*this)); }
  Vector3 Value() const { return {x.v, y.v, z.v}; }
  // Derivative of the three components with respect to coordinate q of site `slot`.
  Vector3 D(int slot, int q) const { return {x.g[3 * slot + q], y.g[3 * slot + q], z.g[3 * slot + q]}; }
};
template <int N>
Vector3 Gradient(const Dual<N>& d, int slot) {
  return {d.g[3 * slot], d.g[3 * slot + 1], d.g[3 * slot + 2]};
}

double Clamp1(double x) { return std::max(-1.0, std::min(1.0, x)); }

}  // namespace

Vector3 eng1_sf::X(int site) const {
  const double* p = &crd[3 * static_cast<std::size_t>(l2g[site])];
  return {p[0], p[1], p[2]};
}

void eng1_sf::AddGradient(int site, const Vector3& g) {
  double* d = &gradient[3 * static_cast<std::size_t>(l2g[site])];
  d[0] += g.x, d[1] += g.y, d[2] += g.z;
}

double& eng1_sf::Dist(int i, int j) {
  if (i > j) std::swap(i, j);
  return dist[dist_rowoff[i] + j - i - 1];
}

// The neighbour lists of the three layers: layer 0 holds the sites whose layer-0 spheres overlap; layers 1 and 2
// the sites whose layer-0 sphere cuts the site's wider sphere without lying inside it.
void eng1_sf::AddPair(int i, int j, double d) {
  if (d < sas_r[0][i] + sas_r[0][j]) {
    nl[0][i].push_back(j);
    nl[0][j].push_back(i);
  }
  for (int k = 1; k < 3; ++k) {
    if (d < sas_r[k][i] + sas_r[0][j] && d > sas_r[k][i] - sas_r[0][j]) nl[k][i].push_back(j);
    if (d < sas_r[0][i] + sas_r[k][j] && d > sas_r[k][j] - sas_r[0][i]) nl[k][j].push_back(i);
  }
}

void eng1_sf::ClearLists() {
  for (auto& layer : nl)
    for (auto& list : layer) list.clear();
}

void eng1_sf::Compute(int gradient_level, bool) {
  const bool g = gradient_level > 0 && !gradient.empty();
  if (g)
    for (int i = 0; i < natm; ++i) std::fill_n(&gradient[3 * std::size_t(l2g[i])], 3, 0.0);
  ClearLists();
  EvalBt1(g);
  EvalBt2(g);
  EvalBt3(g);
  EvalBt4(g);
  ComputeSurface(g);
  EvalDipoles(g);
  EvalNbt1(g);
  energy = ((e_bond + e_angle) + (e_tor_harm + e_tor_fs)) + (e_side_polar + e_side_azim) +
           (e_lj + e_coulomb + e_spare1) + (e_charge_dip + e_spare2 + e_dip_dip) + (e_surf1 + e_surf2);
  energy += e_const;
}

void eng1_sf::EvalBt1(int g) {
  e_bond = 0;
  for (std::size_t t = 0; t < bt1_vector.size(); ++t) {
    const sf_bt1& b = bt1_vector[t];
    const Vector3 d = X(b.atmi[0]) - X(b.atmi[1]);
    const double r = d.Length();
    bt1data[t] = {r, {d / r, -d / r}};
    if (b.atmi[0] < Solute() && b.atmi[1] < Solute()) {
      Dist(b.atmi[0], b.atmi[1]) = r;
      AddPair(b.atmi[0], b.atmi[1], r);
    }
    e_bond += b.fc * (r - b.opt) * (r - b.opt);
    if (g) {
      const double f = 2 * b.fc * (r - b.opt);
      AddGradient(b.atmi[0], bt1data[t].dlen[0] * f);
      AddGradient(b.atmi[1], bt1data[t].dlen[0] * -f);
    }
  }
}

// A straight angle, which a trial step of a line search can reach, is held at a cosine of -0.999 (where the
// repulsion is large but finite) with no gradient through the cosine.
void eng1_sf::EvalBt2(int g) {
  e_angle = 0;
  for (std::size_t t = 0; t < bt2_vector.size(); ++t) {
    const sf_bt2& a = bt2_vector[t];
    const Bt1Data& b1 = bt1data[a.index1[0]];
    const Bt1Data& b2 = bt1data[a.index1[1]];
    const Vector3& w1 = b1.dlen[a.dir1[0]];
    const Vector3& w2 = b2.dlen[a.dir1[1]];
    double c = w1.Dot(w2);
    bool held = false;
    if (c > 1) c = 1, held = true;
    if (c < -0.999 && a.fc_rep > 0) c = -0.999, held = true;
    if (c < -1) c = -1, held = true;
    Bt2Data& data = bt2data[t];
    data.c = c;
    if (held) {
      data.dcos[0] = data.dcos[1] = data.dcos[2] = {};
    } else {
      data.dcos[0] = (w2 - w1 * c) / b1.r;
      data.dcos[2] = (w1 - w2 * c) / b2.r;
      data.dcos[1] = -(data.dcos[0] + data.dcos[2]);
    }
    // A term without repulsion (side chains, bridges) may lie straight, where the repulsion would be 0/0.
    const bool repels = a.fc_rep != 0;
    e_angle += a.fc * (c - a.opt) * (c - a.opt) + (repels ? a.fc_rep / ((1 + c) * (1 + c)) : 0.0);
    if (g) {
      const double f = 2 * a.fc * (c - a.opt) - (repels ? 2 * a.fc_rep / ((1 + c) * (1 + c) * (1 + c)) : 0.0);
      for (int s = 0; s < 3; ++s) AddGradient(a.atmi[s], data.dcos[s] * f);
    }
  }
}

void eng1_sf::EvalBt3(int g) {
  e_tor_harm = e_tor_fs = 0;
  for (sf_bt3& term : bt3_vector) {
    const double c1 = bt2data[term.index2[0]].c, c2 = bt2data[term.index2[1]].c;
    const Bt1Data* b[4];
    Vector3 u[4];
    for (int q = 0; q < 4; ++q) b[q] = &bt1data[term.index1[q]], u[q] = b[q]->dlen[term.dir1[q]];
    const Vector3 &u_ji = u[0], &u_jk = u[1], &u_kj = u[2], &u_kl = u[3];
    const double r_ij = b[0]->r, r_jk = b[1]->r, r_kj = b[2]->r, r_kl = b[3]->r;
    const double s1sq = 1 - c1 * c1, s2sq = 1 - c2 * c2;
    const Vector3 p1 = u_ji - u_jk * c1, p2 = u_kl - u_kj * c2;
    double t = std::acos(Clamp1(p1.Dot(p2) / std::sqrt(s1sq * s2sq)));
    if (p1.Dot(u_kj.Cross(u_kl)) < 0) t = -t;
    double de = 0;
    if (term.torkind != 0) {
      double delta = t - term.fs[3];
      if (delta > kPi) delta -= 2 * kPi;
      else if (delta < -kPi) delta += 2 * kPi;
      e_tor_harm += term.fs[4] * delta * delta;
      de = 2 * term.fs[4] * delta;
    } else {
      const auto& f = term.fs;
      e_tor_fs += f[0] * std::cos(t) + f[1] * std::cos(2 * t) + f[2] * std::cos(3 * t) + f[3] * std::sin(t) +
                  f[4] * std::sin(2 * t) + f[5] * std::sin(3 * t);
      de = -f[0] * std::sin(t) - 2 * f[1] * std::sin(2 * t) - 3 * f[2] * std::sin(3 * t) + f[3] * std::cos(t) +
           2 * f[4] * std::cos(2 * t) + 3 * f[5] * std::cos(3 * t);
    }
    std::array<Vector3, 4> dt;
    dt[0] = u_ji.Cross(u_jk) / (r_ij * s1sq);
    dt[3] = u_kl.Cross(u_kj) / (r_kl * s2sq);
    dt[1] = dt[0] * (r_ij * c1 / r_jk - 1) - dt[3] * (r_kl * c2 / r_kj);
    dt[2] = dt[3] * (r_kl * c2 / r_kj - 1) - dt[0] * (r_ij * c1 / r_jk);
    if (g)
      for (int q = 0; q < 4; ++q) AddGradient(term.atmi[q], dt[q] * de);

    double dpbdd = 0;
    if (term.diptype == 1) {
      term.pbdd = -0.935131;
    } else if (term.diptype == 2) {
      term.pbdd = 1.994676;
    } else {
      const auto& d = term.dipfs;
      term.pbdd = d[0] * std::cos(t) + d[1] * std::cos(2 * t) + d[2] * std::cos(3 * t) + d[3] * std::sin(t) +
                  d[4] * std::sin(2 * t) + d[5] * std::sin(3 * t) + d[6] * t + d[7];
      dpbdd = -d[0] * std::sin(t) - 2 * d[1] * std::sin(2 * t) - 3 * d[2] * std::sin(3 * t) + d[3] * std::cos(t) +
              2 * d[4] * std::cos(2 * t) + 3 * d[5] * std::cos(3 * t) + d[6];
    }
    if (term.nodip) continue;
    const double cp = std::cos(term.pbdd), sp = std::sin(term.pbdd);
    if (!g) {
      const double s1 = std::sqrt(s1sq);
      term.e1 = (u_ji - u_jk * c1) / s1;
      term.e2 = u_ji.Cross(u_jk) / s1;
      term.dip = term.e1 * cp - term.e2 * sp;
      continue;
    }
    // e1 and e2 with their derivatives by sites i, j, k (slots 0, 1, 2).
    using V = DVec<9>;
    const V xi = V::At(X(term.atmi[0]), 0), xj = V::At(X(term.atmi[1]), 1), xk = V::At(X(term.atmi[2]), 2);
    const V a = (xi - xj).Unit(), bb = (xk - xj).Unit();
    const Dual<9> c = a.Dot(bb);
    const Dual<9> s1 = Sqrt(Dual<9>{1.0} - c * c);
    const V e1 = (a - bb * c) / s1, e2 = a.Cross(bb) / s1;
    term.e1 = e1.Value();
    term.e2 = e2.Value();
    term.dip = term.e1 * cp - term.e2 * sp;
    const Vector3 through = term.e1 * sp + term.e2 * cp;
    for (int s = 0; s < 4; ++s)
      for (int q = 0; q < 3; ++q) {
        if (s < 3) {
          term.de1[s][q] = e1.D(s, q);
          term.de2[s][q] = e2.D(s, q);
          term.ddip[s][q] = term.de1[s][q] * cp - term.de2[s][q] * sp;
        } else {
          term.ddip[s][q] = {};
        }
        if (term.diptype == 0) term.ddip[s][q] -= through * (dpbdd * dt[s][q]);
      }
  }
}

// Side-chain orientation: the polar angle of the side-chain bond from an ideal direction fixed by the main-chain
// angle at its site, and the azimuth about that direction. Derivatives by forward differentiation of the geometry.
void eng1_sf::EvalBt4(int g) {
  e_side_polar = e_side_azim = 0;
  const double c52 = std::cos(52.0 * kPi / 180.0), s52 = std::sin(52.0 * kPi / 180.0);
  const double P = prm->angle_rep;
  using V = DVec<12>;
  using D = Dual<12>;
  for (const sf_bt4& term : bt4_vector) {
    const sf_bt2& angle = bt2_vector[term.index2];
    const int sites[4] = {angle.atmi[1], angle.atmi[0], angle.atmi[2], bt1_vector[term.index1].atmi[1]};
    const V xv = V::At(X(sites[0]), 0), x0 = V::At(X(sites[1]), 1), x2 = V::At(X(sites[2]), 2),
            xs = V::At(X(sites[3]), 3);
    const V w1 = (x0 - xv).Unit(), w2 = (x2 - xv).Unit(), b = (xs - xv).Unit();
    const V normal = w1.Cross(w2);
    if (normal.Value().SquaredLength() < 1e-24) continue;  // a straight main-chain angle: no reference plane
    const V n = normal.Unit(), s = (w1 + w2).Unit();
    const V Dir = n * c52 - s * s52, Perp = n * s52 + s * c52;
    D l = Dir.Dot(b);
    if (l.v < -0.999) throw Error("BUG: BT4 ang -> 180.0 deg.");
    if (l.v > 1) l = D{1.0};
    e_side_polar += term.fc * (l.v - term.opt) * (l.v - term.opt) + 0.03 * P / ((l.v - 1) * (l.v - 1));
    const D sinpsi = Sqrt(D{1.0} - l * l);
    D A = b.Dot(Perp) / sinpsi;
    if (A.v > 1 || A.v < -1) A = D{Clamp1(A.v)};
    double S = std::clamp(std::sqrt(std::max(0.0, 1 - A.v * A.v)), 1e-7, 1.0);
    const Vector3 bperp = (b.Value() - Dir.Value() * l.v) / sinpsi.v;
    if (bperp.Dot(s.Value().Cross(n.Value())) < 0) S = -S;
    const auto& f = term.fs;
    const double a = A.v;
    e_side_azim += f[0] * a + f[1] * (2 * a * a - 1) + f[2] * (4 * a * a - 3) * a + f[3] * S + 2 * f[4] * S * a +
                   f[5] * S * (4 * a * a - 1);
    if (!g) continue;
    const double dl = 2 * term.fc * (l.v - term.opt) - 0.06 * P / ((l.v - 1) * (l.v - 1) * (l.v - 1));
    const double dA = f[0] + 4 * f[1] * a + f[2] * (12 * a * a - 3) - f[3] * a / S + 2 * f[4] * (S - a * a / S) +
                      f[5] * (8 * a * S - a * (4 * a * a - 1) / S);
    for (int q = 0; q < 4; ++q) AddGradient(sites[q], Gradient(l, q) * dl + Gradient(A, q) * dA);
  }
}

// The implicit-solvation term: the exposed solid angle of every solute site's sphere in three layers, against
// the layer-0 spheres of its neighbours. The exposures feed the dielectric and the titration.
void eng1_sf::ComputeSurface(int g) {
  const int ns = Solute();
  for (const sf_nbt1& pair : nbt1_vector) {
    const int i = pair.atmi[0], j = pair.atmi[1];
    if (i >= ns || j >= ns) continue;
    const double d = X(i).DistanceTo(X(j));
    Dist(i, j) = d;
    AddPair(i, j, d);
  }
  e_surf1 = e_surf2 = 0;
  constexpr double kDivisor[3] = {8.7, 10.0, 10.8};
  const bool with_gradient = g && use_implicit_solvent;
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < ns; ++c) {
      surface_neighbours.clear();
      for (int n : nl[k][c]) surface_neighbours.push_back({X(n), sas_r2[0][n]});
      const SurfaceResult surface = ExposedSolidAngle(X(c), sas_r[k][c], surface_neighbours, surface_work, with_gradient);
      if (surface.incompleteArcs) Log(surface.incompleteArcs);
      const double A = surface.solidAngle;
      sas_expo[k][c] = std::clamp(static_cast<float>(A / kDivisor[k]), 0.0f, 1.0f);
      if (!use_implicit_solvent) continue;
      const double sigma = sas_sigma[k][c];
      (sigma > 0 ? e_surf1 : e_surf2) += A * sigma;
      if (!with_gradient || sigma == 0) continue;
      for (std::size_t q = 0; q < nl[k][c].size(); ++q) AddGradient(nl[k][c][q], surface_work.gradient[q] * sigma);
      AddGradient(c, surface_work.centreGradient * sigma);
    }
}

void eng1_sf::EvalDipoles(int g) {
  e_charge_dip = e_spare2 = e_dip_dip = 0;
  const int ns = Solute();
  const double n0 = prm->diel_n0, n2 = prm->diel_n2, rep = prm->diel_rep;
  for (const sf_bt3& a : bt3_vector) {
    if (a.nodip) continue;
    const Vector3 m = (X(a.atmi[1]) + X(a.atmi[2])) * 0.5;
    for (int s = 0; s < ns; ++s) {
      if (charge2[s] == 0 || s == a.atmi[1] || s == a.atmi[2]) continue;
      const Vector3 R = X(s) - m;
      const double r = R.Length();
      const SfDielectric d = SfScreening(r, 0.75, n0, n2, rep);
      // A charge on the dipole's centre: the dielectric's short-range term drives the energy and its gradient to
      // 0 there, which is the value the term takes.
      if (std::isinf(d.eps)) continue;
      const Vector3 u = R / r;
      const double Y = a.dip.Dot(u);
      const double K = kCoulomb * charge2[s] * 0.077711 * prm->dip_size * prm->dipchg_scale;
      e_charge_dip += K * Y / (r * r * d.eps);
      if (!g) continue;
      const double W = K / (r * r * d.eps);
      const double V = -K * Y * (d.deps / (r * r * d.eps * d.eps) + 2 / (r * r * r * d.eps));
      const Vector3 T = u * V + (a.dip - u * Y) * (W / r);
      AddGradient(s, T);
      AddGradient(a.atmi[1], T * -0.5);
      AddGradient(a.atmi[2], T * -0.5);
      for (int t = 0; t < 4; ++t)
        AddGradient(a.atmi[t], Vector3{a.ddip[t][0].Dot(u), a.ddip[t][1].Dot(u), a.ddip[t][2].Dot(u)} * W);
    }
  }
  const double B0 = 0.8390311268701186 * prm->dip_size * prm->dip_size;
  for (std::size_t ia = 0; ia < bt3_vector.size(); ++ia) {
    const sf_bt3& a = bt3_vector[ia];
    if (a.nodip) continue;
    const Vector3 ma = (X(a.atmi[1]) + X(a.atmi[2])) * 0.5;
    for (std::size_t ib = ia + 1; ib < bt3_vector.size(); ++ib) {
      const sf_bt3& b = bt3_vector[ib];
      if (b.nodip) continue;
      const Vector3 R = (X(b.atmi[1]) + X(b.atmi[2])) * 0.5 - ma;
      const double r = R.Length();
      const SfDielectric d = SfScreening(r, 1.75, n0, n2, rep);
      if (std::isinf(d.eps)) continue;  // two dipoles on one centre: 0, as for a charge on a dipole
      const Vector3 u = R / r;
      const double pa = a.dip.Dot(u), pb = b.dip.Dot(u), cab = a.dip.Dot(b.dip);
      bool scaled = a.diptype == 2 && b.diptype == 2;
      if (ib == ia + 3 && b.atmi[0] == a.atmi[3]) {
        bool helix = true;
        for (std::size_t q = ia; q <= ib; ++q) helix = helix && bt3_vector[q].diptype == 1;
        scaled = scaled || helix;
      }
      const double B = scaled ? B0 * prm->dipdip_scale : B0;
      const double r3 = r * r * r;
      e_dip_dip += B * (cab - 3 * pa * pb) / (d.eps * r3);
      if (!g) continue;
      const double P = B / (d.eps * r3);
      const double V = -B * (cab - 3 * pa * pb) * (d.deps / (d.eps * d.eps * r3) + 3 / (d.eps * r3 * r));
      const Vector3 G = (((a.dip - u * pa) * pb) + ((b.dip - u * pb) * pa)) * (-3 * P / r);
      const Vector3 half = (u * V + G) * 0.5;
      AddGradient(b.atmi[1], half);
      AddGradient(b.atmi[2], half);
      AddGradient(a.atmi[1], -half);
      AddGradient(a.atmi[2], -half);
      const Vector3 wa = b.dip - u * (3 * pb), wb = a.dip - u * (3 * pa);
      for (int t = 0; t < 4; ++t) {
        AddGradient(a.atmi[t], Vector3{a.ddip[t][0].Dot(wa), a.ddip[t][1].Dot(wa), a.ddip[t][2].Dot(wa)} * P);
        AddGradient(b.atmi[t], Vector3{b.ddip[t][0].Dot(wb), b.ddip[t][1].Dot(wb), b.ddip[t][2].Dot(wb)} * P);
      }
    }
  }
}

void eng1_sf::EvalNbt1(int g) {
  e_lj = e_coulomb = e_spare1 = 0;
  if (use_bp) {
    if (nd_eval) ++nd_eval->cycles;
    for (int i = 0; i < natm; ++i) {
      atom& a = *stp->sf_atmtab[i];
      const bool solvent = a.flags & kSolvent;
      const double R = solvent ? bp_rad_solvent : bp_rad_solute, k = solvent ? bp_fc_solvent : bp_fc_solute;
      const Vector3 x = X(i);
      const double rho = x.Length();
      if (nd_eval && (a.flags & kDensityCounted)) {
        const auto& limits = nd_eval->upper_limits;
        std::size_t j = 0;
        while (j < limits.size() && !(rho < limits[j])) ++j;
        if (j < nd_eval->counter.size()) ++nd_eval->counter[j];
      }
      if (rdf_eval && rdf_eval->count_begin > -0.5) {
        const bool inside = rdf_eval->count_begin <= rho && rho < rdf_eval->count_end;
        a.flags = inside ? a.flags | kInRdfShell : a.flags & ~kInRdfShell;
      }
      if (rho >= R) {
        e_bond += k * (rho - R) * (rho - R);
        if (g && rho > 0) AddGradient(i, x * (2 * k * (rho - R) / rho));
      }
    }
  }
  const int ns = Solute();
  for (const sf_nbt1& pair : nbt1_vector) {
    const int i = pair.atmi[0], j = pair.atmi[1];
    const Vector3 delta = X(i) - X(j);
    const double r = delta.Length();
    const double rp = r + 0.005;
    const double qr = rp / pair.kr, qd = rp / pair.kd;
    const double qr2 = qr * qr, qr6 = qr2 * qr2 * qr2, qd2 = qd * qd, qd6 = qd2 * qd2 * qd2;
    e_lj += 1 / (qr6 * qr6) - 1 / qd6;
    double force = g ? 6 / (qd6 * qd * pair.kd) - 12 / (qr6 * qr6 * qr * pair.kr) : 0;
    if (i < ns && j < ns && charge2[i] != 0 && charge2[j] != 0) {
      const double xi = sas_expo[0][i], xj = sas_expo[0][j];
      const double Rm = prm->diel_r0 - std::log(1 + prm->diel_b1 * (xi + xj) + prm->diel_b2 * xi * xj);
      if (Rm < 0.2) throw Error(Sprintf("BUGGER!!! %g", Rm));
      const SfDielectric d = SfScreening(r, Rm, prm->diel_n0, prm->diel_n2);
      const double F = kCoulomb * charge2[i] * charge2[j] * prm->coul_scale;
      e_coulomb += F / (r * d.eps);
      if (g) force += -F * (d.deps / (d.eps * d.eps * r) + 1 / (r * r * d.eps));
    }
    if (g && r > 0) {  // two sites on one point have no direction to push along; the energy stays finite
      const Vector3 push = delta * (force / r);
      AddGradient(i, push);
      AddGradient(j, -push);
    }
  }
}

float eng1_sf::GetVDWSurf(const float* p, float* g) {
  if (g) g[0] = g[1] = g[2] = 0;
  float sum = 0;
  for (int i = 0; i < natm; ++i) {
    const Vector3 x = X(i);
    const float d[3] = {float(p[0] - x.x), float(p[1] - x.y), float(p[2] - x.z)};
    const float r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (r2 == 0) return 1.0e35f;
    const float r = std::sqrt(r2);
    const float q = r / static_cast<float>(stp->sf_atmtab[i]->vdwr + 0.15);
    const float q4 = q * q * q * q;
    const float v = 1.0f / (q4 * q4 * q4);
    sum += v;
    if (g)
      for (int k = 0; k < 3; ++k) g[k] += d[k] / r * v / q;
  }
  return sum;
}

// The potential (kJ mol^-1 e^-1) of the solute sites' charges at p, and in the vector its field: minus the
// exact gradient of the potential.
float eng1_sf::GetESP(const float* p, float* g) {
  if (g) g[0] = g[1] = g[2] = 0;
  float sum = 0;
  for (int i = 0; i < Solute(); ++i) {
    const Vector3 x = X(i);
    const float d[3] = {float(p[0] - x.x), float(p[1] - x.y), float(p[2] - x.z)};
    const float r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (r2 == 0) return 1.0e35f;
    const double r = std::sqrt(static_cast<double>(r2));
    const SfDielectric e = SfScreening(r, 1.25, prm->diel_n0, prm->diel_n2);
    const double phi = 139.031737488 * stp->sf_atmtab[i]->charge / (r * e.eps);
    sum += static_cast<float>(phi);
    if (g) {
      const double field = phi * (e.deps / e.eps + 1 / r) / r;  // -dphi/dr over r
      for (int k = 0; k < 3; ++k) g[k] += static_cast<float>(d[k] * field);
    }
  }
  return sum;
}

}  // namespace osprey::mm
