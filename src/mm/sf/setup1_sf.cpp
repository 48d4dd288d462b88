#include "mm/sf/setup1_sf.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "mm/protein/secondary_structure.h"
#include "mm/protein/sequence_builder.h"
#include "mm/sf/eng1_sf.h"

namespace osprey::mm {
namespace {

int TemplateNumber(const atom& a) { return a.builder_id & 0xFF; }

const sb_residue_template* FindResidueType(int type) {
  for (const sb_residue_template& r : AminoAcidBuilder().residues)
    if (r.id == type) return &r;
  return nullptr;
}

bool Bonded(const atom& a, const atom& b) {
  for (const connection& c : a.cr_list)
    if (c.partner == &b) return true;
  return false;
}

const atom* TemplateAtom(const model& m, atom_range residue, int number) {
  for (std::size_t i = residue.first; i < residue.last; ++i)
    if (TemplateNumber(*m.atom_list[i]) == number) return m.atom_list[i].get();
  return nullptr;
}

// Chains are read with the largest template whose atoms a residue holds, so that a residue that lacks atoms may read
// as another: an arginine without CZ, or a lysine without CE, holds the atoms of proline. Such a residue would get
// the other one's sites and masses; it is taken only where it is its template whole: the template's ring bonds are
// there, and no heavy atom that belongs to no residue hangs on its side chain.
void CheckResidueIsWhole(const model& m, atom_range residue, const sb_residue_template& type, int p, std::size_t c) {
  const auto refuse = [&] {
    throw Error(Sprintf("Residue %d of chain %d reads as %s, yet its atoms are not those of %s: is an atom missing?",
                        p + 1, c + 1, type.symbol3, type.symbol3));
  };
  for (const sb_bond_template& ring : type.bonds) {
    const atom* a = TemplateAtom(m, residue, ring.id1);
    const atom* b = TemplateAtom(m, residue, ring.id2);
    if (!a || !b || !Bonded(*a, *b)) refuse();
  }
  for (std::size_t i = residue.first; i < residue.last; ++i) {
    if (TemplateNumber(*m.atom_list[i]) < 0x20 || m.atom_list[i]->el.GetAtomicNumber() == 1) continue;
    for (const connection& bond : m.atom_list[i]->cr_list)
      if (bond.partner->el.GetAtomicNumber() > 1 && bond.partner->id[1] < 0) refuse();
  }
}

}  // namespace

std::array<float, 3> AverageAtomPositions(const model& m, atom_range residue, const std::vector<int>& templates,
                                          int cs) {
  std::array<float, 3> sum{};
  int count = 0;
  for (int number : templates)
    for (std::size_t i = residue.first; i < residue.last; ++i) {
      const atom& a = *m.atom_list[i];
      if (TemplateNumber(a) != number) continue;
      const float* p = a.GetCRD(cs);
      for (int k = 0; k < 3; ++k) sum[k] += p[k];
      ++count;
      break;
    }
  if (count == 0) throw Error("BUG: no atoms found!");
  std::array<float, 3> mean{};
  for (int k = 0; k < 3; ++k) mean[k] = static_cast<float>(sum[k] / static_cast<double>(count));
  return mean;
}

setup1_sf::setup1_sf(model& m, bool move_sites) : setup(m) {
  if (!m.identify_chains) m.identify_chains = IdentifyChains;
  m.SortGroups(false);
  DefineSecondaryStructure(m);
  const int sets = m.GetCRDSetCount();
  int counter = 0;
  const std::vector<chain_info> none;
  const std::vector<chain_info>& chains = m.ref_civ ? *m.ref_civ : none;
  for (std::size_t c = 0; c < chains.size(); ++c) {
    chn_vector.emplace_back();
    const chain_info& info = chains[c];
    if (info.type != kAminoAcids) {
      if (info.length > 0)
        m.PrintToLog(Sprintf("The simplified force field leaves out chain %d, which is not a protein chain.", c + 1));
      continue;
    }
    const atom_range chain = m.GetRangeInModel(1, static_cast<int>(c));
    for (int p = 0; p < info.length; ++p) {
      const atom_range residue = m.GetRange(2, chain, p);
      if (residue.empty()) throw Error("empty residue!!!");
      const sb_residue_template* type = FindResidueType(m.atom_list[residue.first]->builder_id >> 8);
      if (!type) throw Error(Sprintf("Residue %d of chain %d matches no amino-acid template.", p + 1, c + 1));
      CheckResidueIsWhole(m, residue, *type, p, c);
      if (SfResidueIndex(type->symbol1) < 0) throw Error("BUG: unknown residue symbol.");
      const SfResidue& row = SfResidueOf(type->symbol1);
      sf_res record;
      record.code = row.code;
      record.nsite = row.nsite;
      // Positions of the sites in every coordinate set: site 0 on CA, the side-chain sites at their atoms' mean.
      std::vector<std::array<std::array<float, 3>, 3>> positions(sets);
      for (int s = 0; s < sets; ++s) {
        positions[s][0] = AverageAtomPositions(m, residue, {0x01}, s);
        for (int site = 1; site < row.nsite; ++site)
          positions[s][site] = AverageAtomPositions(m, residue, row.side_lists[site - 1], s);
      }
      const std::array<int, 3> carriers = {0x01, row.nsite > 1 ? row.side_lists[0][0] : -1,
                                           row.nsite > 2 ? row.side_lists[1][0] : -1};
      const bool last = p == info.length - 1;
      for (std::size_t i = residue.first; i < residue.last; ++i) {
        atom* a = m.atom_list[i].get();
        a->flags |= kHidden;
        const int number = TemplateNumber(*a);
        if (number == 0x00) record.tmpl_atom0 = a;
        if (number == 0x01) record.tmpl_atom1 = a;
        if (number == 0x02) record.tmpl_atom2 = a;
        if (number == 0x10) record.tmpl_atom16 = a;
        if (number == 0x11 && last) record.tmpl_atom17 = a;
        for (int site = 0; site < row.nsite; ++site)
          if (number == carriers[site]) {
            record.site_atom[site] = a;
            record.loc_varind[site] = counter++;
            break;
          }
      }
      for (int site = 0; site < row.nsite; ++site) {
        atom* a = record.site_atom[site];
        if (!a)
          throw Error(Sprintf("Residue %d of chain %d (%c) lacks the atom that carries its site %d.", p + 1, c + 1,
                              row.code, site));
        if (move_sites)
          for (int s = 0; s < sets; ++s) a->SetCRD(s, positions[s][site][0], positions[s][site][1], positions[s][site][2]);
        a->mass = row.mass[site];
        a->vdwr = row.radius[site];
      }
      chn_vector[c].push_back(record);
    }
  }
  MarkAtoms();

  // Disulfide bridges: bonded SG atoms of cysteines, within a chain first, then to later chains.
  auto cysteines = [&](std::size_t c) {
    std::vector<std::pair<int, atom*>> list;
    const chain_info& info = chains[c];
    const atom_range chain = m.GetRangeInModel(1, static_cast<int>(c));
    for (int j = 0; j < info.length && j < static_cast<int>(info.sequence1.size()); ++j) {
      if (info.sequence1[j] != 'C') continue;
      const atom_range residue = m.GetRange(2, chain, j);
      for (std::size_t i = residue.first; i < residue.last; ++i)
        if (TemplateNumber(*m.atom_list[i]) == 0x21) {
          list.emplace_back(j, m.atom_list[i].get());
          break;
        }
    }
    return list;
  };
  for (std::size_t i = 0; i < chains.size(); ++i) {
    const auto own = cysteines(i);
    for (std::size_t k = 0; k < own.size(); ++k)
      for (std::size_t l = k + 1; l < own.size(); ++l)
        if (Bonded(*own[k].second, *own[l].second))
          dsb_vector.push_back({int(i), int(i), own[k].first, own[l].first});
    for (std::size_t i2 = i + 1; i2 < chains.size(); ++i2) {
      const auto other = cysteines(i2);
      for (const auto& [rk, ak] : own)
        for (const auto& [rl, al] : other)
          if (Bonded(*ak, *al)) dsb_vector.push_back({int(i), int(i2), rk, rl});
    }
  }

  for (std::size_t i = 0; i < chn_vector.size(); ++i) {
    if (chains[i].type != kAminoAcids) continue;
    if (chains[i].length != static_cast<int>(chn_vector[i].size()))
      throw Error("BUG: the sizes of chn_info and chn_vector differ!!!");
    for (std::size_t j = 0; j < chn_vector[i].size(); ++j) {
      const char s = chains[i].state && j < chains[i].state->size() ? (*chains[i].state)[j] : '.';
      chn_vector[i][j].state = s == '4' ? 0 : s == 'S' ? 1 : 2;
    }
  }
}

setup1_sf::~setup1_sf() {
  current_engine.reset();
  for (auto& a : mdl->atom_list) {
    a->flags &= ~kHidden;
    a->mass = a->el.GetAtomicMass();
    a->vdwr = a->el.GetVDWRadius();
  }
}

void setup1_sf::MarkAtoms() {
  for (auto& a : mdl->atom_list) a->flags |= kHidden;
  for (const auto& chain : chn_vector)
    for (const sf_res& r : chain)
      for (int s = 0; s < r.nsite; ++s) {
        r.site_atom[s]->flags |= kSfAtom;
        r.site_atom[s]->flags &= ~kHidden;
      }
  for (auto& a : mdl->atom_list)
    if (a->el.GetAtomicNumber() == 8 && (a->flags & kSolvent)) {
      a->flags = (a->flags & ~kHidden) | kSfAtom;
      a->vdwr = 0.155;
      a->mass = 18.016;
    }
}

std::unique_ptr<engine> setup1_sf::CreateEngineByIndex(int index) {
  if (static_cast<unsigned int>(index) >= GetEngineCount()) {
    mdl->PrintToLog("setup1_sf::CreateEngineByIndex() failed!");
    return nullptr;
  }
  // A model in which no protein chain was found (and no water) would give an energy of 0 for atoms it never saw.
  if (std::ranges::none_of(mdl->atom_list, [](const auto& a) { return (a->flags & kSfAtom) != 0; }))
    throw Error("The simplified force field finds no protein chain and no water in this model.");
  mdl->use_periodic_boundary_conditions = false;
  if (mdl->use_boundary_potential) mdl->PrintToLog("use_boundary_potential = TRUE");
  mdl->UpdateIndex();
  UpdateSetupInfo();
  return std::make_unique<eng1_sf>(*this, 1, false, true);
}

void setup1_sf::StoreChargeStates(const eng1_sf* e) {
  if (!e || !mdl->ref_civ || mdl->ref_civ->empty()) return;
  std::vector<chain_info>& chains = *mdl->ref_civ;
  if (chains.size() != chn_vector.size()) throw Error("ERROR : chain counts mismatch!");
  for (std::size_t i = 0; i < chains.size(); ++i) {
    const std::vector<sf_res>& list = chn_vector[i];
    if (list.empty()) continue;
    if (static_cast<int>(list.size()) != chains[i].length) throw Error("ERROR : chain lengths mismatch!");
    std::string& states = chains[i].p_state ? *chains[i].p_state : chains[i].p_state.emplace(list.size(), '\0');
    states.resize(std::max(states.size(), list.size()), '\0');
    for (std::size_t j = 0; j < list.size(); ++j) {
      int n = 0;
      for (int s = 0; s < list[j].nsite; ++s) {
        const float q = static_cast<float>(list[j].site_atom[s]->charge);
        n += q > 0.5f ? 1 : q < -0.5f ? -1 : 0;
      }
      int byte = std::abs(n) + (n < 0 ? 0x08 : 0x10);
      const float q0 = static_cast<float>(list[j].site_atom[0]->charge);
      if ((j == 0 || j + 1 == list.size()) && (q0 < -0.5f || q0 > 0.5f)) byte += 0x20;
      states[j] = static_cast<char>(byte);
    }
  }
}

}  // namespace osprey::mm
