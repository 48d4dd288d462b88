#include "mm/run/intcrd.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <queue>
#include <set>
#include <unordered_map>

#include "base/error.h"
#include "mm/forcefield/bonded.h"

namespace osprey::mm {
namespace {

using V3 = std::array<double, 3>;
V3 Crd(const atom& a, int set) {
  const float* p = a.GetCRD(set);
  return {p[0], p[1], p[2]};
}
V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Norm(const V3& a) { return std::sqrt(Dot(a, a)); }

// A unit vector perpendicular to b, for placements where the reference atoms lie on one line.
V3 AnyPerpendicular(const V3& b) {
  const V3 trial = std::fabs(b[0]) < 0.9 * Norm(b) ? V3{1, 0, 0} : V3{0, 1, 0};
  const V3 c = Cross(b, trial);
  const double n = Norm(c);
  return {c[0] / n, c[1] / n, c[2] / n};
}

}  // namespace

bool BondInRing(const bond& b) {
  const atom* start = b.atmr[0];
  const atom* goal = b.atmr[1];
  std::set<const atom*> seen{start};
  std::deque<const atom*> queue{start};
  while (!queue.empty()) {
    const atom* a = queue.front();
    queue.pop_front();
    for (const connection& c : a->cr_list) {
      if (c.link == &b || seen.count(c.partner)) continue;
      if (c.partner == goal) return true;
      seen.insert(c.partner);
      queue.push_back(c.partner);
    }
  }
  return false;
}

intcrd::intcrd(model& m, int mol, int set) : mdl(&m), molecule(mol), crd_set(set) {
  const std::array<Position, 3> frame = {Position{1, 0, 0}, Position{1, 1, 0}, Position{1, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    dummy_atoms[i] = std::make_unique<atom>(element(6), frame[i], static_cast<unsigned int>(m.GetCRDSetCount()));
    dummies[i].at = dummy_atoms[i].get();
    dummies[i].prev = i > 0 ? &dummies[i - 1] : nullptr;
  }
  if (set < 0 || set >= m.GetCRDSetCount()) throw Error("BUG: invalid coordinate set at intcrd ctor.");
  if (!m.IsGroupsClean() || !m.IsGroupsSorted() || m.nmol < 0) throw Error("BUG: invalid model at intcrd ctor.");
  const atom_range range = m.GetRangeInModel(0, mol);
  if (range.empty()) throw Error("BUG: invalid molecule at intcrd ctor.");
  atom* start = m.atom_list[range.first].get();
  for (std::size_t i = range.first; i < range.last; ++i)
    if (m.atom_list[i]->cr_list.size() < start->cr_list.size()) start = m.atom_list[i].get();
  // Each atom placed next is the first of the range, in list order, with a placed neighbour, and is placed from the
  // first of its connections that leads to a placed atom. A queue of such candidates ordered by position finds it
  // without walking the range again after every atom.
  std::unordered_map<const atom*, std::size_t> position;
  for (std::size_t i = range.first; i < range.last; ++i) position[m.atom_list[i].get()] = i;
  std::unordered_map<const atom*, intcrd_entry*> entry_of;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> candidates;
  auto place = [&](atom* x, intcrd_entry* reference, bool variable) {
    AddEntry(x, reference, variable);
    entry_of[x] = entries.back().get();
    for (const connection& c : x->cr_list)
      if (const auto it = position.find(c.partner); it != position.end() && !entry_of.contains(c.partner))
        candidates.push(it->second);
  };
  place(start, &dummies[2], false);
  while (!candidates.empty()) {
    atom* x = m.atom_list[candidates.top()].get();
    candidates.pop();
    if (entry_of.contains(x)) continue;
    for (const connection& c : x->cr_list) {
      const auto found = entry_of.find(c.partner);
      if (found == entry_of.end()) continue;
      const bool variable =
          x->cr_list.size() > 1 && entry_of.size() >= 2 && c.link->bt.GetSymbol2() != 'D' && !BondInRing(*c.link);
      place(x, found->second, variable);
      break;
    }
  }
}

void intcrd::AddEntry(atom* x, intcrd_entry* reference, bool variable) {
  auto e = std::make_unique<intcrd_entry>();
  e->prev = reference;
  e->at = x;
  e->is_variable = variable;
  const V3 px = Crd(*x, crd_set), p = Crd(*reference->at, crd_set);
  const V3 p2 = Crd(*reference->prev->at, crd_set), p3 = Crd(*reference->prev->prev->at, crd_set);
  const V3 a = Sub(px, p), b = Sub(p2, p), c = Sub(p3, p2);
  e->len = static_cast<float>(Norm(a));
  const double lengths = Norm(a) * Norm(b);
  if (lengths == 0) ShowMessage("problems: zero division in v3d<TYPE1>::ang !!!");
  e->ang = lengths == 0 ? 0.0f : static_cast<float>(std::acos(std::clamp(Dot(a, b) / lengths, -1.0, 1.0)));
  e->tor = static_cast<float>(TorsionAngle(a, b, c));
  if (variable) variable_entries.push_back(static_cast<int>(entries.size()));
  entries.push_back(std::move(e));
}

int intcrd::FindEntry(const atom* a, const atom* b) const {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const intcrd_entry& e = *entries[i];
    if ((e.at == a && e.prev->at == b) || (e.at == b && e.prev->at == a)) return static_cast<int>(i);
  }
  return -1;
}

int intcrd::FindVariable(const atom* a, const atom* b) const {
  const int entry = FindEntry(a, b);
  const auto it = std::find(variable_entries.begin(), variable_entries.end(), entry);
  return entry < 0 || it == variable_entries.end() ? -1 : static_cast<int>(it - variable_entries.begin());
}

// Measured and placed with one sign convention: the torsion of (X - P) about (P2 - P) against (P3 - P2).
void intcrd::UpdateCartesian() {
  for (const auto& e : entries) {
    const V3 p = Crd(*e->prev->at, crd_set), p2 = Crd(*e->prev->prev->at, crd_set);
    const V3 p3 = Crd(*e->prev->prev->prev->at, crd_set);
    const double phi = e->tor + e->prev->tor_offset;
    const V3 b = Sub(p2, p), v = Sub(p3, p2);
    const double bb = Dot(b, b), nb = std::sqrt(bb);
    V3 n = {v[0] - Dot(v, b) / bb * b[0], v[1] - Dot(v, b) / bb * b[1], v[2] - Dot(v, b) / bb * b[2]};
    double nn = Norm(n);
    if (nn < 1e-9 * std::max(Norm(v), 1e-30)) {  // collinear references: any perpendicular serves
      n = AnyPerpendicular(b);
      nn = 1;
    }
    for (double& x : n) x /= nn;
    const V3 cu = Cross(n, {b[0] / nb, b[1] / nb, b[2] / nb});  // v x b, normalised: v's perpendicular part
    V3 out;
    for (int k = 0; k < 3; ++k)
      out[k] = p[k] + e->len * std::cos(e->ang) * b[k] / nb +
               e->len * std::sin(e->ang) * (std::cos(phi) * n[k] + std::sin(phi) * cu[k]);
    e->at->SetCRD(crd_set, static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]));
  }
}

}  // namespace osprey::mm
