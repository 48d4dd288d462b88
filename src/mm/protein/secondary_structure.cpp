#include "mm/protein/secondary_structure.h"

#include <cmath>
#include <numbers>
#include <sstream>

#include "base/error.h"
#include "base/text.h"
#include "mm/protein/sequence_builder.h"

namespace osprey::mm {
namespace {

using Vec = std::array<float, 3>;

Vec Minus(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Distance(const float* a, const float* b) {
  const Vec d = Minus(a, b);
  return std::sqrt(Dot(d, d));
}

// Finds a residue's atom by its template byte as the chain and residue ranges of the model give it: the first run of
// the chain's atoms, and within it the first run of the residue's. Indexed, the ranges are found in one pass over the
// atoms, so that the pair loops below do not scan the whole atom list for every residue pair.
class ResidueAtoms {
 public:
  explicit ResidueAtoms(const model& m) : m_(m) {}

  void Index() {
    const auto& atoms = m_.atom_list;
    std::vector<bool> chain_seen;
    std::size_t i = 0;
    while (i < atoms.size()) {
      const int chain = atoms[i]->id[1];
      std::size_t end = i;
      while (end < atoms.size() && atoms[end]->id[1] == chain) ++end;
      if (chain >= 0) {
        const auto c = static_cast<std::size_t>(chain);
        if (c >= chain_seen.size()) chain_seen.resize(c + 1, false), ranges_.resize(c + 1);
        if (!chain_seen[c]) {  // only the chain's first run counts
          chain_seen[c] = true;
          std::vector<atom_range>& residues = ranges_[c];
          for (std::size_t k = i; k < end;) {
            const int residue = atoms[k]->id[2];
            std::size_t stop = k;
            while (stop < end && atoms[stop]->id[2] == residue) ++stop;
            if (residue >= 0) {
              const auto r = static_cast<std::size_t>(residue);
              if (r >= residues.size()) residues.resize(r + 1, atom_range{0, 0});
              if (residues[r].first == residues[r].last) residues[r] = {k, stop};
            }
            k = stop;
          }
        }
      }
      i = end;
    }
    indexed_ = true;
  }

  const atom* Find(ResidueRef r, int id_byte) const {
    if (!indexed_) {
      const atom_range chain = m_.GetRangeInModel(1, r.chain);
      return m_.FindAtomByBuilderId(m_.GetRange(2, chain, r.residue), id_byte);
    }
    if (r.chain < 0 || r.residue < 0 || static_cast<std::size_t>(r.chain) >= ranges_.size()) return nullptr;
    const std::vector<atom_range>& residues = ranges_[static_cast<std::size_t>(r.chain)];
    if (static_cast<std::size_t>(r.residue) >= residues.size()) return nullptr;
    return m_.FindAtomByBuilderId(residues[static_cast<std::size_t>(r.residue)], id_byte);
  }

  const model& owner() const { return m_; }

 private:
  const model& m_;
  bool indexed_ = false;
  std::vector<std::vector<atom_range>> ranges_;  // by chain and residue number
};

double HBondEnergyOf(const ResidueAtoms& atoms, ResidueRef acceptor, ResidueRef donor) {
  const model& m = atoms.owner();
  const chain_info& info = (*m.ref_civ)[static_cast<std::size_t>(donor.chain)];
  if (info.sequence1[static_cast<std::size_t>(donor.residue)] == 'P') return 0;
  const atom* o = atoms.Find(acceptor, 0x10);
  const atom* n = atoms.Find(donor, 0x00);
  if (!o || !n) return 0;
  const float *ro = o->GetCRD(0), *rn = n->GetCRD(0);
  if (Distance(ro, rn) > 0.75f) return 0;
  const atom* c = atoms.Find(acceptor, 0x02);
  if (!c || donor.residue == 0) return 0;
  const atom* ca = atoms.Find(donor, 0x01);
  const atom* cp = atoms.Find({donor.chain, donor.residue - 1}, 0x02);
  if (!ca || !cp) return 0;
  // The amide hydrogen: 0.1024 nm from N, 121 degrees from N-CA, on the side away from the preceding C.
  const Vec u = Minus(ca->GetCRD(0), rn), v = Minus(cp->GetCRD(0), rn);
  const Vec p = Cross(u, Cross(u, v));
  const float lu = std::sqrt(Dot(u, u)), lp = std::sqrt(Dot(p, p));
  float h[3];
  for (int k = 0; k < 3; ++k) h[k] = rn[k] - 0.052739892f * u[k] / lu + 0.08777393f * p[k] / lp;
  const float* rc = c->GetCRD(0);
  const double sum = 1.0 / Distance(ro, rn) + 1.0 / Distance(rc, h) - 1.0 / Distance(ro, h) - 1.0 / Distance(rc, rn);
  return 0.084 * sum * 33.2;
}

bool CAlphaTorsionOf(const ResidueAtoms& atoms, model& m, int chain, const int residues[4], float reference) {
  const float* p[4];
  for (int k = 0; k < 4; ++k) {
    const atom* a = atoms.Find({chain, residues[k]}, 0x02);
    if (!a) throw Error(Sprintf("TC ; c_alpha #%d not found!", k + 1));
    p[k] = a->GetCRD(0);
  }
  float s = Torsion(p[0], p[1], p[2], p[3]) - reference;
  const float pi = std::numbers::pi_v<float>;
  if (s > pi) s = 2 * pi - s;
  if (s < -pi) s += 2 * pi;
  if (std::fabs(s) < pi / 4) return true;
  std::ostringstream text;
  text << "HELIX CHECK FAILED : " << s;
  m.PrintToLog(text.str());
  return false;
}

bool HBonded(const ResidueAtoms& atoms, ResidueRef acceptor, ResidueRef donor) {
  return HBondEnergyOf(atoms, acceptor, donor) < kHBondThreshold;
}

bool Bridge(const ResidueAtoms& m, int x, int j, int y, int i) {
  const bool e[8] = {HBonded(m, {x, j - 1}, {y, i}),     HBonded(m, {y, i}, {x, j + 1}),
                     HBonded(m, {y, i - 1}, {x, j}),     HBonded(m, {x, j}, {y, i + 1}),
                     HBonded(m, {x, j}, {y, i}),         HBonded(m, {y, i}, {x, j}),
                     HBonded(m, {x, j - 1}, {y, i + 1}), HBonded(m, {y, i - 1}, {x, j + 1})};
  return (e[0] && e[1]) || (e[2] && e[3]) || (e[4] && e[5]) || (e[6] && e[7]);
}

}  // namespace

double HBondEnergy(const model& m, ResidueRef acceptor, ResidueRef donor) {
  return HBondEnergyOf(ResidueAtoms(m), acceptor, donor);
}

bool CAlphaTorsion(model& m, int chain, const int residues[4], float reference) {
  return CAlphaTorsionOf(ResidueAtoms(m), m, chain, residues, reference);
}

void DefineSecondaryStructure(model& m) {
  if (!m.ref_civ || !m.IsGroupsSorted()) return;
  auto& chains = *m.ref_civ;
  ResidueAtoms atoms(m);
  atoms.Index();
  // The chains' states change only when the whole assignment succeeds: a residue without its carbonyl carbon
  // refuses it.
  std::vector<std::string> states(chains.size());
  for (std::size_t ci = 0; ci < chains.size(); ++ci) {
    chain_info& c = chains[ci];
    if (c.type != kAminoAcids) continue;
    const int len = c.length, x = static_cast<int>(ci);
    std::string state(static_cast<std::size_t>(std::max(len, 0)), '.');
    if (len > 4) {
      std::vector<double> best(static_cast<std::size_t>(len), kHBondThreshold);
      for (int j = 0; j + 4 < len; ++j) {
        const double e = HBondEnergyOf(atoms, {x, j}, {x, j + 4});
        if (e >= best[j]) continue;
        const int first[4] = {j, j + 1, j + 2, j + 3}, second[4] = {j + 1, j + 2, j + 3, j + 4};
        const bool t1 = CAlphaTorsionOf(atoms, m, x, first, 0.8779006f);
        const bool t2 = CAlphaTorsionOf(atoms, m, x, second, 0.8779006f);
        if (t1 && t2) state[j] = '4', best[j] = e;
      }
    }
    m.PrintToLog(Sprintf("looking for intrachain strands for chain %d", x + 1));
    if (len > 5)
      for (int j = 1; j + 1 < len - 4; ++j)
        for (int i = j + 3; i <= len - 2; ++i)
          if (Bridge(atoms, x, j, x, i)) state[j] = state[i] = 'S';
    states[ci] = std::move(state);
  }
  m.PrintToLog("looking for interchain strands");
  for (std::size_t c1 = 0; c1 < chains.size(); ++c1)
    for (std::size_t c2 = c1 + 1; c2 < chains.size(); ++c2) {
      if (chains[c1].type != kAminoAcids || chains[c2].type != kAminoAcids) continue;
      if (chains[c1].length <= 2 || chains[c2].length <= 2) continue;
      for (int j = 1; j <= chains[c1].length - 2; ++j)
        for (int i = 1; i <= chains[c2].length - 2; ++i)
          if (Bridge(atoms, static_cast<int>(c1), j, static_cast<int>(c2), i)) states[c1][j] = states[c2][i] = 'S';
    }
  for (std::size_t ci = 0; ci < chains.size(); ++ci)
    if (chains[ci].type == kAminoAcids) chains[ci].state = states[ci];
  for (std::size_t ci = 0; ci < chains.size(); ++ci) {
    if (chains[ci].type != kAminoAcids) continue;
    std::string text = Sprintf("// chain %d:\n", static_cast<int>(ci));
    const std::string& state = *chains[ci].state;
    for (std::size_t k = 0; k < state.size(); ++k) {
      text += state[k];
      if ((k + 1) % 50 == 0 || k + 1 == state.size()) text += '\n';
    }
    m.PrintToLog(text);
  }
  m.PrintToLog("DefineSecondaryStructure() is ready.");
}

}  // namespace osprey::mm
