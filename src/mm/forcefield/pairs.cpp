#include "mm/forcefield/pairs.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace osprey::mm {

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

namespace {

// One pair at difference d (nm): its van der Waals and Coulomb energies and f = (dE/dr) / r.
inline void PairTermEnergy(const double d[3], float A, float B, float qq, const MinimumImage* box, double& vdw,
                           double& el, double& f) {
  const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double r = std::sqrt(r2);
  const double inv_r2 = 1.0 / r2;
  const double a2 = A * A * inv_r2, b2 = B * B * inv_r2;
  const double a6 = a2 * a2 * a2, b6 = b2 * b2 * b2;
  const double raw = a6 * a6 - b6;
  const double raw_dr = (6 * b6 - 12 * a6 * a6) / r;  // d raw / dr
  double vdw_dr = raw_dr, el_dr;
  vdw = raw;
  if (!box) {
    el = qq / r;
    el_dr = -qq * inv_r2;
  } else {
    double S = 1, S_dr = 0;
    if (r2 > box->switch_off_sq) {
      S = 0;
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
      el = g * g * qq / r;
      el_dr = -(6 * r2 * g / (rc * rc * rc)) * qq / r - g * g * qq * inv_r2;
    }
  }
  f = (vdw_dr + el_dr) / r;
}

}  // namespace

PairEnergy EvaluatePairs(eng1_mm& e, const std::vector<PairTerm>& pairs, const std::optional<MinimumImage>& box,
                         bool gradient) {
  PairEnergy total;
  const double* crd = e.crd.data();
  double* grad = gradient ? e.gradient.data() : nullptr;
  const MinimumImage* image = box ? &*box : nullptr;
  for (const PairTerm& p : pairs) {
    const std::size_t gi = 3 * static_cast<std::size_t>(e.l2g[p.i]), gj = 3 * static_cast<std::size_t>(e.l2g[p.j]);
    double d[3] = {crd[gi] - crd[gj], crd[gi + 1] - crd[gj + 1], crd[gi + 2] - crd[gj + 2]};
    if (box)
      for (int k = 0; k < 3; ++k) {
        if (d[k] < -box->half[k]) d[k] += 2 * box->half[k];
        else if (d[k] > box->half[k]) d[k] -= 2 * box->half[k];
      }
    double vdw, el, f;
    PairTermEnergy(d, p.A, p.B, p.qq, image, vdw, el, f);
    total.vdw += vdw;
    total.coulomb += el;
    if (e.HasEcomp()) {
      const int g1 = e.stp->mm_atmtab[p.i]->ecomp_grp, g2 = e.stp->mm_atmtab[p.j]->ecomp_grp;
      e.ecomp_AddStore(g1, g2, 3, vdw);
      e.ecomp_AddStore(g1, g2, 4, el);
    }
    if (grad) {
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

std::size_t PairTable::Size() const {
  const std::size_t n = kind.size();
  std::size_t left_out = 0;
  for (int entry : later) left_out += (entry & 1) == 0;
  return n * (n - 1) / 2 - left_out;
}

PairTable BuildPairTable(const eng1_mm& e, const std::vector<std::array<int, 2>>& skipped,
                         const std::vector<int>& kind, int kinds,
                         const std::function<PairParameters(int, int, bool)>& parameters, double coulomb,
                         float scale14) {
  const setup& s = *e.stp;
  const int n = static_cast<int>(s.mm_atmtab.size());
  PairTable table{.kinds = kinds, .kind = kind, .coulomb = coulomb, .scale14 = scale14};
  for (const atom* a : s.mm_atmtab) table.charge.push_back(a->charge);
  table.ab.resize(static_cast<std::size_t>(kinds) * kinds);
  for (int ki = 0; ki < kinds; ++ki)
    for (int kj = 0; kj < kinds; ++kj) {
      const PairParameters plain = parameters(ki, kj, false), scaled = parameters(ki, kj, true);
      table.ab[ki * kinds + kj] = {plain.A, plain.B, scaled.A, scaled.B};
    }
  std::vector<int> local(s.atmtab.size(), -1);
  for (int i = 0; i < n; ++i) local[e.l2g[i]] = i;
  auto local_of = [&](const atom* a) { return a->setup_index < 0 ? -1 : local[a->setup_index]; };
  std::vector<std::vector<int>> extra(n);
  for (const auto& [a, b] : skipped) extra[std::min(a, b)].push_back(std::max(a, b));
  // As in BuildPairs: a 1-2 or 1-3 partner is left out even when it is also a 1-4 partner.
  table.start.reserve(n + 1);
  std::vector<int> entries;
  for (int i = 0; i < n; ++i) {
    table.start.push_back(static_cast<int>(table.later.size()));
    entries.clear();
    for (int k = e.start_12_13[i]; k < e.start_12_13[i + 1]; ++k)
      if (const int j = local_of(e.list_12_13[k]); j > i) entries.push_back(2 * j);
    for (int j : extra[i]) entries.push_back(2 * j);
    for (int k = e.start_14[i]; k < e.start_14[i + 1]; ++k)
      if (const int j = local_of(e.list_14[k]); j > i) entries.push_back(2 * j + 1);
    std::sort(entries.begin(), entries.end());
    for (std::size_t k = 0; k < entries.size(); ++k)
      if (k == 0 || entries[k] / 2 != entries[k - 1] / 2) table.later.push_back(entries[k]);
  }
  table.start.push_back(static_cast<int>(table.later.size()));
  return table;
}

void ForEachPair(const PairTable& table, const std::function<void(int, int, float, float, float)>& f) {
  const int n = static_cast<int>(table.kind.size());
  for (int i = 0; i < n; ++i) {
    int next = table.start[i];
    const std::array<float, 4>* row = &table.ab[static_cast<std::size_t>(table.kind[i]) * table.kinds];
    for (int j = i + 1; j < n; ++j) {
      bool is14 = false;
      if (next < table.start[i + 1] && table.later[next] / 2 == j) {
        is14 = table.later[next++] & 1;
        if (!is14) continue;
      }
      const std::array<float, 4>& ab = row[table.kind[j]];
      float qq = static_cast<float>(table.coulomb * table.charge[i] * table.charge[j]);
      if (is14) qq *= table.scale14;
      f(i, j, is14 ? ab[2] : ab[0], is14 ? ab[3] : ab[1], qq);
    }
  }
}

namespace {

// The state of one evaluation: coordinates, charges and the gradient in local order, one array an axis.
struct PairLoop {
  const PairTable& table;
  std::vector<double> x, y, z, cq, gx, gy, gz;
  std::vector<double> squares;  // A^2 and B^2 of a pair of kinds, plain and 1-4, rounded as the list rounds them
  double vdw = 0, coulomb = 0;

  // Pair i-j, its 1-4 flag given: the energies into the sums and f = dE/dr / r into the gradient.
  void One(int i, int j, bool is14, double& fx, double& fy, double& fz) {
    const int at = 4 * (table.kind[i] * table.kinds + table.kind[j]) + (is14 ? 2 : 0);
    float qq = static_cast<float>(cq[i] * table.charge[j]);
    if (is14) qq *= table.scale14;
    const double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
    const double r2 = dx * dx + dy * dy + dz * dz;
    const double inv_r = 1.0 / std::sqrt(r2), inv_r2 = inv_r * inv_r;
    const double a2 = squares[at] * inv_r2, b2 = squares[at + 1] * inv_r2;
    const double a6 = a2 * a2 * a2, b6 = b2 * b2 * b2, a12 = a6 * a6;
    const double el = qq * inv_r;
    vdw += a12 - b6;
    coulomb += el;
    const double f = (6 * b6 - 12 * a12 - el) * inv_r2;
    fx += f * dx, fy += f * dy, fz += f * dz;
    gx[j] -= f * dx, gy[j] -= f * dy, gz[j] -= f * dz;
  }

#if defined(__SSE2__)
  // Plain pairs i-j for j in [from, to), two at a time.
  void Run(int i, int from, int to, double& fx, double& fy, double& fz) {
    const __m128d xi = _mm_set1_pd(x[i]), yi = _mm_set1_pd(y[i]), zi = _mm_set1_pd(z[i]), cqi = _mm_set1_pd(cq[i]);
    const __m128d six = _mm_set1_pd(6), twelve = _mm_set1_pd(12), one = _mm_set1_pd(1);
    __m128d sv = _mm_setzero_pd(), se = sv, sx = sv, sy = sv, sz = sv;
    const double* row = &squares[4 * table.kind[i] * table.kinds];
    int j = from;
    for (; j + 1 < to; j += 2) {
      const double* p0 = row + 4 * table.kind[j];
      const double* p1 = row + 4 * table.kind[j + 1];
      const __m128d A2 = _mm_set_pd(p1[0], p0[0]), B2 = _mm_set_pd(p1[1], p0[1]);
      // qq is rounded to single precision, as the list holds it.
      const __m128d qq = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_mul_pd(cqi, _mm_loadu_pd(&table.charge[j]))));
      const __m128d dx = _mm_sub_pd(xi, _mm_loadu_pd(&x[j])), dy = _mm_sub_pd(yi, _mm_loadu_pd(&y[j])),
                    dz = _mm_sub_pd(zi, _mm_loadu_pd(&z[j]));
      const __m128d r2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
      const __m128d inv_r = _mm_div_pd(one, _mm_sqrt_pd(r2)), inv_r2 = _mm_mul_pd(inv_r, inv_r);
      const __m128d a2 = _mm_mul_pd(A2, inv_r2), b2 = _mm_mul_pd(B2, inv_r2);
      const __m128d a6 = _mm_mul_pd(_mm_mul_pd(a2, a2), a2), b6 = _mm_mul_pd(_mm_mul_pd(b2, b2), b2);
      const __m128d a12 = _mm_mul_pd(a6, a6), el = _mm_mul_pd(qq, inv_r);
      sv = _mm_add_pd(sv, _mm_sub_pd(a12, b6));
      se = _mm_add_pd(se, el);
      const __m128d f =
          _mm_mul_pd(_mm_sub_pd(_mm_sub_pd(_mm_mul_pd(six, b6), _mm_mul_pd(twelve, a12)), el), inv_r2);
      const __m128d fdx = _mm_mul_pd(f, dx), fdy = _mm_mul_pd(f, dy), fdz = _mm_mul_pd(f, dz);
      sx = _mm_add_pd(sx, fdx), sy = _mm_add_pd(sy, fdy), sz = _mm_add_pd(sz, fdz);
      _mm_storeu_pd(&gx[j], _mm_sub_pd(_mm_loadu_pd(&gx[j]), fdx));
      _mm_storeu_pd(&gy[j], _mm_sub_pd(_mm_loadu_pd(&gy[j]), fdy));
      _mm_storeu_pd(&gz[j], _mm_sub_pd(_mm_loadu_pd(&gz[j]), fdz));
    }
    auto sum = [](__m128d v) { return _mm_cvtsd_f64(v) + _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
    vdw += sum(sv), coulomb += sum(se), fx += sum(sx), fy += sum(sy), fz += sum(sz);
    if (j < to) One(i, j, false, fx, fy, fz);
  }
#else
  void Run(int i, int from, int to, double& fx, double& fy, double& fz) {
    for (int j = from; j < to; ++j) One(i, j, false, fx, fy, fz);
  }
#endif
};

}  // namespace

PairEnergy EvaluatePairTable(eng1_mm& e, const PairTable& table, bool gradient) {
  const int n = static_cast<int>(table.kind.size());
  PairLoop loop{.table = table};
  for (auto* v : {&loop.x, &loop.y, &loop.z, &loop.cq, &loop.gx, &loop.gy, &loop.gz}) v->resize(n);
  for (int i = 0; i < n; ++i) {
    const double* c = &e.crd[3 * static_cast<std::size_t>(e.l2g[i])];
    loop.x[i] = c[0], loop.y[i] = c[1], loop.z[i] = c[2];
    loop.cq[i] = table.coulomb * table.charge[i];
  }
  for (const auto& ab : table.ab)
    for (int k = 0; k < 4; ++k) loop.squares.push_back(ab[k] * ab[k]);
  if (e.HasEcomp()) {  // rare: pair by pair through the list's own evaluation
    std::vector<PairTerm> pairs;
    ForEachPair(table, [&](int i, int j, float A, float B, float qq) { pairs.push_back({i, j, A, B, qq}); });
    return EvaluatePairs(e, pairs, std::nullopt, gradient);
  }
  // Each atom's later partners run in stretches between the few left out or scaled.
  for (int i = 0; i < n; ++i) {
    double fx = 0, fy = 0, fz = 0;
    int from = i + 1;
    for (int k = table.start[i]; k < table.start[i + 1]; ++k) {
      const int j = table.later[k] / 2;
      loop.Run(i, from, j, fx, fy, fz);
      if (table.later[k] & 1) loop.One(i, j, true, fx, fy, fz);
      from = j + 1;
    }
    loop.Run(i, from, n, fx, fy, fz);
    loop.gx[i] += fx, loop.gy[i] += fy, loop.gz[i] += fz;
  }
  if (gradient)
    for (int i = 0; i < n; ++i) {
      double* g = &e.gradient[3 * static_cast<std::size_t>(e.l2g[i])];
      g[0] += loop.gx[i], g[1] += loop.gy[i], g[2] += loop.gz[i];
    }
  return {loop.vdw, loop.coulomb};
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

namespace {

// One pair into the radial distribution of a sampler.
void CountPair(radial_density_function_evaluator& rdf, const eng1_mm& e, int i, int j, bool windowed) {
  const atom& a = *e.stp->mm_atmtab[i];
  const atom& b = *e.stp->mm_atmtab[j];
  if (!(a.flags & kDensityCounted) || !(b.flags & kDensityCounted)) return;
  if (windowed && !((a.flags & kInRdfShell) && (b.flags & kInRdfShell))) return;
  const double* x = &e.crd[3 * static_cast<std::size_t>(e.l2g[i])];
  const double* y = &e.crd[3 * static_cast<std::size_t>(e.l2g[j])];
  const double r = std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
  if (r < rdf.graph_begin || r >= rdf.graph_end) return;
  int bin = 0;
  while (bin + 1 < rdf.classes && r >= rdf.upper_limits[bin]) ++bin;
  ++rdf.counter[bin];
}

}  // namespace

void CountPairs(engine_bp& wall, const eng1_mm& e, const std::vector<PairTerm>& pairs) {
  if (!wall.rdf_eval) return;
  auto& rdf = *wall.rdf_eval;
  ++rdf.cycles;
  for (const PairTerm& p : pairs) CountPair(rdf, e, p.i, p.j, rdf.count_begin > -0.5);
}

void CountPairs(engine_bp& wall, const eng1_mm& e, const PairTable& table) {
  if (!wall.rdf_eval) return;
  auto& rdf = *wall.rdf_eval;
  ++rdf.cycles;
  ForEachPair(table, [&](int i, int j, float, float, float) { CountPair(rdf, e, i, j, rdf.count_begin > -0.5); });
}

}  // namespace osprey::mm

