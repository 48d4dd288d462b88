#include "mm/forcefield/out_of_plane.h"

#include <algorithm>
#include <cmath>

namespace osprey::mm {
namespace {

using V3 = std::array<double, 3>;
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 Away(const std::array<double, 7>& g, bool centre_first) {
  return centre_first ? V3{g[4], g[5], g[6]} : V3{g[1], g[2], g[3]};
}

// Below this sine the two in-plane bonds are collinear and span no plane.
constexpr double kSineFloor = 1e-6;

}  // namespace

double OutOfPlaneAngle(const V3& u1, const V3& u2, const V3& u3) {
  const double c = std::clamp(Dot(u1, u2), -1.0, 1.0);
  const double sine = std::sqrt(1 - c * c);
  if (sine < kSineFloor) return 0;
  return std::asin(std::clamp(Dot(Cross(u1, u2), u3) / sine, -1.0, 1.0));
}

std::vector<OutOfPlaneTerm> BuildOutOfPlaneTerms(
    eng1_mm& e, const BondedTerms& terms, const std::function<bool(const atom&)>& planar,
    const std::function<bool(const std::array<const atom*, 4>&, const std::array<bondtype, 3>&, OutOfPlaneTerm&)>&
        parameters,
    const std::function<void(const std::array<const atom*, 4>&)>& missing) {
  std::vector<OutOfPlaneTerm> out;
  const setup& s = *e.stp;
  std::vector<int> local(s.atmtab.size(), -1);
  for (std::size_t i = 0; i < e.l2g.size(); ++i) local[e.l2g[i]] = static_cast<int>(i);
  for (std::size_t ci = 0; ci < s.mm_atmtab.size(); ++ci) {
    atom* centre = s.mm_atmtab[ci];
    if (centre->cr_list.size() != 3 || !planar(*centre)) continue;
    const auto& links = centre->cr_list;
    bool complete = true;
    for (const connection& c : links) complete = complete && c.link->term_index >= 0 && c.partner->setup_index >= 0;
    if (!complete) continue;
    for (int k = 0; k < 3; ++k) {
      const connection& c0 = links[k];
      const connection& c1 = links[(k + 1) % 3];
      const connection& c2 = links[(k + 2) % 3];
      OutOfPlaneTerm term{.atoms = {local[c0.partner->setup_index], static_cast<int>(ci), local[c1.partner->setup_index],
                                    local[c2.partner->setup_index]},
                          .bonds = {c0.link->term_index, c1.link->term_index, c2.link->term_index},
                          .dir = {c0.link->atmr[0] == centre, c1.link->atmr[0] == centre, c2.link->atmr[0] == centre}};
      for (std::size_t n = 0; n < terms.angles.size() && term.angle < 0; ++n) {
        const AngleTerm& a = terms.angles[n];
        if (a.atoms[1] != static_cast<int>(ci)) continue;
        if (a.bonds[0] == term.bonds[0] && a.bonds[1] == term.bonds[1]) term.angle = static_cast<int>(n), term.angle_dir = true;
        else if (a.bonds[0] == term.bonds[1] && a.bonds[1] == term.bonds[0]) term.angle = static_cast<int>(n), term.angle_dir = false;
      }
      if (term.angle < 0) throw Error("BUG: bt2 missing for bt4!!!");
      const std::array<const atom*, 4> quad = {c0.partner, centre, c1.partner, c2.partner};
      if (!parameters(quad, {c0.link->bt, c1.link->bt, c2.link->bt}, term) && missing) missing(quad);
      out.push_back(term);
    }
  }
  return out;
}

// E = k (psi - psi0)^2 with s = T / S, T = (u1 x u2) . u3 and S = sin of the in-plane angle. Each unit vector
// u = (P - O) / r moves with P as (I - u u^T) / r, so dT/dP1 = (u2 x u3 - T u1) / r1 and likewise for P2 and Q;
// S follows the angle's cosine c: dS = -c / S dc, with dc from the angle evaluation.
double EvaluateOutOfPlane(eng1_mm& e, const BondedTerms& terms, const std::vector<OutOfPlaneTerm>& oop,
                          bool gradient) {
  double total = 0;
  for (const OutOfPlaneTerm& t : oop) {
    if (t.k == 0) continue;
    const auto& g1 = terms.bond_geometry[t.bonds[0]];
    const auto& g2 = terms.bond_geometry[t.bonds[1]];
    const auto& g3 = terms.bond_geometry[t.bonds[2]];
    const V3 u1 = Away(g1, t.dir[0]), u2 = Away(g2, t.dir[1]), u3 = Away(g3, t.dir[2]);
    const auto& ag = terms.angle_geometry[t.angle];
    const double c = ag[0];
    const double S = std::sqrt(std::max(1 - c * c, 0.0));
    if (S < kSineFloor) continue;
    const double T = Dot(Cross(u1, u2), u3);
    const double s = std::clamp(T / S, -1.0, 1.0);
    const double psi = std::asin(s);
    const double energy = t.k * (psi - t.psi0) * (psi - t.psi0);
    total += energy;
    if (e.HasEcomp()) {
      std::vector<int> groups;
      for (int a : t.atoms) groups.push_back(e.stp->mm_atmtab[a]->ecomp_grp);
      e.ecomp_AddStoreGroups(groups, 2, energy);
    }
    if (!gradient) continue;
    const double dE_ds = 2 * t.k * (psi - t.psi0) / std::max(std::sqrt(std::max(1 - s * s, 0.0)), 1e-8);
    const V3 w1 = Cross(u2, u3), w2 = Cross(u3, u1), w3 = Cross(u1, u2);
    const double r[3] = {g1[0], g2[0], g3[0]};
    // dc of the first in-plane atom, the centre and the second, in the term's order.
    const V3 dc_first = t.angle_dir ? V3{ag[1], ag[2], ag[3]} : V3{ag[7], ag[8], ag[9]};
    const V3 dc_second = t.angle_dir ? V3{ag[7], ag[8], ag[9]} : V3{ag[1], ag[2], ag[3]};
    const V3 dc_centre = {ag[4], ag[5], ag[6]};
    // ds/dx = dT/dx / S + T c / S^3 dc/dx
    const double f = T * c / (S * S * S);
    V3 d1, d2, d3, d0;
    for (int k = 0; k < 3; ++k) {
      const double t1 = (w1[k] - T * u1[k]) / r[0];
      const double t2 = (w2[k] - T * u2[k]) / r[1];
      const double t3 = (w3[k] - T * u3[k]) / r[2];
      d1[k] = t1 / S + f * dc_first[k];
      d2[k] = t2 / S + f * dc_second[k];
      d3[k] = t3 / S;
      d0[k] = -(t1 + t2 + t3) / S + f * dc_centre[k];
    }
    const std::array<const V3*, 4> parts = {&d1, &d0, &d2, &d3};
    for (int a = 0; a < 4; ++a) {
      double* g = &e.gradient[3 * static_cast<std::size_t>(e.l2g[t.atoms[a]])];
      for (int k = 0; k < 3; ++k) g[k] += dE_ds * (*parts[a])[k];
    }
  }
  return total;
}

}  // namespace osprey::mm
