// The bonded terms of the molecular-mechanics engines: one builder of bond-stretch, angle and torsion lists from
// an engine's MM atoms, and one evaluation of each. What differs between force fields is data: where a bent angle
// turns into the linear form, which torsion series a term carries, and the parameter lookups the builder calls.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "mm/engine/setup1_mm.h"

namespace osprey::mm {

struct BondTerm {
  std::array<int, 2> atoms;  // local indices
  double r0 = 0, k = 0;      // nm, kJ/(mol nm^2); E = k (r - r0)^2
};

struct AngleTerm {
  std::array<int, 3> atoms;  // the centre in the middle
  std::array<int, 2> bonds;  // bond terms centre-first and centre-second
  std::array<bool, 2> dir;   // the centre is the bond's first atom
  double theta0 = 0, k = 0;  // rad, kJ/(mol rad^2)
};

// E = offset + sum over n of cos_n[n-1] cos(n phi); constrained: k_c (phi - target)^4 about the nearest image.
struct TorsionTerm {
  std::array<int, 4> atoms;
  std::array<int, 2> angles;  // angle terms a0-a1-a2 and a1-a2-a3
  std::array<int, 4> bonds;   // a0-a1, a1-a2, a1-a2, a2-a3
  std::array<bool, 4> dir;    // the first two seen from a1, the last two from a2
  double offset = 0;
  std::array<double, 4> cos_n{};  // kJ/mol
  bool constrained = false;
  double target = 0, k_c = 0;  // rad, kJ/(mol rad^4)
};

struct BondedStyle {
  double linear_angle;  // above this theta0 (rad) an angle is E = k (1 + cos theta)
  // A torsion whose product of the two sin^2 is at or below this contributes nothing; below 0 none is skipped, and
  // one with a straight angle, whose phi is undefined, counts at phi = 0 without a gradient.
  double torsion_skip;
  bool constraints_replace_bonds;  // a distance constraint on a bonded pair zeroes its stretch and is evaluated
};

// The parameter lookups of one force field; each answers whether a row was found.
struct BondedParameters {
  std::function<bool(const atom&, const atom&, bondtype, BondTerm&)> bond;
  std::function<bool(const atom&, const atom&, const atom&, bondtype, bondtype, AngleTerm&)> angle;
  std::function<bool(const std::array<const atom*, 4>&, const std::array<bondtype, 3>&, TorsionTerm&)> torsion;
  std::function<bool(const atom&)> central;  // may a torsion turn about a bond of this atom; empty: every atom
};

struct BondedTerms {
  BondedStyle style;
  std::vector<BondTerm> bonds;
  std::vector<AngleTerm> angles;
  std::vector<TorsionTerm> torsions;
  std::vector<std::array<double, 7>> bond_geometry;    // r, unit vector a0 - a1, its negation
  std::vector<std::array<double, 10>> angle_geometry;  // cos theta and its derivatives by a0, a1, a2
};

// Builds the lists over the engine's MM atoms and bonds; `missing` collects the terms without parameters.
BondedTerms BuildBondedTerms(eng1_mm& e, const BondedStyle& style, const BondedParameters& parameters,
                             const std::function<void(int kind, const std::vector<const atom*>&)>& missing = {});

// Each evaluation answers its energy and adds its gradient when asked; they must run in this order.
double EvaluateBonds(eng1_mm& e, BondedTerms& terms, bool gradient);
double EvaluateConstraints(eng1_mm& e, bool gradient);
double EvaluateAngles(eng1_mm& e, BondedTerms& terms, bool gradient);
double EvaluateTorsions(eng1_mm& e, BondedTerms& terms, bool gradient);

// The torsion term of a-b-c-d or d-c-b-a, or -1.
int FindTorsionTerm(const eng1_mm& e, const BondedTerms& terms, const atom* a, const atom* b, const atom* c,
                    const atom* d);
// Restrains that torsion towards target; with whole_bond every torsion about b-c keeps its offset from it.
bool SetTorsionConstraint(eng1_mm& e, BondedTerms& terms, const atom* a, const atom* b, const atom* c, const atom* d,
                          double target, double k, bool whole_bond);

// The signed torsion angle (rad) of a (second to first atom) about the axis b (second to third) against c (third to
// fourth); negative when a . (b x c) > 0. Degenerate geometry (no axis, or an arm along it) is reported and gives 0.
double TorsionAngle(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c);

}  // namespace osprey::mm
