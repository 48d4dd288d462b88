#include "mm/forcefield/bonded.h"

#include <cmath>
#include <numbers>

namespace osprey::mm {
namespace {

using V3 = std::array<double, 3>;

V3 Sub(const double* a, const double* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Wrap(double angle) {
  while (angle > std::numbers::pi) angle -= 2 * std::numbers::pi;
  while (angle < -std::numbers::pi) angle += 2 * std::numbers::pi;
  return angle;
}

// Local index of each setup index, -1 for atoms that are not MM atoms.
std::vector<int> LocalIndices(const eng1_mm& e) {
  std::vector<int> local(e.stp->atmtab.size(), -1);
  for (std::size_t i = 0; i < e.l2g.size(); ++i) local[e.l2g[i]] = static_cast<int>(i);
  return local;
}

// The unit vector of a bond term pointing away from the atom that `dir` names.
V3 Away(const std::array<double, 7>& g, bool dir) {
  return dir ? V3{g[4], g[5], g[6]} : V3{g[1], g[2], g[3]};
}

void AddGradient(eng1_mm& e, int local, const V3& v, double factor) {
  double* g = &e.gradient[3 * static_cast<std::size_t>(e.l2g[local])];
  for (int k = 0; k < 3; ++k) g[k] += factor * v[k];
}

}  // namespace

double TorsionAngle(const V3& a, const V3& b, const V3& c) {
  const double bb = Dot(b, b);
  if (bb == 0) {
    ShowMessage("problems: zero division in v3d<TYPE1>::tor !!!");
    return 0;
  }
  V3 ap, cp;
  for (int k = 0; k < 3; ++k) {
    ap[k] = a[k] - Dot(a, b) / bb * b[k];
    cp[k] = c[k] - Dot(c, b) / bb * b[k];
  }
  const double norm = std::sqrt(Dot(ap, ap) * Dot(cp, cp));
  if (norm == 0) {
    ShowMessage("problems: zero division in v3d<TYPE1>::ang !!!");
    return 0;
  }
  const double angle = std::acos(std::clamp(Dot(ap, cp) / norm, -1.0, 1.0));
  return Dot(Cross(b, ap), cp) < 0 ? -angle : angle;
}

BondedTerms BuildBondedTerms(eng1_mm& e, const BondedStyle& style, const BondedParameters& parameters,
                             const std::function<void(int, const std::vector<const atom*>&)>& missing) {
  BondedTerms terms{.style = style};
  const setup& s = *e.stp;
  const std::vector<int> local = LocalIndices(e);
  auto local_of = [&](const atom* a) { return a->setup_index < 0 ? -1 : local[a->setup_index]; };
  for (atom* a : s.mm_atmtab)
    for (const connection& c : a->cr_list) c.link->term_index = -1;

  for (bond* b : s.mm_bndtab) {
    BondTerm term{.atoms = {local_of(b->atmr[0]), local_of(b->atmr[1])}};
    b->term_index = static_cast<int>(terms.bonds.size());
    if (!parameters.bond(*b->atmr[0], *b->atmr[1], b->bt, term) && missing) missing(1, {b->atmr[0], b->atmr[1]});
    if (style.constraints_replace_bonds)
      for (dst_term& d : e.dst_terms) {
        const atom* c0 = s.GetModel()->atom_list[d.atmi[0]].get();
        const atom* c1 = s.GetModel()->atom_list[d.atmi[1]].get();
        if ((c0 == b->atmr[0] && c1 == b->atmr[1]) || (c0 == b->atmr[1] && c1 == b->atmr[0])) {
          d.bt_index = b->term_index;
          term.k = 0;
          break;
        }
      }
    terms.bonds.push_back(term);
  }
  terms.bond_geometry.assign(terms.bonds.size(), {});

  // The angles of one centre lie together, so a torsion finds its two angles among those of its central atoms.
  std::vector<int> angle_start(s.mm_atmtab.size() + 1, 0);
  for (std::size_t bi = 0; bi < s.mm_atmtab.size(); ++bi) {
    angle_start[bi] = static_cast<int>(terms.angles.size());
    atom* centre = s.mm_atmtab[bi];
    const auto& links = centre->cr_list;
    for (std::size_t p = 0; p < links.size(); ++p)
      for (std::size_t q = p + 1; q < links.size(); ++q) {
        const bond& b1 = *links[p].link;
        const bond& b2 = *links[q].link;
        if (b1.term_index < 0 || b2.term_index < 0) continue;
        AngleTerm term{.atoms = {local_of(links[p].partner), static_cast<int>(bi), local_of(links[q].partner)},
                       .bonds = {b1.term_index, b2.term_index},
                       .dir = {b1.atmr[0] == centre, b2.atmr[0] == centre}};
        if (!parameters.angle(*links[p].partner, *centre, *links[q].partner, b1.bt, b2.bt, term) && missing)
          missing(2, {links[p].partner, centre, links[q].partner});
        terms.angles.push_back(term);
      }
  }
  angle_start.back() = static_cast<int>(terms.angles.size());
  terms.angle_geometry.assign(terms.angles.size(), {});

  auto find_angle = [&](int centre, int bond_a, int bond_b) {
    for (int k = angle_start[centre]; k < angle_start[centre + 1]; ++k) {
      const AngleTerm& t = terms.angles[k];
      if ((t.bonds[0] == bond_a && t.bonds[1] == bond_b) || (t.bonds[0] == bond_b && t.bonds[1] == bond_a)) return k;
    }
    return -1;
  };
  auto allowed = [&](const atom& a) { return a.cr_list.size() >= 2 && (!parameters.central || parameters.central(a)); };
  for (std::size_t bi = 0; bi < s.mm_atmtab.size(); ++bi) {
    atom* b = s.mm_atmtab[bi];
    if (!allowed(*b)) continue;
    for (const connection& centre : b->cr_list) {
      atom* c = centre.partner;
      const int ci = local_of(c);
      if (ci < 0 || ci >= static_cast<int>(bi) || !allowed(*c) || centre.link->term_index < 0) continue;
      const int middle = centre.link->term_index;
      struct Side { const connection* link; int angle; };
      std::vector<Side> b_side, c_side;
      for (const connection& other : b->cr_list)
        if (other.link != centre.link && other.link->term_index >= 0)
          b_side.push_back({&other, find_angle(static_cast<int>(bi), other.link->term_index, middle)});
      for (const connection& other : c->cr_list)
        if (other.link != centre.link && other.link->term_index >= 0)
          c_side.push_back({&other, find_angle(ci, other.link->term_index, middle)});
      for (const Side& front : b_side)
        for (const Side& back : c_side) {
          if (front.angle < 0 || back.angle < 0) continue;
          TorsionTerm term{.atoms = {local_of(front.link->partner), static_cast<int>(bi), ci, local_of(back.link->partner)},
                           .angles = {front.angle, back.angle},
                           .bonds = {front.link->link->term_index, middle, middle, back.link->link->term_index},
                           .dir = {front.link->link->atmr[0] == b, centre.link->atmr[0] == b,
                                   centre.link->atmr[0] == c, back.link->link->atmr[0] == c}};
          const std::array<const atom*, 4> quad = {front.link->partner, b, c, back.link->partner};
          if (!parameters.torsion(quad, {front.link->link->bt, centre.link->bt, back.link->link->bt}, term) &&
              missing) {
            const bool linear = terms.angles[front.angle].theta0 > style.linear_angle ||
                                terms.angles[back.angle].theta0 > style.linear_angle;
            if (!linear) missing(3, {quad.begin(), quad.end()});
          }
          terms.torsions.push_back(term);
        }
    }
  }
  return terms;
}

double EvaluateBonds(eng1_mm& e, BondedTerms& terms, bool gradient) {
  double total = 0;
  for (std::size_t n = 0; n < terms.bonds.size(); ++n) {
    const BondTerm& t = terms.bonds[n];
    const V3 d = Sub(&e.crd[3 * static_cast<std::size_t>(e.l2g[t.atoms[0]])],
                     &e.crd[3 * static_cast<std::size_t>(e.l2g[t.atoms[1]])]);
    const double r = std::sqrt(Dot(d, d));
    auto& g = terms.bond_geometry[n];
    g[0] = r;
    for (int k = 0; k < 3; ++k) g[1 + k] = d[k] / r, g[4 + k] = -d[k] / r;
    const double energy = t.k * (r - t.r0) * (r - t.r0);
    total += energy;
    if (e.HasEcomp())
      e.ecomp_AddStore(e.stp->mm_atmtab[t.atoms[0]]->ecomp_grp, e.stp->mm_atmtab[t.atoms[1]]->ecomp_grp, 0, energy);
    if (gradient) {
      const double f = 2 * t.k * (r - t.r0) / r;
      AddGradient(e, t.atoms[0], d, f);
      AddGradient(e, t.atoms[1], d, -f);
      if (e.want_virial)
        for (int k = 0; k < 3; ++k) e.virial[k] -= d[k] * d[k] * f;
    }
  }
  return total;
}

// A lower wall below the lower limit, an upper wall above the upper one; a limit that is not set is -1.
double EvaluateConstraints(eng1_mm& e, bool gradient) {
  double total = 0;
  const model& m = *e.stp->GetModel();
  for (const dst_term& c : e.dst_terms) {
    const int i = m.atom_list[c.atmi[0]]->setup_index, j = m.atom_list[c.atmi[1]]->setup_index;
    const V3 d = Sub(&e.crd[3 * static_cast<std::size_t>(i)], &e.crd[3 * static_cast<std::size_t>(j)]);
    const double r = std::sqrt(Dot(d, d));
    double energy = 0, f = 0;
    if (c.mindist > 0 && r < c.mindist) energy = c.minFC * (r - c.mindist) * (r - c.mindist), f = 2 * c.minFC * (r - c.mindist);
    if (c.maxdist > 0 && r > c.maxdist) energy = c.maxFC * (r - c.maxdist) * (r - c.maxdist), f = 2 * c.maxFC * (r - c.maxdist);
    total += energy;
    if (gradient && f != 0)
      for (int k = 0; k < 3; ++k) {
        e.gradient[3 * i + k] += f * d[k] / r;
        e.gradient[3 * j + k] -= f * d[k] / r;
      }
  }
  return total;
}

double EvaluateAngles(eng1_mm& e, BondedTerms& terms, bool gradient) {
  double total = 0;
  for (std::size_t n = 0; n < terms.angles.size(); ++n) {
    const AngleTerm& t = terms.angles[n];
    const auto& g1 = terms.bond_geometry[t.bonds[0]];
    const auto& g2 = terms.bond_geometry[t.bonds[1]];
    const V3 ua = Away(g1, t.dir[0]), ub = Away(g2, t.dir[1]);
    const double r1 = g1[0], r2 = g2[0];
    const double c = std::clamp(Dot(ua, ub), -1.0, 1.0);
    auto& geometry = terms.angle_geometry[n];
    geometry[0] = c;
    for (int k = 0; k < 3; ++k) {
      geometry[1 + k] = (ub[k] - c * ua[k]) / r1;
      geometry[7 + k] = (ua[k] - c * ub[k]) / r2;
      geometry[4 + k] = -geometry[1 + k] - geometry[7 + k];
    }
    double energy, de_dc;
    if (t.theta0 > terms.style.linear_angle) {
      energy = t.k * (1 + c);
      de_dc = t.k;
    } else {
      const double delta = std::acos(c) - t.theta0;
      energy = t.k * delta * delta;
      // A straight angle has no direction to bend in; the floor keeps its gradient finite.
      de_dc = -2 * t.k * delta / std::max(std::sqrt(1 - c * c), 1e-8);
    }
    if (!std::isfinite(energy)) continue;
    total += energy;
    if (e.HasEcomp()) {
      std::vector<int> groups;
      for (int a : t.atoms) groups.push_back(e.stp->mm_atmtab[a]->ecomp_grp);
      e.ecomp_AddStoreGroups(groups, 1, energy);
    }
    if (gradient)
      for (int a = 0; a < 3; ++a) AddGradient(e, t.atoms[a], {geometry[1 + 3 * a], geometry[2 + 3 * a], geometry[3 + 3 * a]}, de_dc);
  }
  return total;
}

double EvaluateTorsions(eng1_mm& e, BondedTerms& terms, bool gradient) {
  double total = 0;
  for (TorsionTerm& t : terms.torsions) {
    const double c1 = terms.angle_geometry[t.angles[0]][0];
    const double c2 = terms.angle_geometry[t.angles[1]][0];
    const double s1 = 1 - c1 * c1, s2 = 1 - c2 * c2;
    if (s1 * s2 <= terms.style.torsion_skip) continue;
    const bool straight = s1 * s2 <= 0;  // phi is undefined, and the gradient's 1/sin^2 infinite
    const auto& b1 = terms.bond_geometry[t.bonds[0]];
    const auto& b2 = terms.bond_geometry[t.bonds[1]];
    const auto& b3 = terms.bond_geometry[t.bonds[2]];
    const auto& b4 = terms.bond_geometry[t.bonds[3]];
    const V3 e1 = Away(b1, t.dir[0]), e2 = Away(b2, t.dir[1]), e3 = Away(b3, t.dir[2]), e4 = Away(b4, t.dir[3]);
    V3 tv, uv;
    for (int k = 0; k < 3; ++k) tv[k] = e1[k] - c1 * e2[k], uv[k] = e4[k] - c2 * e3[k];
    double phi = 0;
    if (!straight) {
      phi = std::acos(std::clamp(Dot(tv, uv) / std::sqrt(s1 * s2), -1.0, 1.0));
      if (Dot(Cross(e3, e4), tv) < 0) phi = -phi;
    }
    double energy, de_dphi;
    if (t.constrained) {
      const double delta = Wrap(phi - t.target);
      energy = t.k_c * delta * delta * delta * delta;
      de_dphi = 4 * t.k_c * delta * delta * delta;
    } else {
      energy = t.offset;
      de_dphi = 0;
      for (int n = 1; n <= 4; ++n) {
        if (t.cos_n[n - 1] == 0) continue;
        energy += t.cos_n[n - 1] * std::cos(n * phi);
        de_dphi -= n * t.cos_n[n - 1] * std::sin(n * phi);
      }
    }
    total += energy;
    if (e.HasEcomp()) {
      std::vector<int> groups;
      for (int a : t.atoms) groups.push_back(e.stp->mm_atmtab[a]->ecomp_grp);
      e.ecomp_AddStoreGroups(groups, 2, energy);
    }
    if (!gradient || straight) continue;
    const double r1 = b1[0], r2 = b2[0], r3 = b3[0], r4 = b4[0];
    const V3 x12 = Cross(e1, e2), x43 = Cross(e4, e3);
    V3 L, P;
    for (int k = 0; k < 3; ++k) L[k] = x12[k] / (s1 * r1), P[k] = x43[k] / (s2 * r4);
    const double G = r1 * c1 / r2, N = r4 * c2 / r3;
    V3 g1, g2;
    for (int k = 0; k < 3; ++k) g1[k] = (G - 1) * L[k] - N * P[k], g2[k] = (N - 1) * P[k] - G * L[k];
    AddGradient(e, t.atoms[0], L, de_dphi);
    AddGradient(e, t.atoms[3], P, de_dphi);
    AddGradient(e, t.atoms[1], g1, de_dphi);
    AddGradient(e, t.atoms[2], g2, de_dphi);
  }
  return total;
}

int FindTorsionTerm(const eng1_mm& e, const BondedTerms& terms, const atom* a, const atom* b, const atom* c,
                    const atom* d) {
  const std::vector<int> local = LocalIndices(e);
  std::array<int, 4> q{};
  const std::array<const atom*, 4> atoms = {a, b, c, d};
  for (int k = 0; k < 4; ++k) {
    if (atoms[k]->setup_index < 0 || local[atoms[k]->setup_index] < 0) throw Error("ERROR : iloc search failed!!!");
    q[k] = local[atoms[k]->setup_index];
  }
  for (std::size_t n = 0; n < terms.torsions.size(); ++n) {
    const auto& t = terms.torsions[n].atoms;
    if (t == q || (t[0] == q[3] && t[1] == q[2] && t[2] == q[1] && t[3] == q[0])) return static_cast<int>(n);
  }
  return -1;
}

bool SetTorsionConstraint(eng1_mm& e, BondedTerms& terms, const atom* a, const atom* b, const atom* c, const atom* d,
                          double target, double k, bool whole_bond) {
  const int found = FindTorsionTerm(e, terms, a, b, c, d);
  if (found < 0) return false;
  target = Wrap(target);
  auto angle_of = [&](const TorsionTerm& t) {
    auto x = [&](int i) { return &e.crd[3 * static_cast<std::size_t>(e.l2g[t.atoms[i]])]; };
    return TorsionAngle(Sub(x(0), x(1)), Sub(x(2), x(1)), Sub(x(3), x(2)));
  };
  TorsionTerm& chosen = terms.torsions[found];
  if (whole_bond) {
    const double shift = Wrap(target - angle_of(chosen));
    for (TorsionTerm& t : terms.torsions)
      if ((t.atoms[1] == chosen.atoms[1] && t.atoms[2] == chosen.atoms[2]) ||
          (t.atoms[1] == chosen.atoms[2] && t.atoms[2] == chosen.atoms[1])) {
        t.target = Wrap(angle_of(t) + shift);
        t.k_c = k;
        t.constrained = true;
      }
  }
  chosen.constrained = true;
  chosen.target = target;
  chosen.k_c = k;
  return true;
}

}  // namespace osprey::mm
