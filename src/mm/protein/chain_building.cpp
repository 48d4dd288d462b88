// Building a chain from a sequence: every atom placed by its template's internal coordinates, with the torsions of
// the torsion definitions taken from the descriptor, from explicit positions or from the defaults.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/error.h"
#include "base/text.h"
#include "mm/protein/sequence_builder.h"

namespace osprey::mm {
namespace {

using Vec = std::array<double, 3>;

Vec Minus(const float* a, const float* b) { return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The atoms that later templates may refer to, by template id, and every atom the build created.
struct BuildState {
  const sequencebuilder& builder;
  model& m;
  sb_chain_descriptor& d;
  std::vector<int> id_list;
  std::vector<atom*> atom_list;
  std::vector<atom*> new_atoms;
  std::vector<sb_tordef> td_v;

  atom* Find(int id) const {
    for (std::size_t i = 0; i < id_list.size(); ++i)
      if (id_list[i] == id) return atom_list[i];
    return nullptr;
  }

  void CheckReference(int id, atom* expected, const char* name, const sb_tordef& t) const {
    atom* found = Find(id);
    if (!found) throw Error(Sprintf("callEXIT : %s not found", name));
    if (found != expected)
      throw Error(Sprintf("callEXIT : %s mismatch ; 0x%x\ntordef %d %d %d %d", name, id, t.id, t.ref[0], t.ref[1],
                          t.ref[2]));
  }

  bool IsProline() const {
    const int i = d.curr_res;
    return d.use_seq1 ? (*d.seq1)[i] == 'P' : (*d.seq3)[i] == "PRO";
  }

  double DefaultTorsion(int t) const {
    if (IsProline() && t == 3) return std::numbers::pi / 12;
    if (IsProline() && t == 4) return 0.0;
    return std::numbers::pi;
  }

  std::array<float, 3> PlaceAtom(const sb_atom_template& a) {
    atom* p[3];
    for (int k = 0; k < 3; ++k)
      if (!(p[k] = Find(a.prev[k]))) throw Error("callEXIT : prev not found!");
    double tau = a.tor;
    const int t = a.tordef;
    bool validated_here = false;
    if (t >= 0) {
      if (t >= static_cast<int>(td_v.size())) throw Error(Sprintf("callEXIT : td_v is incomplete ; %d", t));
      sb_tordef& def = td_v[t];
      if (!def.validated) {
        if (def.id != a.id) throw Error(Sprintf("callEXIT : id mismatch ; %x != %x", a.id, def.id));
        if (std::fabs(a.tor) > 1e-4) throw Error("callEXIT : tor error");
        def.validated = validated_here = true;
      }
      const int kind = builder.type;
      if (!((kind == kAminoAcids || kind == kNucleicAcids) && (a.id == 0x10 || a.id == 0x11))) {
        CheckReference(def.ref[0], p[0], "p0i", def);
        CheckReference(def.ref[1], p[1], "p1i", def);
        CheckReference(def.ref[2], p[2], "p2i", def);
      }
    }
    for (int i = d.crd_first; i >= 0 && i < d.crd_last; ++i)
      if (d.crd[i].id == a.id) {
        const std::array<float, 3> out = {d.crd[i].x, d.crd[i].y, d.crd[i].z};
        if (validated_here) {
          const Vec u = Minus(out.data(), p[0]->GetCRD(0));
          const float ab[3] = {float(u[0]), float(u[1]), float(u[2])};
          const Vec v = Minus(p[1]->GetCRD(0), p[0]->GetCRD(0)), w = Minus(p[2]->GetCRD(0), p[1]->GetCRD(0));
          const float cb[3] = {float(v[0]), float(v[1]), float(v[2])}, dc[3] = {float(w[0]), float(w[1]), float(w[2])};
          if (static_cast<std::size_t>(t) >= d.measured.size())
            d.measured.resize(static_cast<std::size_t>(t) + 1, std::numeric_limits<double>::quiet_NaN());
          d.measured[t] = Torsion(ab, cb, dc);
        }
        return out;
      }
    if (t >= 0) {
      std::optional<double> value;
      for (int i = d.tor_first; i >= 0 && i < d.tor_last && !value; ++i)
        if (d.torsions[i].tordef == t) value = d.torsions[i].value;
      if (!value && t < static_cast<int>(d.measured.size()) && !std::isnan(d.measured[t])) value = d.measured[t];
      tau += value.value_or(DefaultTorsion(t));
    }
    const float *r0 = p[0]->GetCRD(0), *r1 = p[1]->GetCRD(0), *r2 = p[2]->GetCRD(0);
    const Vec u = Minus(r1, r0), w = Minus(r2, r1);
    const double uu = Dot(u, u);
    Vec o;
    for (int k = 0; k < 3; ++k) o[k] = w[k] - Dot(w, u) / uu * u[k];
    const Vec n = Cross(o, u);
    const double lu = std::sqrt(uu), lo = std::sqrt(Dot(o, o)), ln = std::sqrt(Dot(n, n));
    if (lu == 0 || lo == 0 || ln == 0) throw Error("The reference atoms of a template atom lie on one line.");
    std::array<float, 3> out;
    for (int k = 0; k < 3; ++k)
      out[k] = static_cast<float>(r0[k] + a.dist * std::cos(a.angle) * u[k] / lu +
                                  a.dist * std::sin(a.angle) * (std::cos(tau) * o[k] / lo + std::sin(tau) * n[k] / ln));
    return out;
  }

  atom& Create(const sb_atom_template& a) {
    const std::array<float, 3> place = PlaceAtom(a);
    atom fresh(a.el, Position{place[0], place[1], place[2]}, static_cast<unsigned>(m.GetCRDSetCount()));
    fresh.formal_charge = a.formal_charge;
    atom& added = m.AddAtom(fresh);
    id_list.push_back(a.id);
    atom_list.push_back(&added);
    new_atoms.push_back(&added);
    return added;
  }

  void Join(atom& a, int other_id, bondtype type) {
    atom* other = Find(other_id);
    if (!other) throw Error(Sprintf("A residue template refers to the atom %d, which is not built.", other_id));
    m.AddBond(bond(other, &a, type));
  }

  void BuildTemplate(const std::optional<sb_residue_template>& record, bool without_links = false) {
    if (!record) return;
    for (const sb_atom_template& a : record->atoms)
      if (!without_links || !builder.HangsOnLink(a)) Join(Create(a), a.prev[0], a.bt);
    for (const sb_bond_template& b : record->bonds) {
      atom* first = Find(b.id1);
      if (!first) throw Error(Sprintf("A residue template refers to the atom %d, which is not built.", b.id1));
      Join(*first, b.id2, b.bt);
    }
  }

  // A chain of one residue is its last residue too: it takes the atoms of the last residue's modification that
  // the first residue's has not made, so that a lone amino acid gets its carboxylate and not an aldehyde.
  std::optional<sb_residue_template> LoneResidueEnd() const {
    const std::optional<sb_residue_template>& last = builder.mod[kLastResidue];
    if (!last) return std::nullopt;
    sb_residue_template missing = *last;
    std::erase_if(missing.atoms, [&](const sb_atom_template& a) { return Find(a.id) != nullptr; });
    std::erase_if(missing.bonds, [&](const sb_bond_template& b) {
      const auto made_here = [&](int id) {
        return std::ranges::any_of(missing.atoms, [&](const sb_atom_template& a) { return a.id == id; });
      };
      return !made_here(b.id1) && !made_here(b.id2);
    });
    return missing;
  }

  const sb_residue_template* FindResidue(int i) const {
    for (const sb_residue_template& r : builder.residues)
      if (d.use_seq1 ? r.symbol1 == (*d.seq1)[i] : r.symbol3 == (*d.seq3)[i]) return &r;
    return nullptr;
  }

  void SetRanges(int i) {
    d.curr_res = i;
    d.crd_first = d.crd_last = d.tor_first = d.tor_last = -1;
    for (int k = 0; k < static_cast<int>(d.crd.size()); ++k)
      if (d.crd[k].residue == i) {
        if (d.crd_first < 0) d.crd_first = k;
        d.crd_last = k + 1;
      }
    for (int k = 0; k < static_cast<int>(d.torsions.size()); ++k)
      if (d.torsions[k].residue == i) {
        if (d.tor_first < 0) d.tor_first = k;
        d.tor_last = k + 1;
      }
  }

  void BuildResidue(int i, int n) {
    SetRanges(i);
    td_v = builder.main_tordefs;
    for (std::size_t j = 0; j < builder.main_atoms.size(); ++j) {
      const sb_atom_template& a = builder.main_atoms[j];
      atom& added = Create(a);
      if (i != 0 || j != 0) Join(added, a.prev[0], a.bt);
    }
    if (i != n - 1) {
      for (const sb_atom_template& a : builder.conn_atoms) Join(Create(a), a.prev[0], a.bt);
      if (i > 0) BuildTemplate(builder.mod[kInnerResidue]);
    }
    if (i == n - 1 && i > 0) BuildTemplate(builder.mod[kLastResidue]);
    if (i == 0) {
      BuildTemplate(builder.mod[kFirstResidue], i == n - 1);
      if (n == 1) BuildTemplate(LoneResidueEnd(), true);
      if (builder.type == kAminoAcids) {
        atom* terminus = Find(0x00);
        if (!terminus) throw Error("callEXIT : ERROR : amino-terminal N missing?");
        terminus->formal_charge = 1;
      }
    }
    if (const sb_residue_template* r = FindResidue(i)) {
      td_v.insert(td_v.end(), r->tordefs.begin(), r->tordefs.end());
      BuildTemplate(*r);
    }
    // The atoms of this residue become the preceding residue's for the next one.
    std::vector<int> ids;
    std::vector<atom*> atoms;
    for (std::size_t k = 0; k < id_list.size(); ++k)
      if (!(id_list[k] & kPreviousResidue)) {
        ids.push_back(id_list[k] + kPreviousResidue);
        atoms.push_back(atom_list[k]);
      }
    id_list = std::move(ids);
    atom_list = std::move(atoms);
  }
};

}  // namespace

sequencebuilder::sequencebuilder(int kind, const std::string&) : type(kind) {}

bool sequencebuilder::HangsOnLink(const sb_atom_template& a) const {
  for (const sb_atom_template& link : conn_atoms)
    if (link.id == a.prev[0]) return true;
  return false;
}

void sequencebuilder::Build(model& m, sb_chain_descriptor& descriptor, bool centre, RandomGenerator& random) const {
  if (descriptor.use_seq1 ? !descriptor.seq1 : !descriptor.seq3)
    throw Error("callEXIT : sequencebuilder::Build() ; bad input");
  const int n = descriptor.GetLength();
  if (n > 0 && main_atoms.empty()) throw Error("The sequence builder has no main-chain templates.");
  const unsigned sets = static_cast<unsigned>(m.GetCRDSetCount());
  // Three anchors, outside the model, stand for the residue before the first.
  atom anchors[3] = {atom(element(), Position{1, 1, 0}, sets), atom(element(), Position{1, 0, 0}, sets),
                     atom(element(), Position{0, 0, 0}, sets)};
  BuildState state{*this, m, descriptor, {}, {}, {}, {}};
  if (n > 0)
    for (int k = 0; k < 3; ++k) {
      state.id_list.push_back(main_atoms.front().prev[k]);
      state.atom_list.push_back(&anchors[k]);
    }
  // A template that refers to an atom it cannot place fails the whole build: the atoms made so far, all at the
  // end of the list, go again, so that no half chain is left in the model.
  const std::size_t before = m.atom_list.size();
  try {
    ChangeBatch batch(m);
    for (int i = 0; i < n; ++i) state.BuildResidue(i, n);
    for (atom* a : state.new_atoms) AddHydrogensToAtom(m, *a, random);
  } catch (...) {
    descriptor.curr_res = -1;
    ChangeBatch batch(m);
    while (m.atom_list.size() > before) m.RemoveAtom(m.atom_list.size() - 1);
    throw;
  }
  descriptor.curr_res = -1;
  if (centre) m.CenterCRDSet(0, true);
}

}  // namespace osprey::mm
