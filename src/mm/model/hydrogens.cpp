#include "mm/model/hydrogens.h"

#include <array>
#include <cmath>

#include "base/error.h"

namespace osprey::mm {
namespace {

using Vec = std::array<float, 3>;

Vec Minus(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec Scale(const Vec& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Unit(const Vec& a) { return Scale(a, 1.0f / std::sqrt(Dot(a, a))); }

// A unit vector perpendicular to the unit vector d, as near to u as may be; any perpendicular when u lies along d
// (a neighbour on a straight line, as in an alkyne).
Vec PerpendicularTo(const Vec& u, const Vec& d) {
  Vec w = Cross(u, d);
  if (Dot(w, w) < 1e-12f) w = Cross(std::fabs(d[0]) < 0.9f ? Vec{1, 0, 0} : Vec{0, 1, 0}, d);
  return Unit(w);
}

Vec RandomDirection(RandomGenerator& random) {
  for (;;) {
    Vec u;
    for (float& x : u) x = DrawUniform(random) - 0.5f;
    if (Dot(u, u) > 1e-6f) return Unit(u);
  }
}

bool HoldsDoubleBond(const atom& a) {
  for (const connection& c : a.cr_list)
    if (c.link->bt.GetValue() == kDouble) return true;
  return false;
}

int BaseValence(int atomic_number) {
  switch (atomic_number) {
    case 6: return 4;
    case 7: return 3;
    case 8: case 16: return 2;
    default: return 0;
  }
}

// The direction of the next hydrogen from the heavy atom A.
Vec NextDirection(const atom& a, const std::vector<atom*>& neighbours, int state, float sine, float cosine,
                  RandomGenerator& random) {
  const float* r0 = a.GetCRD(0);
  Vec u = RandomDirection(random);
  if (neighbours.empty()) return u;
  if (neighbours.size() == 1) {
    const atom& s = *neighbours[0];
    std::vector<const atom*> t;
    for (const connection& c : s.cr_list)
      if (c.partner != &a && c.partner->el.GetAtomicNumber() != 1) t.push_back(c.partner);
    const float* rs = s.GetCRD(0);
    if (t.size() == 1) u = Cross(Unit(Minus(r0, rs)), Unit(Minus(t[0]->GetCRD(0), rs)));
    if (t.size() == 2) u = Cross(Unit(Minus(t[0]->GetCRD(0), rs)), Unit(Minus(t[1]->GetCRD(0), rs)));
    const Vec d = Unit(Minus(rs, r0));
    const Vec w = PerpendicularTo(u, d);
    return Add(Scale(w, sine), Scale(d, cosine));
  }
  const Vec d1 = Unit(Minus(neighbours[0]->GetCRD(0), r0));
  const Vec d2 = Unit(Minus(neighbours[1]->GetCRD(0), r0));
  if (neighbours.size() == 2) {
    const Vec b = Add(d1, d2);
    if (Dot(b, b) < 1e-12f) return PerpendicularTo(u, d1);  // straight: any perpendicular
    const Vec bisector = Unit(b);
    if (state != 0) return Scale(bisector, -1.0f);
    Vec c = Cross(d1, d2);
    c = Dot(c, c) < 1e-12f ? PerpendicularTo(u, bisector) : Unit(c);
    return Unit(Add(Scale(c, 0.5f), Scale(bisector, -0.5f)));
  }
  const Vec d3 = Unit(Minus(neighbours[2]->GetCRD(0), r0));
  const Vec sum = Add(Add(d1, d2), d3);
  if (Dot(sum, sum) < 1e-12f) return PerpendicularTo(u, d1);
  return Scale(Unit(sum), -1.0f);
}

}  // namespace

void AddHydrogensToAtom(model& m, atom& a, RandomGenerator& random) {
  const int base = BaseValence(a.el.GetAtomicNumber());
  if (base == 0) return;
  float missing = static_cast<float>(base + a.formal_charge);
  int state = 0;
  std::vector<atom*> neighbours;
  for (const connection& c : a.cr_list) {
    neighbours.push_back(c.partner);
    switch (c.link->bt.GetValue()) {
      case kConjugated: missing -= 1.5f; if (state == 0) state = 1; break;
      case kSingle: missing -= 1.0f; break;
      case kDouble: missing -= 2.0f; if (state == 0) state = 1; break;
      case kTriple: missing -= 3.0f; state = 2; break;
      default: break;
    }
  }
  // The angle between a new hydrogen and a neighbour: 180, 120 or 109.5 degrees.
  float sine = 0.9426415f, cosine = -0.33380687f;
  if (state == 2) sine = -8.742278e-8f, cosine = -1.0f;
  if (state == 1) sine = 0.8660254f, cosine = -0.50000006f;
  if (state == 0 && a.el.GetAtomicNumber() == 7 && !neighbours.empty()) {
    for (const atom* n : neighbours) {
      const int z = n->el.GetAtomicNumber();
      if ((z == 6 || z == 7) && HoldsDoubleBond(*n)) {
        state = 1;
        sine = 0.8660254f, cosine = -0.50000006f;
        break;
      }
    }
  }
  ChangeBatch batch(m);
  while (missing > 0.0f) {
    const Vec h = NextDirection(a, neighbours, state, sine, cosine, random);
    const float* r0 = a.GetCRD(0);
    const Position place = {r0[0] + 0.11f * h[0], r0[1] + 0.11f * h[1], r0[2] + 0.11f * h[2]};
    atom& added = m.AddAtom(atom(element(1), place, static_cast<unsigned>(m.GetCRDSetCount())));
    neighbours.push_back(&added);
    m.AddBond(bond(&a, &added, bondtype(kSingle)));
    missing -= 1.0f;
  }
}

void AddHydrogens(model& m, RandomGenerator& random) {
  if (m.ref_civ) SetProtonationStates(m);
  std::vector<atom*> chosen;
  for (auto& a : m.atom_list)
    if (a->IsSelected()) chosen.push_back(a.get());
  if (!chosen.empty()) {
    for (atom* a : chosen) AddHydrogensToAtom(m, *a, random);
    return;
  }
  // Hydrogens appended during the pass are visited too, and need none.
  for (std::size_t i = 0; i < m.atom_list.size(); ++i) AddHydrogensToAtom(m, *m.atom_list[i], random);
}

}  // namespace osprey::mm
