// The charges of the titratable groups: a damped self-consistent iteration of pKa values shifted by the other
// charges and by the solvent exposure, at the parameter block's pH; then the solvation coefficients of the surface.
#include <cmath>
#include <sstream>

#include "mm/sf/eng1_sf.h"

namespace osprey::mm {
namespace {

constexpr double kRT = 2494.353;  // J/mol
constexpr int kCycles = 250;
constexpr int kHistory = 10;

double Charge(const sf_prm& prm, int type, double pka) {
  const double y = std::pow(10.0, prm.pH - pka);
  const double f = y / (1 + y);
  return prm.pka_acid[type] ? -f : 1 - f;
}

}  // namespace

void eng1_sf::TitrateSites() {
  Compute(0, false);
  std::vector<int> types, classes;
  pka_site.clear();
  for (int i = 0; i < natm; ++i) {
    charge1[i] = 0.0;
    int c, t;
    ClassifySite(i, c, t);
    if (t < 0) continue;
    pka_site.push_back(i);
    types.push_back(t);
    classes.push_back(c);
  }
  const std::size_t n = pka_site.size();
  pka_elec.assign(n, 0.0);
  pka_expo.assign(n, 0.0);
  pka_expo3.assign(n, 0.0);
  pka_value.assign(n, 0.0);
  std::vector<double> history(n * kHistory), proposed(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double q = Charge(*prm, types[k], prm->pka_ref[types[k]]);
    charge1[pka_site[k]] = q;
    std::fill_n(&history[k * kHistory], kHistory, q);
  }
  // Only titratable sites carry charge, and neither positions nor exposures change during the cycles, so the
  // screened pair factors are formed once.
  std::vector<double> factor(n * n, 0.0);
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t l = 0; l < n; ++l) {
      if (k == l) continue;
      const int p = pka_site[k], j = pka_site[l];
      const double r = X(p).DistanceTo(X(j));
      if (r * r < 0.01) continue;
      const double xp = p < Solute() ? sas_expo[0][p] : 0.0, xj = j < Solute() ? sas_expo[0][j] : 0.0;
      const double Rm = prm->diel_r0 - std::log(1 + prm->diel_b1 * (xp + xj) + prm->diel_b2 * xp * xj);
      factor[k * n + l] = 138.9354518 / (SfScreening(r, Rm, prm->diel_n0, prm->diel_n2).eps * r);
    }
  for (std::size_t k = 0; k < n; ++k) {
    const int p = pka_site[k];
    const float x0 = sas_expo[0][p], x1 = sas_expo[1][p], x2 = sas_expo[2][p];
    pka_expo[k] = static_cast<double>(x0 + x1 + x2);
    pka_expo3[k] = 12.0 * double(x0) * double(x1) * double(x2);
  }
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const double s = cycle / 100.0;
    for (std::size_t k = 0; k < n; ++k) {
      const int t = types[k], g = classes[k];
      const double z = prm->pka_acid[t] ? -1.0 : 1.0;
      double E = 0;
      for (std::size_t l = 0; l < n; ++l) E += factor[k * n + l] * charge1[pka_site[l]];
      E *= z;
      pka_elec[k] = E;
      double a = prm->pka_a[g], b = prm->pka_b[g], c3 = prm->pka_c[g];
      if (s <= 1) a *= s, b *= s, c3 *= s;
      const double G = -kRT * std::log(std::pow(10.0, -prm->pka_ref[t])) + 1000 * (a * E + b * pka_expo[k] + c3 * pka_expo3[k]);
      pka_value[k] = G / (kRT * std::log(10.0));
      proposed[k] = Charge(*prm, t, pka_value[k]);
    }
    double delta = 0;
    for (std::size_t k = 0; k < n; ++k) {
      double* h = &history[k * kHistory];
      std::copy(h + 1, h + kHistory, h);
      h[kHistory - 1] = proposed[k];
      double mean = 0;
      for (int q = 0; q < kHistory; ++q) mean += h[q];
      mean /= kHistory;
      const double old = charge1[pka_site[k]];
      charge1[pka_site[k]] = mean;
      delta += (mean - old) * (mean - old);
    }
    std::ostringstream line;
    line << "cycle = " << cycle << " delta = " << delta;
    Log(line.str());
  }

  charge2 = charge1;
  double Q = 0;
  int negative = 0, positive = 0;
  for (int i = 0; i < natm; ++i) {
    Q += charge1[i];
    negative += charge1[i] < -0.05;
    positive += charge1[i] > 0.05;
  }
  std::ostringstream net;
  if (Q < -0.05) {
    net << "NET NEGATIVE: " << Q;
    for (int i = 0; i < natm; ++i)
      if (charge1[i] < -0.05) charge2[i] += std::abs(Q) / negative;
  } else if (Q > 0.05) {
    net << "NET POSITIVE: " << Q;
    for (int i = 0; i < natm; ++i)
      if (charge1[i] > 0.05) charge2[i] -= Q / positive;
  }
  if (!net.str().empty()) Log(net.str());

  std::size_t k = 0;
  for (int i = 0; i < natm; ++i) {
    atom& a = *stp->sf_atmtab[i];
    a.charge = 0.0;
    if (k < n && pka_site[k] == i) {
      a.charge = charge1[i];
      std::ostringstream line;
      line << "atmi = " << i << " (" << l2chn[i] << "/" << l2res[i] << ") pKa = " << pka_value[k]
           << " (shift = " << pka_value[k] - prm->pka_ref[types[k]] << ") charge1 = " << charge1[i]
           << " charge2 = " << charge2[i];
      Log(line.str());
      ++k;
    }
  }
  sf->StoreChargeStates(this);

  for (int i = 0; i < Solute(); ++i) {
    const double sigma = (SfSitePolar(site_code[i]) ? prm->sas_p : prm->sas_np) + prm->sas_q2 * charge1[i] * charge1[i];
    sas_sigma[0][i] = sigma * sas_r2[0][i];
    sas_sigma[1][i] = std::min(0.0, sigma * 0.8 * sas_r2[0][i] / sas_r2[1][i]) * sas_r2[1][i];
    sas_sigma[2][i] = std::min(0.0, sigma * 0.64 * sas_r2[0][i] / sas_r2[2][i]) * sas_r2[2][i];
  }
}

}  // namespace osprey::mm
