// Shared pieces of the simplified force field's tests and benchmarks: chains from the sequence builder, and a
// parameter table for every residue pair and site pair whose values are made up for testing only (they are smooth
// functions of the pair's position, of the size of the real ones, and mean nothing physically).
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/text.h"
#include "mm/protein/sequence_builder.h"
#include "mm/sf/eng1_sf.h"

namespace osprey::mm::sftest {

inline void BuildChain(model& m, const std::string& sequence, float phi, float psi, unsigned seed = 7) {
  RandomGenerator random(seed);
  sb_chain_descriptor d(true);
  for (char c : sequence) {
    d.AddRes1(c);
    d.AddTorsion(kPhi, phi * std::numbers::pi_v<float> / 180);
    d.AddTorsion(kPsi, psi * std::numbers::pi_v<float> / 180);
  }
  AminoAcidBuilder().Build(m, d, true, random);
  m.identify_chains = IdentifyChains;
}

// TEST VALUES ONLY: every row of the three tables, generated.
inline const SfPairTables& TestTables() {
  static const SfPairTables tables = [] {
    std::vector<std::string> torsion, dipole, pairs;
    const std::string_view letters = kSfResidueLetters;
    for (int a = 0; a < 20; ++a)
      for (int b = 0; b < 20; ++b) {
        const double u = 0.05 * a - 0.03 * b;
        const std::string key{letters[a], letters[b]};
        torsion.push_back(Sprintf("%s %.6e %.6e %.6e %.6e %.6e %.6e", key, 0.6 + u, 0.9 - u, 0.2, -0.6 + u, -1.2, -0.4));
        dipole.push_back(Sprintf("%s %.6e %.6e %.6e %.6e %.6e %.6e %.6e %.6e", key, 0.4 + u, 0.45, 0.2 - u, 0.25, 0.07,
                                 -0.02, b == 7 ? 0.0 : 1.0, -1.7 + u));
      }
    for (int i = 0; i < kSfSiteCodes; ++i)
      for (int j = i; j < kSfSiteCodes; ++j)
        pairs.push_back(SfSiteCodeName(i) + " " + SfSiteCodeName(j) + Sprintf(" %.5f", 0.8 + 0.02 * ((i * 7 + j * 3) % 40)));
    std::vector<std::string_view> t(torsion.begin(), torsion.end()), d(dipole.begin(), dipole.end()),
        p(pairs.begin(), pairs.end());
    return SfPairTables::Parse(t, d, p);
  }();
  return tables;
}

// Installs a simplified-force-field setup on the model (with the given tables) and builds its engine.
inline eng1_sf& InstallEngine(model& m, const SfPairTables& tables = ShippedSfPairTables(), bool move_sites = true) {
  auto s = std::make_unique<setup1_sf>(m, move_sites);
  s->tables = &tables;
  m.ReplaceCurrentSetup(std::move(s));
  m.GetCurrentSetup().CreateEngine();
  return dynamic_cast<eng1_sf&>(*m.GetCurrentSetup().GetCurrentEngine());
}

}  // namespace osprey::mm::sftest
