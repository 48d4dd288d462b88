#include "mm/forcefield/pairs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace osprey::mm {

namespace {
// Whatever the distance, the nearest image: also for atoms that left the box by more than one edge. Within three
// half edges one shift is the rounded one, without the call.
inline double NearestImage(double d, double half) {
  if (d >= -half && d <= half) return d;
  const double twice = 2 * half;
  const double once = d > 0 ? d - twice : d + twice;
  if (once >= -half && once <= half) return once;
  return d - twice * std::round(d / twice);
}
}  // namespace

namespace {
inline double ImageSq(const MinimumImage& box, const double* a, const double* b) {
  const double x = NearestImage(a[0] - b[0], box.half[0]), y = NearestImage(a[1] - b[1], box.half[1]),
               z = NearestImage(a[2] - b[2], box.half[2]);
  return x * x + y * y + z * z;
}
}  // namespace

double MinimumImageSq(const MinimumImage& box, const double* a, const double* b) { return ImageSq(box, a, b); }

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
  box.made_for = half;
  return box;
}

bool FollowBox(MinimumImage& box, const std::array<double, 3>& half) {
  if (box.made_for == half) return false;
  box = MinimumImage::ForBox(half);
  return true;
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

// The cell grid of a pair-list build: cells of at least a quarter of the list limit on each axis, so that the cells
// reachable from one cell approach the sphere of the limit, and at most about one cell an atom.
struct CellGrid {
  std::array<int, 3> count{};
  std::array<double, 3> edge{};
  std::vector<std::array<int, 3>> reach;  // offsets (mod count) of the cells within the limit
  std::vector<int> start, atoms;          // atoms by cell, in index order: start[c] .. start[c + 1]
  std::vector<int> cell_of;

  CellGrid(const MinimumImage& box, const std::vector<std::array<double, 3>>& wrapped) {
    const double limit = std::sqrt(box.pair_cutoff_sq);
    const std::size_t most = std::max<std::size_t>(64, 2 * wrapped.size());
    for (int divisor = 4; divisor >= 1; --divisor) {
      std::size_t total = 1;
      for (int k = 0; k < 3; ++k) {
        const double want = limit / divisor;
        count[k] = want > 0 ? static_cast<int>(std::clamp(std::floor(2 * box.half[k] / want), 1.0, 1024.0)) : 1;
        edge[k] = 2 * box.half[k] / count[k];
        total *= static_cast<std::size_t>(count[k]);
      }
      if (total <= most || divisor == 1) break;
    }
    std::array<std::vector<std::pair<int, double>>, 3> axis;  // offset and the squared gap it leaves at least
    for (int k = 0; k < 3; ++k)
      for (int delta = 0; delta < count[k]; ++delta) {
        const int apart = std::min(delta, count[k] - delta);
        const double gap = std::max(0, apart - 1) * edge[k];
        if (gap * gap <= box.pair_cutoff_sq * (1 + 1e-9)) axis[k].push_back({delta, gap * gap});
      }
    for (const auto& [x, gx] : axis[0])
      for (const auto& [y, gy] : axis[1])
        for (const auto& [z, gz] : axis[2])
          if (gx + gy + gz <= box.pair_cutoff_sq * (1 + 1e-9)) reach.push_back({x, y, z});
    const int cells = count[0] * count[1] * count[2];
    cell_of.resize(wrapped.size());
    start.assign(cells + 1, 0);
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
      std::array<int, 3> c;
      for (int k = 0; k < 3; ++k)
        c[k] = std::clamp(static_cast<int>(std::floor((wrapped[i][k] + box.half[k]) / edge[k])), 0, count[k] - 1);
      cell_of[i] = (c[0] * count[1] + c[1]) * count[2] + c[2];
      ++start[cell_of[i] + 1];
    }
    for (int c = 0; c < cells; ++c) start[c + 1] += start[c];
    atoms.resize(wrapped.size());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < wrapped.size(); ++i) atoms[fill[cell_of[i]]++] = static_cast<int>(i);
  }
};

}  // namespace

void BuildBoxPairs(const eng1_mm& e, const MinimumImage& box,
                   const std::function<PairParameters(int i, int j, bool is14)>& parameters, std::vector<PairTerm>& pairs) {
  const setup& s = *e.stp;
  const int n = static_cast<int>(s.mm_atmtab.size());
  std::vector<int> local(s.atmtab.size(), -1);
  for (int i = 0; i < n; ++i) local[e.l2g[i]] = i;
  std::vector<std::array<double, 3>> wrapped(n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) wrapped[i][k] = NearestImage(e.crd[3 * static_cast<std::size_t>(e.l2g[i]) + k], box.half[k]);
  const CellGrid grid(box, wrapped);
  std::vector<char> mark(n, 0);  // 1 for 1-2 and 1-3 neighbours of atom i, 2 for 1-4
  std::vector<std::uint64_t> within((n + 63) / 64, 0);  // atoms j > i inside the limit, found cell by cell
  pairs.clear();
  auto neighbours = [&](const std::vector<atom*>& list, int from, int to, auto&& act) {
    for (int k = from; k < to; ++k)
      if (const int j = list[k]->setup_index < 0 ? -1 : local[list[k]->setup_index]; j >= 0) act(j);
  };
  for (int i = 0; i + 1 < n; ++i) {
    neighbours(e.list_12_13, e.start_12_13[i], e.start_12_13[i + 1], [&](int j) { mark[j] = 1; });
    neighbours(e.list_14, e.start_14[i], e.start_14[i + 1], [&](int j) { if (mark[j] == 0) mark[j] = 2; });
    const double* a = &e.crd[3 * static_cast<std::size_t>(e.l2g[i])];
    const int c = grid.cell_of[i];
    const int cx = c / (grid.count[1] * grid.count[2]), cy = c / grid.count[2] % grid.count[1], cz = c % grid.count[2];
    for (const auto& [ox, oy, oz] : grid.reach) {
      const int other = (((cx + ox) % grid.count[0]) * grid.count[1] + (cy + oy) % grid.count[1]) * grid.count[2] +
                        (cz + oz) % grid.count[2];
      for (int k = grid.start[other]; k < grid.start[other + 1]; ++k) {
        const int j = grid.atoms[k];
        if (j <= i) continue;
        if (ImageSq(box, a, &e.crd[3 * static_cast<std::size_t>(e.l2g[j])]) <= box.pair_cutoff_sq)
          within[j / 64] |= std::uint64_t{1} << (j % 64);
      }
    }
    for (std::size_t w = static_cast<std::size_t>(i + 1) / 64; w < within.size(); ++w)
      for (std::uint64_t bits = within[w]; bits; bits &= bits - 1) {
        const int j = static_cast<int>(w * 64) + std::countr_zero(bits);
        if (mark[j] == 1) continue;
        const PairParameters p = parameters(i, j, mark[j] == 2);
        pairs.push_back({i, j, p.A, p.B, p.qq});
      }
    std::fill(within.begin() + (i + 1) / 64, within.end(), 0);
    neighbours(e.list_12_13, e.start_12_13[i], e.start_12_13[i + 1], [&](int j) { mark[j] = 0; });
    neighbours(e.list_14, e.start_14[i], e.start_14[i + 1], [&](int j) { mark[j] = 0; });
  }
}

namespace {

// Two doubles at once; the compiler lowers it to the machine's vector registers, or to scalars where it has none.
// Each lane does the scalar IEEE operations, so the values are those of one pair at a time.
using v2 = double __attribute__((vector_size(16)));
using m2 = long long __attribute__((vector_size(16)));

// The nearest image of two differences within three half edges; a lane still outside (an atom several edges away)
// is brought back by rounding, as NearestImage does.
inline v2 Fold(v2 d, double half, double* out) {
  const v2 h = {half, half}, twice = h + h;
  v2 once = d > h ? d - twice : d;
  once = d < -h ? d + twice : once;
  const m2 outside = (once < -h) | (once > h);
  if (outside[0] | outside[1])
    for (int k = 0; k < 2; ++k)
      if (outside[k]) once[k] = d[k] - twice[k] * std::round(d[k] / twice[k]);
  out[0] = once[0], out[1] = once[1];
  return once;
}

// One loop a case (box, gradient, virial, energy components), so that the common cases test nothing per pair that
// they do not need. The pairs go in blocks: the differences of the block, folded into the box and squared two at a
// time; the pairs that count (not coincident, in a box not beyond both cut-offs) kept in list order; their terms two
// at a time; then the sums and the gradient in list order. Divisions are shared where the formula allows: 1/r2
// once, 1/r from it, the switch and Coulomb constants as reciprocals. The gradient of the pair's first atom, the
// same over a run of the list, is carried in registers with the same order of additions.
template <bool Box, bool Gradient, bool Virial, bool Ecomp>
PairEnergy PairLoop(eng1_mm& e, const std::vector<PairTerm>& pairs, const MinimumImage* box) {
  PairEnergy total;
  const double* crd = e.crd.data();
  double* grad = Gradient ? e.gradient.data() : nullptr;
  const int* l2g = e.l2g.data();
  double half[3] = {0, 0, 0}, soff = 0, son = 0, inv_norm = 0, rc = 0, inv_rc3 = 0;
  bool switched = false;
  if constexpr (Box) {
    for (int k = 0; k < 3; ++k) half[k] = box->half[k];
    son = box->switch_on_sq, soff = box->switch_off_sq;
    switched = box->switch_norm > 0;
    inv_norm = switched ? 1.0 / box->switch_norm : 0.0;
    rc = box->coulomb_cutoff;
    inv_rc3 = 1.0 / (rc * rc * rc);
  }
  double vdw_sum = 0, el_sum = 0, vir[3] = {e.virial[0], e.virial[1], e.virial[2]};
  std::size_t current = SIZE_MAX;  // the coordinate offset whose gradient is carried in `gi_grad`
  double gi_grad[3] = {0, 0, 0};

  constexpr int kBlock = 256;
  alignas(16) double dx[kBlock], dy[kBlock], dz[kBlock], rr[kBlock];
  alignas(16) double kx[kBlock], ky[kBlock], kz[kBlock], kr[kBlock], kA[kBlock], kB[kBlock], kq[kBlock];
  alignas(16) double vdw_of[kBlock], el_of[kBlock], f_of[kBlock];
  const PairTerm* which[kBlock];
  std::size_t off_i[kBlock], off_j[kBlock], kept_i[kBlock], kept_j[kBlock];
  const PairTerm* next = pairs.data();
  const PairTerm* const end = next + pairs.size();
  const v2 son2 = {son, son}, soff2 = {soff, soff}, norm2 = {inv_norm, inv_norm}, rc2 = {rc, rc};
  const v2 rc3 = {inv_rc3, inv_rc3}, one = {1, 1}, zero = {0, 0};
  while (next != end) {
    const int m = static_cast<int>(std::min<std::ptrdiff_t>(kBlock, end - next));
    const PairTerm* const first = next;
    for (int k = 0; k < m; ++k, ++next) {
      off_i[k] = 3 * static_cast<std::size_t>(l2g[next->i]);
      off_j[k] = 3 * static_cast<std::size_t>(l2g[next->j]);
      const double* a = crd + off_i[k];
      const double* b = crd + off_j[k];
      dx[k] = a[0] - b[0], dy[k] = a[1] - b[1], dz[k] = a[2] - b[2];
    }
    if (m % 2) dx[m] = dy[m] = dz[m] = 1;  // a harmless partner for the last lane
    for (int k = 0; k < m; k += 2) {
      v2 x, y, z;
      __builtin_memcpy(&x, dx + k, sizeof x);
      __builtin_memcpy(&y, dy + k, sizeof y);
      __builtin_memcpy(&z, dz + k, sizeof z);
      if constexpr (Box) {
        x = Fold(x, half[0], dx + k);
        y = Fold(y, half[1], dy + k);
        z = Fold(z, half[2], dz + k);
      }
      const v2 r2 = x * x + y * y + z * z;
      __builtin_memcpy(rr + k, &r2, sizeof r2);
    }
    int n = 0;
    for (int k = 0; k < m; ++k) {
      const double r2 = rr[k];
      total.coincident += r2 == 0;
      const PairTerm& p = first[k];
      which[n] = &p, kx[n] = dx[k], ky[n] = dy[k], kz[n] = dz[k], kr[n] = r2;
      kA[n] = p.A, kB[n] = p.B, kq[n] = p.qq;
      kept_i[n] = off_i[k], kept_j[n] = off_j[k];
      // Lennard-Jones is fully on below the switching start even where the cut-off lies below it (a smallest half
      // edge under 0.8 nm); the Coulomb term ends at the cut-off by itself.
      n += Box ? (r2 != 0 && (r2 <= soff || r2 < son)) : r2 != 0;
    }
    if (n % 2) kr[n] = 1, kA[n] = kB[n] = kq[n] = 0;
    for (int k = 0; k < n; k += 2) {
      v2 r2, A, B, qq;
      __builtin_memcpy(&r2, kr + k, sizeof r2);
      __builtin_memcpy(&A, kA + k, sizeof A);
      __builtin_memcpy(&B, kB + k, sizeof B);
      __builtin_memcpy(&qq, kq + k, sizeof qq);
      const v2 inv_r2 = one / r2;
      const v2 r = {std::sqrt(r2[0]), std::sqrt(r2[1])};
      const v2 inv_r = r * inv_r2;
      const v2 a2 = A * A * inv_r2, b2 = B * B * inv_r2;
      const v2 a6 = a2 * a2 * a2, b6 = b2 * b2 * b2;
      const v2 raw = a6 * a6 - b6;
      const v2 raw_f = (6 * b6 - 12 * a6 * a6) * inv_r2;  // (d raw / dr) / r
      v2 vdw, vdw_f, el, el_f;
      if constexpr (!Box) {
        vdw = raw, vdw_f = raw_f;
        el = qq * inv_r;
        el_f = -el * inv_r2;
      } else {
        // S = (rc2 - r2)^2 (2 r2 + rc2 - 3 sw2) / (rc2 - sw2)^3 inside the switching range, 1 below it; an empty
        // range has none.
        const m2 in_switch = switched ? (r2 >= son2) : (r2 != r2);
        const v2 off = soff2 - r2;
        const v2 shape = 2 * r2 + soff2 - 3 * son2;
        const v2 S = in_switch ? off * off * shape * norm2 : one;
        const v2 S_f = in_switch ? 4 * off * (off - shape) * norm2 : zero;  // (dS/dr) / r
        vdw = S * raw;
        vdw_f = S * raw_f + S_f * raw;
        const v2 coulomb = r > rc2 ? zero : one;
        const v2 g = 1 - r * r2 * rc3;
        el = coulomb * (g * g * qq * inv_r);
        el_f = coulomb * (-6 * g * rc3 * qq - g * g * qq * inv_r * inv_r2);
      }
      const v2 f = vdw_f + el_f;
      __builtin_memcpy(vdw_of + k, &vdw, sizeof vdw);
      __builtin_memcpy(el_of + k, &el, sizeof el);
      __builtin_memcpy(f_of + k, &f, sizeof f);
    }
    for (int k = 0; k < n; ++k) {
      vdw_sum += vdw_of[k];
      el_sum += el_of[k];
      if constexpr (Ecomp) {
        const PairTerm& p = *which[k];
        const int g1 = e.stp->mm_atmtab[p.i]->ecomp_grp, g2 = e.stp->mm_atmtab[p.j]->ecomp_grp;
        e.ecomp_AddStore(g1, g2, 3, vdw_of[k]);
        e.ecomp_AddStore(g1, g2, 4, el_of[k]);
      }
      if constexpr (Gradient) {
        const std::size_t gi = kept_i[k], gj = kept_j[k];
        if (gi != current) {
          if (current != SIZE_MAX)
            for (int c = 0; c < 3; ++c) grad[current + c] = gi_grad[c];
          current = gi;
          for (int c = 0; c < 3; ++c) gi_grad[c] = grad[gi + c];
        }
        const double f = f_of[k];
        const double d[3] = {kx[k], ky[k], kz[k]};
        for (int c = 0; c < 3; ++c) {
          gi_grad[c] += f * d[c];
          grad[gj + c] -= f * d[c];
        }
        if constexpr (Virial)
          for (int c = 0; c < 3; ++c) vir[c] -= d[c] * d[c] * f;
      }
    }
  }
  if constexpr (Gradient)
    if (current != SIZE_MAX)
      for (int c = 0; c < 3; ++c) grad[current + c] = gi_grad[c];
  total.vdw = vdw_sum;
  total.coulomb = el_sum;
  if constexpr (Virial)
    for (int c = 0; c < 3; ++c) e.virial[c] = vir[c];
  return total;
}

template <bool Box, bool Gradient>
PairEnergy PairLoopFor(eng1_mm& e, const std::vector<PairTerm>& pairs, const MinimumImage* box) {
  const bool ecomp = e.HasEcomp();
  if constexpr (Box && Gradient)
    if (e.want_virial)
      return ecomp ? PairLoop<Box, Gradient, true, true>(e, pairs, box) : PairLoop<Box, Gradient, true, false>(e, pairs, box);
  return ecomp ? PairLoop<Box, Gradient, false, true>(e, pairs, box) : PairLoop<Box, Gradient, false, false>(e, pairs, box);
}

}  // namespace

PairEnergy EvaluatePairs(eng1_mm& e, const std::vector<PairTerm>& pairs, const std::optional<MinimumImage>& box,
                         bool gradient) {
  const MinimumImage* b = box ? &*box : nullptr;
  if (b) return gradient ? PairLoopFor<true, true>(e, pairs, b) : PairLoopFor<true, false>(e, pairs, b);
  return gradient ? PairLoopFor<false, true>(e, pairs, b) : PairLoopFor<false, false>(e, pairs, b);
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
struct TableLoop {
  const PairTable& table;
  std::vector<double> x, y, z, cq, gx, gy, gz;
  std::vector<double> squares;  // A^2 and B^2 of a pair of kinds, plain and 1-4, squared in double as the list squares them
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
  TableLoop loop{.table = table};
  for (auto* v : {&loop.x, &loop.y, &loop.z, &loop.cq, &loop.gx, &loop.gy, &loop.gz}) v->resize(n);
  for (int i = 0; i < n; ++i) {
    const double* c = &e.crd[3 * static_cast<std::size_t>(e.l2g[i])];
    loop.x[i] = c[0], loop.y[i] = c[1], loop.z[i] = c[2];
    loop.cq[i] = table.coulomb * table.charge[i];
  }
  for (const auto& ab : table.ab)
    for (int k = 0; k < 4; ++k) loop.squares.push_back(static_cast<double>(ab[k]) * ab[k]);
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

