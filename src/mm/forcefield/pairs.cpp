#include "mm/forcefield/pairs.h"

#include <algorithm>
#include <cmath>

namespace osprey::mm {

namespace {
// Whatever the distance, the nearest image: also for atoms that left the box by more than one edge.
double NearestImage(double d, double half) {
  if (d >= -half && d <= half) return d;
  return d - 2 * half * std::round(d / (2 * half));
}
}  // namespace

double MinimumImageSq(const MinimumImage& box, const double* a, const double* b) {
  double r2 = 0;
  for (int k = 0; k < 3; ++k) {
    const double d = NearestImage(a[k] - b[k], box.half[k]);
    r2 += d * d;
  }
  return r2;
}

MinimumImage MinimumImage::ForBox(const std::array<double, 3>& half) {
  const double m = std::min({static_cast<double>(static_cast<float>(half[0])),
                             static_cast<double>(static_cast<float>(half[1])),
                             static_cast<double>(static_cast<float>(half[2]))});
  MinimumImage box{.half = half};
  box.switch_on_sq = m - 0.4 > 0.6 ? (m - 0.4) * (m - 0.4) : 0.36;
  box.switch_off_sq = (m - 0.2) * (m - 0.2);
  const double width = box.switch_off_sq - box.switch_on_sq;
  box.switch_norm = width * width * width;
  box.coulomb_cutoff = m - 0.2;
  box.pair_cutoff_sq = m * m;
  return box;
}

std::vector<PairTerm> BuildPairs(const eng1_mm& e, const std::function<bool(int, int)>& keep,
                                 const std::function<PairParameters(int, int, bool)>& parameters) {
  const setup& s = *e.stp;
  const int n = static_cast<int>(s.mm_atmtab.size());
  std::vector<int> local(s.atmtab.size(), -1);
  for (int i = 0; i < n; ++i) local[e.l2g[i]] = i;
  // Marks of atom i's neighbours: 1 for 1-2 and 1-3, 2 for 1-4.
  std::vector<char> mark(n, 0);
  std::vector<PairTerm> pairs;
  for (int i = 0; i + 1 < n; ++i) {
    auto set = [&](const std::vector<atom*>& list, int from, int to, char value) {
      for (int k = from; k < to; ++k) {
        const int j = list[k]->setup_index < 0 ? -1 : local[list[k]->setup_index];
        if (j >= 0 && mark[j] == 0) mark[j] = value;
      }
    };
    set(e.list_12_13, e.start_12_13[i], e.start_12_13[i + 1], 1);
    set(e.list_14, e.start_14[i], e.start_14[i + 1], 2);
    for (int j = i + 1; j < n; ++j) {
      if (mark[j] == 1 || (keep && !keep(i, j))) continue;
      const PairParameters p = parameters(i, j, mark[j] == 2);
      pairs.push_back({i, j, p.A, p.B, p.qq});
    }
    for (int k = e.start_12_13[i]; k < e.start_12_13[i + 1]; ++k)
      if (int j = e.list_12_13[k]->setup_index < 0 ? -1 : local[e.list_12_13[k]->setup_index]; j >= 0) mark[j] = 0;
    for (int k = e.start_14[i]; k < e.start_14[i + 1]; ++k)
      if (int j = e.list_14[k]->setup_index < 0 ? -1 : local[e.list_14[k]->setup_index]; j >= 0) mark[j] = 0;
  }
  return pairs;
}

PairEnergy EvaluatePairs(eng1_mm& e, const std::vector<PairTerm>& pairs, const std::optional<MinimumImage>& box,
                         bool gradient) {
  PairEnergy total;
  const double* crd = e.crd.data();
  double* grad = gradient ? e.gradient.data() : nullptr;
  for (const PairTerm& p : pairs) {
    const std::size_t gi = 3 * static_cast<std::size_t>(e.l2g[p.i]), gj = 3 * static_cast<std::size_t>(e.l2g[p.j]);
    double d[3] = {crd[gi] - crd[gj], crd[gi + 1] - crd[gj + 1], crd[gi + 2] - crd[gj + 2]};
    if (box)
      for (int k = 0; k < 3; ++k) d[k] = NearestImage(d[k], box->half[k]);
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (r2 == 0) {
      ++total.coincident;
      continue;
    }
    if (box && r2 > box->switch_off_sq) continue;  // beyond the cut-off of both terms
    const double r = std::sqrt(r2);
    const double inv_r2 = 1.0 / r2;
    const double a2 = p.A * p.A * inv_r2, b2 = p.B * p.B * inv_r2;
    const double a6 = a2 * a2 * a2, b6 = b2 * b2 * b2;
    const double raw = a6 * a6 - b6;
    const double raw_dr = (6 * b6 - 12 * a6 * a6) / r;  // d raw / dr
    double vdw = raw, vdw_dr = raw_dr, el, el_dr;
    if (!box) {
      el = p.qq / r;
      el_dr = -p.qq * inv_r2;
    } else {
      double S = 1, S_dr = 0;
      if (r2 > box->switch_off_sq) {
        S = 0;
      } else if (box->switch_norm <= 0) {
        // An empty switching range: the plain term up to the cut-off.
      } else if (r2 >= box->switch_on_sq) {
        const double off = box->switch_off_sq - r2;
        const double shape = 2 * r2 + box->switch_off_sq - 3 * box->switch_on_sq;
        S = off * off * shape / box->switch_norm;
        S_dr = (4 * r * off * off - 4 * r * off * shape) / box->switch_norm;
      }
      vdw = S * raw;
      vdw_dr = S * raw_dr + S_dr * raw;
      const double rc = box->coulomb_cutoff;
      if (r > rc) {
        el = el_dr = 0;
      } else {
        const double g = 1 - r * r2 / (rc * rc * rc);
        el = g * g * p.qq / r;
        el_dr = -(6 * r2 * g / (rc * rc * rc)) * p.qq / r - g * g * p.qq * inv_r2;
      }
    }
    total.vdw += vdw;
    total.coulomb += el;
    if (e.HasEcomp()) {
      const int g1 = e.stp->mm_atmtab[p.i]->ecomp_grp, g2 = e.stp->mm_atmtab[p.j]->ecomp_grp;
      e.ecomp_AddStore(g1, g2, 3, vdw);
      e.ecomp_AddStore(g1, g2, 4, el);
    }
    if (grad) {
      const double f = (vdw_dr + el_dr) / r;
      for (int k = 0; k < 3; ++k) {
        grad[gi + k] += f * d[k];
        grad[gj + k] -= f * d[k];
      }
      if (box && e.want_virial)
        for (int k = 0; k < 3; ++k) e.virial[k] -= d[k] * d[k] * f;
    }
  }
  return total;
}

double EvaluateSphereWall(engine_bp& wall, eng1_mm& e, bool gradient) {
  if (!wall.use_bp) return 0;
  if (wall.nd_eval) ++wall.nd_eval->cycles;
  double total = 0;
  for (std::size_t i = 0; i < e.l2g.size(); ++i) {
    atom& a = *e.stp->mm_atmtab[i];
    const bool solvent = a.flags & kSolvent;
    const double R = solvent ? wall.bp_rad_solvent : wall.bp_rad_solute;
    const double k = solvent ? wall.bp_fc_solvent : wall.bp_fc_solute;
    double* x = &e.crd[3 * static_cast<std::size_t>(e.l2g[i])];
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (wall.nd_eval && (a.flags & kDensityCounted)) {
      auto& nd = *wall.nd_eval;
      int shell = 0;
      while (shell < nd.classes && r >= nd.upper_limits[shell]) ++shell;
      ++nd.counter[shell];
    }
    if (wall.rdf_eval && wall.rdf_eval->count_begin > -0.5) {
      const bool inside = r >= wall.rdf_eval->count_begin && r < wall.rdf_eval->count_end;
      a.flags = inside ? a.flags | kInRdfShell : a.flags & ~kInRdfShell;
    }
    if (r < R) continue;
    total += k * (r - R) * (r - R);
    if (gradient && r > 0) {
      double* g = &e.gradient[3 * static_cast<std::size_t>(e.l2g[i])];
      for (int c = 0; c < 3; ++c) g[c] += 2 * k * (r - R) * x[c] / r;
    }
  }
  return total;
}

void CountPairs(engine_bp& wall, const eng1_mm& e, const std::vector<PairTerm>& pairs) {
  if (!wall.rdf_eval) return;
  auto& rdf = *wall.rdf_eval;
  ++rdf.cycles;
  const bool windowed = rdf.count_begin > -0.5;
  for (const PairTerm& p : pairs) {
    const atom& a = *e.stp->mm_atmtab[p.i];
    const atom& b = *e.stp->mm_atmtab[p.j];
    if (!(a.flags & kDensityCounted) || !(b.flags & kDensityCounted)) continue;
    if (windowed && !((a.flags & kInRdfShell) && (b.flags & kInRdfShell))) continue;
    const double* x = &e.crd[3 * static_cast<std::size_t>(e.l2g[p.i])];
    const double* y = &e.crd[3 * static_cast<std::size_t>(e.l2g[p.j])];
    const double r = std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
    if (r < rdf.graph_begin || r >= rdf.graph_end) continue;
    int bin = 0;
    while (bin + 1 < rdf.classes && r >= rdf.upper_limits[bin]) ++bin;
    ++rdf.counter[bin];
  }
}

}  // namespace osprey::mm
