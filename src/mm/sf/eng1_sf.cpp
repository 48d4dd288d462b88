// Construction of the simplified force field's engine: tables, terms, pair list and the start-up titration.
#include "mm/sf/eng1_sf.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "base/text.h"
#include "mm/protein/sequence_builder.h"

namespace osprey::mm {
namespace {

template <typename T>
std::string Line(const char* text, T value) {
  std::ostringstream out;
  out << text << value;
  return out.str();
}

// A residue is in helix context when one of the (up to) three residues before it is helical.
bool HelixBefore(const std::vector<sf_res>& chain, int r) {
  for (int k = 1; k <= 3; ++k)
    if (r - k >= 0 && chain[r - k].state == 0) return true;
  return false;
}

}  // namespace

void eng1_sf::Log(const std::string& text) const {
  if (sf && sf->log) sf->log(text);
}

eng1_sf::eng1_sf(setup& su, int level, bool explicit_solvent, bool implicit_solvent)
    : engine(su, level),
      sf(dynamic_cast<setup1_sf*>(&su)),
      prm(sf ? &sf->prm : nullptr),
      use_explicit_solvent(explicit_solvent),
      use_implicit_solvent(implicit_solvent) {
  model& m = *su.GetModel();
  if (use_explicit_solvent) Log("using EXPLICIT solvent");
  if (use_implicit_solvent) {
    Log("using IMPLICIT solvent");
    if (use_explicit_solvent) throw Error("sorry, this is not yet supported!");
  }
  if (!m.constr_D_list.empty()) m.ShowWarning("Sorry ; constraints are not yet supported by this engine class.");
  bp_fc_solute = 5000.0;
  bp_fc_solvent = 12500.0;
  if (use_bp) {
    std::ostringstream out;
    out << "use_bp ; " << bp_rad_solute << " " << bp_fc_solute << " ; " << bp_rad_solvent << " " << bp_fc_solvent;
    Log(out.str());
  }
  natm = static_cast<int>(su.sf_atmtab.size());
  for (const atom* a : su.sf_atmtab) {
    // The atom's own index finds it at once in a consistent setup; otherwise the table is searched, so that an
    // atom that is there but carries a wrong index is named by that index below.
    int g = a->setup_index;
    if (g < 0 || g >= static_cast<int>(su.atmtab.size()) || su.atmtab[g] != a) {
      const auto found = std::find(su.atmtab.begin(), su.atmtab.end(), a);
      if (found == su.atmtab.end()) throw Error("BUG: eng1_sf ctor failed to create the l2g lookup table.");
      g = static_cast<int>(found - su.atmtab.begin());
    }
    l2g.push_back(g);
  }
  if (!sf) throw Error("BUG: cast to setup1_sf failed.");

  // Sites to residues: every site is a residue's site atom with a matching number, or a solvent atom after them.
  struct Place {
    int chain, residue, site;
  };
  std::unordered_map<const atom*, Place> places;
  for (std::size_t c = 0; c < sf->chn_vector.size(); ++c)
    for (std::size_t r = 0; r < sf->chn_vector[c].size(); ++r)
      for (int s = 0; s < sf->chn_vector[c][r].nsite; ++s)
        places.try_emplace(sf->chn_vector[c][r].site_atom[s], Place{int(c), int(r), s});
  l2chn.assign(natm, -1);
  l2res.assign(natm, -1);
  site_number.assign(natm, -1);
  site_code.assign(natm, -1);
  for (int i = 0; i < natm; ++i) {
    const atom* a = su.sf_atmtab[i];
    const auto found = places.find(a);
    const bool valid = a->setup_index >= 0 && a->setup_index < static_cast<int>(su.atmtab.size());
    if (found == places.end()) {
      if (!(a->flags & kSolvent)) throw Error("ERROR : an unknown (non-solvent) atom was found!!!");
      if (!valid) throw Error(Sprintf("ERROR : invalid varind %d was found!!!", a->setup_index));
      ++nsolv;
      continue;
    }
    const Place& p = found->second;
    if (!valid) throw Error(Sprintf("ERROR : invalid varind %d was found!!!", a->setup_index));
    // Sites are numbered without the solvent, so a protein site after a solvent site would also fail the next
    // check: the order is named first, as it is what the user can put right.
    if (nsolv != 0) throw Error("ERROR : ordering error : solvent atoms last!");
    const sf_res& res = sf->chn_vector[p.chain][p.residue];
    if (res.loc_varind[p.site] != i) throw Error("ERROR : an incorrect loc_varind was detected!!!");
    l2chn[i] = p.chain;
    l2res[i] = p.residue;
    site_number[i] = p.site;
    site_code[i] = SfSiteCode(res.code, p.site);
    if (site_code[i] < 0) throw Error("BUG: tmpi overflow.");
  }
  if (use_explicit_solvent && nsolv == 0)
    throw Error("ERROR : explicit solvent requested but no solvent atoms detected!");

  // The per-residue secondary-structure constant.
  for (const auto& chain : sf->chn_vector)
    for (int i = 0; i < static_cast<int>(chain.size()); ++i) {
      const SfResidue& row = SfResidueOf(chain[i].code);
      if (HelixBefore(chain, i)) {
        e_const += row.helix_constant;
        if (chain[i].state == 1) e_const -= row.strand_constant;
      } else if (chain[i].state == 1) {
        e_const -= row.strand_constant;
      }
    }

  for (int i = 0; i < natm; ++i) {
    const atom* a = su.sf_atmtab[i];
    mass.push_back(a->mass);
    vdwr.push_back(a->vdwr * prm->vdwr_scale);
  }
  charge1.assign(natm, 0.0);
  charge2.assign(natm, 0.0);
  const int ns = Solute();
  for (int k = 0; k < 3; ++k) {
    sas_r[k].resize(ns);
    sas_r2[k].resize(ns);
    sas_sigma[k].assign(ns, 0.0);
    sas_expo[k].assign(ns, 0.0f);
    for (int i = 0; i < ns; ++i) {
      sas_r[k][i] = vdwr[i] + (k + 1) * prm->sas_step;
      sas_r2[k][i] = sas_r[k][i] * sas_r[k][i];
    }
  }
  Log(Line("init ok; natm = ", natm));

  BuildMainChain();
  BuildTorsions();
  BuildSideChains();
  BuildNonbonded();

  for (auto& layer : nl) layer.assign(ns, {});
  dist_rowoff.assign(ns, 0);
  for (int i = 1; i < ns; ++i) dist_rowoff[i] = dist_rowoff[i - 1] + ns - i;
  dist.assign(static_cast<std::size_t>(ns) * (ns > 0 ? ns - 1 : 0) / 2, 0.0);
  bt1data.resize(bt1_vector.size());
  bt2data.resize(bt2_vector.size());
  CopyCRD(m, *this, 0);
  TitrateSites();
}

void eng1_sf::BuildMainChain() {
  for (const auto& chain : sf->chn_vector)
    for (std::size_t k = 0; k + 1 < chain.size(); ++k)
      bt1_vector.push_back({{chain[k].loc_varind[0], chain[k + 1].loc_varind[0]},
                            chain[k + 1].code == 'P' ? 0.352 : 0.38126, 51700.0});
  Log(Line("main bt1 ok; n = ", bt1_vector.size()));
  const int main_bonds = static_cast<int>(bt1_vector.size());
  for (int t = 0; t + 1 < main_bonds; ++t) {
    const sf_bt1& a = bt1_vector[t];
    const sf_bt1& b = bt1_vector[t + 1];
    if (b.atmi[0] != a.atmi[1]) continue;
    const int v = a.atmi[1];
    const auto& chain = sf->chn_vector[l2chn[v]];
    const int r = l2res[v];
    sf_bt2 angle{{a.atmi[0], v, b.atmi[1]}, {t, t + 1}, {0, 1}, 0, -0.319972, 35.75, prm->angle_rep};
    if (chain[r].state == 1) {
      angle.type = 2, angle.opt = -0.543596, angle.fc = 40.12;
    } else if (HelixBefore(chain, r)) {
      angle.type = 1, angle.opt = -0.0712161, angle.fc = 181.7;
    }
    angle.fc *= prm->angle_fc_scale;
    bt2_vector.push_back(angle);
  }
  Log(Line("main bt2 ok; n = ", bt2_vector.size()));
}

void eng1_sf::BuildTorsions() {
  const SfPairTables& tables = *sf->tables;
  const int n = static_cast<int>(bt2_vector.size());
  for (int t = 0; t < n - 1; ++t) {
    const sf_bt2& a = bt2_vector[t];
    const sf_bt2& b = bt2_vector[t + 1];
    if (a.index1[1] != b.index1[0] || a.dir1[1] == b.dir1[0]) continue;
    auto outer = [&](int bond, int dir) { return bt1_vector[bond].atmi[dir]; };
    auto vertex = [&](int bond, int dir) { return bt1_vector[bond].atmi[1 - dir]; };
    sf_bt3 term;
    const int j = vertex(a.index1[0], a.dir1[0]), k = vertex(b.index1[1], b.dir1[1]);
    term.atmi = {outer(a.index1[0], a.dir1[0]), j, k, outer(b.index1[1], b.dir1[1])};
    term.index2 = {t, t + 1};
    term.index1 = {a.index1[0], a.index1[1], b.index1[0], b.index1[1]};
    term.dir1 = {a.dir1[0], a.dir1[1], b.dir1[0], b.dir1[1]};
    const auto& chain = sf->chn_vector[l2chn[j]];
    const int p = l2res[j];
    const sf_res& r1 = chain[p];
    const sf_res& r2 = sf->chn_vector[l2chn[k]][l2res[k]];
    const bool helix = (p >= 1 && chain[p - 1].state == 0) || (p >= 2 && chain[p - 2].state == 0);
    const bool s1 = r1.state == 1, s2 = r2.state == 1;
    if (s1 && s2) {
      term.torkind = 2, term.fs[3] = -2.80308, term.fs[4] = 7.209;
    } else if (helix) {
      term.torkind = 1, term.fs[3] = 0.807732, term.fs[4] = 31.28;
    } else {
      term.torkind = 0;
      const std::array<double, 6>& row = tables.Torsion(r1.code, r2.code);
      for (int q = 0; q < 6; ++q) term.fs[q] = row[q] * prm->bt3_fs_scale;
    }
    if (s1 || s2) {
      term.diptype = 2;
    } else if (helix) {
      term.diptype = 1;
    } else {
      term.diptype = 0;
      term.dipfs = tables.Dipole(r1.code, r2.code);
    }
    term.nodip = r2.code == 'P';
    bt3_vector.push_back(term);
  }
  Log(Line("main bt3 ok; n = ", bt3_vector.size()));
}

void eng1_sf::BuildSideChains() {
  const std::size_t m = bt1_vector.size();
  for (const auto& chain : sf->chn_vector)
    for (const sf_res& r : chain) {
      const SfResidue& row = SfResidueOf(r.code);
      if (r.nsite >= 2) bt1_vector.push_back({{r.loc_varind[0], r.loc_varind[1]}, row.bond01[0], row.bond01[1]});
      if (r.nsite >= 3) bt1_vector.push_back({{r.loc_varind[1], r.loc_varind[2]}, row.bond12[0], row.bond12[1]});
    }
  Log(Line("side bt1 ok; n = ", bt1_vector.size() - m));

  const std::size_t b = bt2_vector.size();
  for (std::size_t i = m; i + 1 < bt1_vector.size(); ++i) {
    const int v = bt1_vector[i].atmi[1];
    if (site_number[v] == 0 || bt1_vector[i + 1].atmi[0] != v) continue;
    const SfResidue& row = SfResidueOf(Residue(v).code);
    bt2_vector.push_back({{bt1_vector[i].atmi[0], v, bt1_vector[i + 1].atmi[1]},
                          {int(i), int(i + 1)}, {0, 1}, 16, row.side_angle[0], row.side_angle[1], 0.0});
  }
  Log(Line("side bt2 ok; n = ", bt2_vector.size() - b));

  auto find_bond = [&](int a0, int a1) {
    for (std::size_t i = 0; i < bt1_vector.size(); ++i)
      if (bt1_vector[i].atmi[0] == a0 && bt1_vector[i].atmi[1] == a1) return int(i);
    return -1;
  };
  for (const auto& chain : sf->chn_vector) {
    for (std::size_t r = 1; r + 1 < chain.size(); ++r) {
      const sf_res& res = chain[r];
      if (res.nsite < 2) continue;
      const int i1 = find_bond(res.loc_varind[0], res.loc_varind[1]);
      if (i1 < 0) throw Error("ERROR : bt4/index1 search failed!!!");
      int i2 = -1;
      for (std::size_t t = 0; t < bt2_vector.size() && i2 < 0; ++t)
        if (bt2_vector[t].atmi[1] == res.loc_varind[0]) i2 = int(t);
      if (i2 < 0) throw Error("ERROR : bt4/index2 search failed!!!");
      const int state = HelixBefore(chain, int(r)) ? 0 : res.state;
      const SfResidue& row = SfResidueOf(res.code);
      sf_bt4 term{i1, i2, row.orientation[0], row.orientation[1] * prm->angle_fc_scale, {}};
      for (int q = 0; q < 6; ++q) term.fs[q] = row.azimuth[state][q] * prm->bt4_fs_scale;
      bt4_vector.push_back(term);
    }
  }
  Log(Line("bt4 ok; n = ", bt4_vector.size()));

  for (const sf_dsb& d : sf->dsb_vector) {
    const sf_res& r1 = sf->chn_vector[d.chn1][d.res1];
    const sf_res& r2 = sf->chn_vector[d.chn2][d.res2];
    const int i1 = find_bond(r1.loc_varind[0], r1.loc_varind[1]);
    if (i1 < 0) throw Error("DSB error #1");
    const int i2 = find_bond(r2.loc_varind[0], r2.loc_varind[1]);
    if (i2 < 0) throw Error("DSB error #2");
    const int nb = static_cast<int>(bt1_vector.size());
    bt1_vector.push_back({{r1.loc_varind[1], r2.loc_varind[1]}, 0.203251, 60000.0});
    bt2_vector.push_back({{r1.loc_varind[0], r1.loc_varind[1], r2.loc_varind[1]}, {i1, nb}, {0, 1}, 17, -0.236514,
                          26.0, 0.0});
    bt2_vector.push_back({{r2.loc_varind[0], r2.loc_varind[1], r1.loc_varind[1]}, {i2, nb}, {0, 0}, 17, -0.236514,
                          26.0, 0.0});
  }
  Log("dsb ok.");

  // Chain ends: an angle at the main-chain site takes the place of the orientation term. A lone residue with a
  // side chain has no main-chain bond to hold that angle, and is refused.
  for (const auto& chain : sf->chn_vector) {
    if (chain.empty()) continue;
    const sf_res& f = chain.front();
    if (f.nsite >= 2) {
      const int ia = find_bond(f.loc_varind[0], f.loc_varind[1]);
      if (ia < 0) throw Error("NT error #1");
      const int ib = chain.size() < 2 ? -1 : find_bond(f.loc_varind[0], chain[1].loc_varind[0]);
      if (ib < 0) throw Error("NT error #2");
      const sf_res& s = chain[1];
      bt2_vector.push_back({{f.loc_varind[1], f.loc_varind[0], s.loc_varind[0]}, {ia, ib}, {1, 1}, 18, -0.32836, 12.0,
                            prm->angle_rep});
    }
    const sf_res& l = chain.back();
    if (l.nsite >= 2) {
      const sf_res& p = chain[chain.size() - 2];
      const int ia = find_bond(l.loc_varind[0], l.loc_varind[1]);
      if (ia < 0) throw Error("CT error #1");
      const int ib = find_bond(p.loc_varind[0], l.loc_varind[0]);
      if (ib < 0) throw Error("CT error #2");
      bt2_vector.push_back({{l.loc_varind[1], l.loc_varind[0], p.loc_varind[0]}, {ia, ib}, {1, 0}, 18, -0.339739,
                            20.5, prm->angle_rep});
    }
  }
  Log("term ok.");
}

void eng1_sf::BuildNonbonded() {
  const SfPairTables& tables = *sf->tables;
  auto init_lj = [&](int i, int j, double opt, double fc) {
    if (opt < 0.1) throw Error(Line("eng1_sf::InitLenJon() : too small opt : ", opt));
    if (fc < 0.1) throw Error(Line("eng1_sf::InitLenJon() : too small fc : ", fc));
    nbt1_vector.push_back({{i, j}, std::pow(fc, 1.0 / 12.0) * opt, std::pow(2.0 * fc, 1.0 / 6.0) * opt});
  };
  auto bridged = [&](int ci, int ri, int cj, int rj) {
    for (const sf_dsb& d : sf->dsb_vector)
      if ((d.chn1 == ci && d.res1 == ri && d.chn2 == cj && d.res2 == rj) ||
          (d.chn1 == cj && d.res1 == rj && d.chn2 == ci && d.res2 == ri))
        return true;
    return false;
  };
  for (int i = 0; i + 1 < natm; ++i)
    for (int j = i + 1; j < natm; ++j) {
      const double opt = vdwr[i] + vdwr[j];
      if (l2chn[i] < 0 && l2chn[j] < 0) {
        init_lj(i, j, opt, 2.0);
        continue;
      }
      if (l2chn[i] < 0 || l2chn[j] < 0) {
        const int s = l2chn[j] >= 0 ? j : i;
        init_lj(i, j, opt, prm->lj_solv_q2 * charge1[s] * charge1[s] +
                               (SfSitePolar(site_code[s]) ? prm->lj_solv_p : prm->lj_solv_np));
        continue;
      }
      const int si = site_number[i], sj = site_number[j];
      const int ci = l2chn[i], cj = l2chn[j], ri = l2res[i], rj = l2res[j];
      if (si != 0 && sj != 0 && bridged(ci, ri, cj, rj)) continue;
      if (ci == cj) {
        const int d = rj - ri;
        if (d == 0 && sj - si != 2) continue;
        if (d == 1 && si == 0 && sj == 0) continue;
      }
      const double value = tables.SitePair(site_code[i], site_code[j]);
      bool helical = si == 0 && sj == 0 && ci == cj && rj - ri >= 2 && rj - ri <= 4;
      for (int r = ri + 1; helical && r < rj; ++r) helical = sf->chn_vector[ci][r].state == 0;
      if (helical) {
        init_lj(i, j, 0.65, 0.95 * prm->lj_fc);
      } else {
        init_lj(i, j, opt, prm->lj_fc * value);
      }
    }
  Log(Line("nbt1 ok; n = ", nbt1_vector.size()));
}

void eng1_sf::ClassifySite(int s, int& group_class, int& group_type) const {
  group_class = group_type = -1;
  if (l2chn[s] < 0) return;
  const auto& chain = sf->chn_vector[l2chn[s]];
  const int r = l2res[s];
  const char code = chain[r].code;
  const int site = site_number[s];
  if (site == 0) {
    if (r + 1 == static_cast<int>(chain.size())) {
      group_type = 1;
    } else if (r == 0) {
      group_type = 0;
    }
  } else {
    const std::pair<char, int> kinds[] = {{'R', 2}, {'D', 1}, {'C', 1}, {'E', 1}, {'H', 1}, {'K', 2}, {'Y', 1}};
    for (int t = 0; t < 7; ++t)
      if (kinds[t].first == code && kinds[t].second == site) group_type = t + 2;
  }
  if (group_type == 4)
    for (const sf_dsb& d : sf->dsb_vector)
      if ((d.chn1 == l2chn[s] && d.res1 == r) || (d.chn2 == l2chn[s] && d.res2 == r)) group_type = -1;
  constexpr int kClass[9] = {2, 0, 2, 0, 1, 0, 3, 2, 1};
  if (group_type >= 0) group_class = kClass[group_type];
}

// Measures each peptide's dipole angle on the model's atoms (the evaluation sets it again before reading it).
void eng1_sf::AfterCopyCRD(model&, int cs) {
  std::size_t term = 0;
  for (const auto& chain : sf->chn_vector) {
    for (std::size_t k = 0; k + 3 < chain.size(); ++k) {
      if (term >= bt3_vector.size()) throw Error("oops! something went wrong when trying to update bt3::pbdd");
      const sf_res& mid = chain[k + 1];
      if (!mid.tmpl_atom2 || !mid.tmpl_atom16) {
        bt3_vector[term++].pbdd = 0;
        continue;
      }
      const float* c0 = chain[k].site_atom[0]->GetCRD(cs);
      const float* c1 = mid.site_atom[0]->GetCRD(cs);
      const float* c2 = chain[k + 2].site_atom[0]->GetCRD(cs);
      const float* pc = mid.tmpl_atom2->GetCRD(cs);
      const float* po = mid.tmpl_atom16->GetCRD(cs);
      const float a[3] = {c0[0] - c1[0], c0[1] - c1[1], c0[2] - c1[2]};
      const float b[3] = {c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2]};
      const float c[3] = {pc[0] - po[0], pc[1] - po[1], pc[2] - po[2]};
      bt3_vector[term++].pbdd = Torsion(a, b, c);
    }
  }
}

// Rebuilds the peptide atoms C and O of each inner residue and N of the next one from the dipole angles, so that
// the model shows a main chain that follows the sites.
void eng1_sf::AfterCopyCRDToModel(model&, int cs) {
  std::size_t term = 0;
  auto unit = [](const Vector3& v) { return v.Normalized(); };
  for (const auto& chain : sf->chn_vector) {
    for (std::size_t k = 0; k + 3 < chain.size(); ++k) {
      if (term >= bt3_vector.size())
        throw Error("oops! something went wrong when trying to update the N/C/O atoms!");
      const float phi = static_cast<float>(bt3_vector[term++].pbdd);
      auto at = [&](const atom* a) {
        const float* p = a->GetCRD(cs);
        return Vector3{p[0], p[1], p[2]};
      };
      const Vector3 c1 = at(chain[k + 1].site_atom[0]);
      const Vector3 a = at(chain[k].site_atom[0]) - c1, b = at(chain[k + 2].site_atom[0]) - c1;
      const Vector3 n = unit(a.Cross(b)), w = unit(b.Cross(n)), e = unit(b);
      const Vector3 d = w * std::cos(phi) - n * std::sin(phi);
      auto place = [&](atom* target, double along, double across) {
        if (!target) return;
        const Vector3 p = c1 + e * along - d * across;
        target->SetCRD(cs, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
      };
      place(chain[k + 1].tmpl_atom2, 0.145344, 0.043906003);
      place(chain[k + 1].tmpl_atom16, 0.167297, 0.1699465);
      place(chain[k + 2].tmpl_atom0, 0.241483, -0.041256502);
    }
  }
}

}  // namespace osprey::mm
