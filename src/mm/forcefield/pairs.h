// The nonbonded pairs of the molecular-mechanics engines: one list built by the pair rule (no 1-2 or 1-3 pairs,
// 1-4 pairs flagged) and one loop over it, either without a cut-off inside a spherical wall, or under the
// minimum-image convention of a periodic box with a switched van der Waals and a shifted Coulomb term.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "mm/engine/boundary.h"
#include "mm/engine/setup1_mm.h"
#include "mm/forcefield/tripos52_tables.h"

namespace osprey::mm {

struct PairTerm {
  int i, j;     // local indices, i < j
  float A, B;   // nm: E = (A/r)^12 - (B/r)^6
  float qq;     // kJ/mol nm: E = qq / r
};

// The cut-offs of a box with half edges h, from its smallest half edge m.
struct MinimumImage {
  std::array<double, 3> half;
  double switch_on_sq, switch_off_sq, switch_norm, coulomb_cutoff, pair_cutoff_sq;
  std::array<double, 3> made_for;  // the engine's half edges when it was made
  static MinimumImage ForBox(const std::array<double, 3>& half);
};
// A barostat scales the engine's box during a run: when its half edges are no longer those `box` was made for,
// `box` is made anew, folding and cut-offs alike, and the answer is true so that the pair list is rebuilt.
bool FollowBox(MinimumImage& box, const std::array<double, 3>& half);

// Every pair of MM atoms i < j that is not 1-2 or 1-3, that `keep` accepts (empty: all), with parameters from
// `parameters` (given the 1-4 flag).
std::vector<PairTerm> BuildPairs(const eng1_mm& e, const std::function<bool(int i, int j)>& keep,
                                 const std::function<PairParameters(int i, int j, bool is14)>& parameters);

// The same pairs in the same order as BuildPairs with a test of the minimum-image distance against the box's
// list limit, found through a grid of cells (each cell tests only the cells within the limit). `pairs` is refilled
// and keeps its capacity.
void BuildBoxPairs(const eng1_mm& e, const MinimumImage& box,
                   const std::function<PairParameters(int i, int j, bool is14)>& parameters, std::vector<PairTerm>& pairs);

struct PairEnergy {
  double vdw = 0, coulomb = 0;
  int coincident = 0;  // pairs at distance 0, left out
};

// Every pair i < j of the MM atoms without a list of them, for engines without a cut-off: 5,000 atoms have 12.5
// million pairs, which a table of kinds holds in a few kilobytes. Each atom has a kind and a charge; each pair of
// kinds its A and B, plain and 1-4; each atom the few later partners left out (1-2, 1-3, skipped) or scaled (1-4).
// The evaluation visits the pairs of BuildPairs in their order and agrees with EvaluatePairs to rounding.
struct PairTable {
  int kinds = 0;
  std::vector<int> kind;                 // a local atom
  std::vector<double> charge;            // a local atom, e
  std::vector<std::array<float, 4>> ab;  // a pair of kinds (i kinds + j): A, B, 1-4 A, 1-4 B
  double coulomb = 0;                    // qq = coulomb q_i q_j, rounded to float
  float scale14 = 0.5f;                  // of qq for 1-4 pairs
  std::vector<int> start;                // an atom's first entry in `later`, one beyond the last atom
  std::vector<int> later;                // ascending: 2 j + 1 for a 1-4 partner j > i, 2 j for one left out
  std::size_t Size() const;              // the pairs evaluated
};
// `skipped` pairs of local indices are left out as 1-2 pairs are; `parameters` gets two kinds and answers A and B.
PairTable BuildPairTable(const eng1_mm& e, const std::vector<std::array<int, 2>>& skipped,
                         const std::vector<int>& kind, int kinds,
                         const std::function<PairParameters(int ki, int kj, bool is14)>& parameters,
                         double coulomb, float scale14);
PairEnergy EvaluatePairTable(eng1_mm& e, const PairTable& table, bool gradient);
// The pairs of the table in their order: f(i, j, A, B, qq).
void ForEachPair(const PairTable& table, const std::function<void(int, int, float, float, float)>& f);
// The squared minimum-image distance of two points, each difference brought to the nearest image.
double MinimumImageSq(const MinimumImage& box, const double* a, const double* b);
// With a box, differences are folded once per axis and the pairs beyond the cut-offs fade out.
PairEnergy EvaluatePairs(eng1_mm& e, const std::vector<PairTerm>& pairs, const std::optional<MinimumImage>& box,
                         bool gradient);

// The harmonic wall k (r - R)^2 about the origin for atoms beyond R, solvent atoms with their own radius and
// constant; also feeds the samplers attached to the engine. Answers the wall energy.
double EvaluateSphereWall(engine_bp& wall, eng1_mm& e, bool gradient);
// Radial-distribution counting of the pairs, when a sampler is attached.
void CountPairs(engine_bp& wall, const eng1_mm& e, const std::vector<PairTerm>& pairs);
void CountPairs(engine_bp& wall, const eng1_mm& e, const PairTable& table);

}  // namespace osprey::mm
