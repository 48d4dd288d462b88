// Coordinate sets of a model, and ranges of molecules, chains and residues in its sorted lists.
#include <algorithm>
#include <cmath>

#include "mm/model/model.h"

namespace osprey::mm {
namespace {

using Vec = std::array<float, 3>;

float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
Vec Unit(const Vec& a) {
  const float l = Length(a);
  return {a[0] / l, a[1] / l, a[2] / l};
}

// Turns the unit direction v onto the unit target t for every chosen atom. Where v points opposite t, the cross
// product gives no axis, and the turn is half a revolution about `perpendicular`.
void TurnOnto(const Vec& v, const Vec& t, const Vec& perpendicular, std::vector<float*>& points) {
  const float cosine = std::clamp(Dot(v, t), -1.0f, 1.0f);
  if (std::acos(cosine) <= 0.0017453292519943296f) return;
  Vec n = Cross(v, t);
  if (Length(n) < 1e-6f) {
    for (float* p : points) {
      const Vec r = {p[0], p[1], p[2]};
      const float along = Dot(r, perpendicular);
      for (int k = 0; k < 3; ++k) p[k] = 2 * along * perpendicular[k] - r[k];
    }
    return;
  }
  n = Unit(n);
  const Vec m = Unit(Cross(v, n));
  const Vec k = Unit(Cross(t, n));
  for (float* p : points) {
    const Vec r = {p[0], p[1], p[2]};
    const float a = Dot(r, v), b = Dot(r, m), c = Dot(r, n);
    for (int i = 0; i < 3; ++i) p[i] = a * t[i] + b * k[i] + c * n[i];
  }
}

}  // namespace

bool model::GetCRDSetVisible(int set) const {
  if (set < 0 || set >= GetCRDSetCount()) throw Error("BUG: invalid call to model::GetCRDSetVisible()");
  return cs_vector[set].visible;
}

void model::SetCRDSetVisible(int set, bool on) {
  if (set < 0 || set >= GetCRDSetCount()) throw Error("BUG: invalid call to model::SetCRDSetVisible()");
  cs_vector[set].visible = on;
}

// A set pushed again after a pop reuses the storage of the old one: it is cleared, so that it starts at zero.
void model::PushCRDSets(int count) {
  const int first = GetCRDSetCount();
  for (int i = 0; i < count; ++i) cs_vector.push_back({});
  if (GetCRDSetCount() > crd_table_size_glob) crd_table_size_glob = GetCRDSetCount();
  for (auto& a : atom_list) {
    a->crd_table.resize(std::max<std::size_t>(a->crd_table.size(), crd_table_size_glob), Position{0, 0, 0});
    std::fill(a->crd_table.begin() + first, a->crd_table.begin() + GetCRDSetCount(), Position{0, 0, 0});
  }
}

void model::PopCRDSets(int count) {
  for (int i = 0; i < count && cs_vector.size() > 1; ++i) cs_vector.pop_back();
}

void model::CopyCRDSet(int from, int to) {
  if (from < 0 || to < 0 || from >= crd_table_size_glob || to >= crd_table_size_glob)
    throw Error("BUG: cs overflow at model::CopyCRDSet().");
  for (auto& a : atom_list) {
    if (std::max(from, to) >= static_cast<int>(a->crd_table.size())) throw Error("BUG: cs overflow at model::CopyCRDSet().");
    a->crd_table[to] = a->crd_table[from];
  }
}

// Without all atoms, the sum over the atoms that are not hidden is divided by the count of all atoms.
void model::CenterCRDSet(int set, bool all_atoms) {
  if (set < 0 || set >= crd_table_size_glob) throw Error("BUG: cs overflow at model::CenterCRDSet().");
  if (atom_list.empty()) return;
  Vec sum = {0, 0, 0};
  for (auto& a : atom_list)
    if (all_atoms || !(a->flags & kHidden))
      for (int k = 0; k < 3; ++k) sum[k] += a->crd_table[set][k];
  const float n = static_cast<float>(atom_list.size());
  for (auto& a : atom_list)
    if (all_atoms || !(a->flags & kHidden))
      for (int k = 0; k < 3; ++k) a->crd_table[set][k] -= sum[k] / n;
}

void model::OrientCRDSet(int set, bool all_atoms, std::array<float, 3>* extents) {
  if (set < 0 || set >= crd_table_size_glob) throw Error("BUG: cs overflow at model::OrientCRDSet().");
  std::vector<float*> points;
  for (auto& a : atom_list)
    if (all_atoms || !(a->flags & kHidden)) points.push_back(a->crd_table[set].data());
  float far = 0;
  const float* farthest = nullptr;
  for (float* p : points) {
    const float l = Length({p[0], p[1], p[2]});
    if (l > far) far = l, farthest = p;
  }
  if (farthest) TurnOnto(Unit({farthest[0], farthest[1], farthest[2]}), {1, 0, 0}, {0, 1, 0}, points);
  far = 0;
  farthest = nullptr;
  for (float* p : points) {
    const float l = std::sqrt(p[1] * p[1] + p[2] * p[2]);
    if (l > far) far = l, farthest = p;
  }
  if (farthest) TurnOnto(Unit({0, farthest[1], farthest[2]}), {0, 1, 0}, {1, 0, 0}, points);
  if (extents) {
    *extents = {0, 0, 0};
    for (float* p : points)
      for (int k = 0; k < 3; ++k) (*extents)[k] = std::max((*extents)[k], std::fabs(p[k]));
  }
}

atom_range model::GetRange(int level, atom_range within, int value) const {
  if (!is_groups_sorted)
    throw Error("fatal error : model::GetRange() was called while model::IsGroupsSorted() is false!");
  atom_range out{within.last, within.last};
  for (std::size_t i = within.first; i < within.last; ++i)
    if (atom_list[i]->id[level] == value) {
      out.first = i;
      break;
    }
  out.last = out.first;
  while (out.last < within.last && atom_list[out.last]->id[level] == value) ++out.last;
  return out;
}

atom_range model::GetRangeInModel(int level, int value) const { return GetRange(level, {0, atom_list.size()}, value); }

atom_range model::GetBondRange(int molecule) const {
  if (!is_groups_sorted)
    throw Error("fatal error : model::GetRange() was called while model::IsGroupsSorted() is false!");
  atom_range out{bond_list.size(), bond_list.size()};
  for (std::size_t i = 0; i < bond_list.size(); ++i)
    if (bond_list[i]->atmr[0]->id[0] == molecule) {
      out.first = i;
      break;
    }
  out.last = out.first;
  while (out.last < bond_list.size() && bond_list[out.last]->atmr[0]->id[0] == molecule) ++out.last;
  return out;
}

}  // namespace osprey::mm
