#include "mm/forcefield/tripos52_engine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "base/text.h"
#include "mm/forcefield/out_of_plane.h"

namespace osprey::mm {
namespace {

constexpr double kLinearAngle = 2.9670597283903604;  // 170 degrees

const tripos52_tables& TablesOf(const engine& e) {
  const tripos52_tables* own = e.stp->GetModel()->tripos52;
  return own ? *own : tripos52_tables::Standard();
}

std::string Key(const std::vector<const atom*>& atoms) {
  std::vector<std::string> names;
  for (const atom* a : atoms) names.push_back(TypeName(a->atmtp));
  if (names.back() < names.front()) std::reverse(names.begin(), names.end());
  return Join(names, "-");
}

// The periodicity's sign selects the phase: E = V1 (1 + cos) + V2 (1 - cos 2) + V3 (1 + cos 3), slot |n| taking V,
// negated for n = -1, +2 and -3.
void SetSeries(TorsionTerm& term, double V, double n) {
  int order = static_cast<int>(n);
  std::array<double, 3> slots{};
  if (order == 0) order = 1;
  const int magnitude = std::abs(order);
  if (magnitude <= 3) slots[magnitude - 1] = (order == -1 || order == 2 || order == -3) ? -V : V;
  term.offset = slots[0] + slots[1] + slots[2];
  term.cos_n = {slots[0], -slots[1], slots[2], 0};
}

// The nitrogens of the charged nitrogen's aromatic ring that are like it, of its type and number of neighbours, one
// or two ring bonds away: the other NH of an imidazolium (a histidine's side chain) or pyrazolium, the three other
// nitrogens of a tetrazolate. Its charge moves to them in the ring's other resonance forms.
std::vector<atom*> LikeRingNitrogens(const atom& n) {
  std::vector<atom*> like;
  if (n.el.GetAtomicNumber() != 7 || (n.atmtp != 0x0703 && n.atmtp != 0x0706)) return like;
  auto take = [&](atom* x) {
    if (x != &n && x->atmtp == n.atmtp && x->cr_list.size() == n.cr_list.size() &&
        std::find(like.begin(), like.end(), x) == like.end())
      like.push_back(x);
  };
  for (const connection& c : n.cr_list) {
    if (c.link->bt.GetValue() != kConjugated) continue;
    take(c.partner);
    for (const connection& d : c.partner->cr_list)
      if (d.link->bt.GetValue() == kConjugated) take(d.partner);
  }
  return like;
}

// The aromatic carbons that the charged aromatic carbon's ring bonds join it to, near and far: the tropylium
// cation's seven, a cyclopentadienide's five, among which the ring's resonance forms move its charge.
std::vector<atom*> RingCarbons(const atom& c) {
  std::vector<atom*> ring;
  if (c.el.GetAtomicNumber() != 6 || c.atmtp != 0x0603) return ring;
  std::vector<const atom*> next{&c};
  while (!next.empty()) {
    const atom* x = next.back();
    next.pop_back();
    for (const connection& d : x->cr_list) {
      atom* y = d.partner;
      if (d.link->bt.GetValue() != kConjugated || y == &c || y->atmtp != 0x0603 ||
          std::find(ring.begin(), ring.end(), y) != ring.end())
        continue;
      ring.push_back(y);
      next.push_back(y);
    }
  }
  return ring;
}

// A formal charge is added to the atom's partial charge. On an oxygen of a carboxylate, nitro group, sulfonate or
// phosphate anion, or a nitrogen of a guanidinium or amidinium, it is shared by the like atoms that the group's
// conjugated bonds join to its centre, which are one resonance form's choice of the same atom; on a nitrogen of an
// aromatic ring, by the ring's like nitrogens; on an aromatic carbon, by its ring's carbons.
void AddFormalCharges(model& m) {
  for (const auto& a : m.atom_list) {
    if (a->formal_charge == 0) continue;
    std::vector<atom*> sharing{a.get()};
    for (const connection& c : a->cr_list) {
      if (c.link->bt.GetValue() != kConjugated || a->cr_list.size() > 3) continue;
      const atom* centre = c.partner;
      const bool group =
          centre->atmtp == 0x0604 || (centre->atmtp == 0x0601 && a->atmtp == 0x0706) ||
          (a->atmtp == 0x0802 && (centre->cr_list.size() == 3 || centre->atmtp == 0x1003 || centre->atmtp == 0x0F00));
      if (!group) continue;
      for (const connection& other : centre->cr_list)
        if (other.partner != a.get() && other.link->bt.GetValue() == kConjugated && other.partner->atmtp == a->atmtp)
          sharing.push_back(other.partner);
      break;
    }
    if (sharing.size() == 1)
      for (atom* x : LikeRingNitrogens(*a)) sharing.push_back(x);
    if (sharing.size() == 1)
      for (atom* x : RingCarbons(*a)) sharing.push_back(x);
    for (atom* x : sharing) x->charge += static_cast<double>(a->formal_charge) / static_cast<double>(sharing.size());
  }
}

// Three-bonded centres that stay flat: sp2, aromatic and guanidinium carbons, amide nitrogens and the planar
// nitrogens of five-membered rings, guanidinium and anilines.
bool IsPlanarCentre(const atom& a) {
  switch (a.atmtp) {
    case 0x0601: case 0x0603: case 0x0604: case 0x0705: case 0x0706: return true;
    default: return false;
  }
}

// Whether a - centre - c lie in one five-membered ring: a and c joined by a path of three bonds that passes
// neither through the centre nor twice through an atom.
bool InFiveRing(const atom& a, const atom& centre, const atom& c) {
  for (const connection& x : a.cr_list) {
    if (x.partner == &centre || x.partner == &c) continue;
    for (const connection& y : x.partner->cr_list) {
      if (y.partner == &centre || y.partner == &a || y.partner == &c) continue;
      for (const connection& z : y.partner->cr_list)
        if (z.partner == &c) return true;
    }
  }
  return false;
}

// The angle (radians) that a row measured beside its own gives a - centre - c at a three-bonded centre: where the
// row keys the centre's third neighbour, the centre and c (or a), in that order; 0 when none does.
double AngleBesideRow(const tripos52_tables& tables, const atom& a, const atom& centre, const atom& c) {
  if (centre.cr_list.size() != 3) return 0;
  const atom* third = nullptr;
  for (const connection& l : centre.cr_list)
    if (l.partner != &a && l.partner != &c) third = l.partner;
  for (const atom* end : {&c, &a})
    if (const double beside = tables.AngleBeside(third->atmtp, centre.atmtp, end->atmtp); beside > 0)
      return std::numbers::pi * beside / 180.0;
  return 0;
}

// What a bond row may ask of the bond a-b: the atoms' numbers of bonds and the atom that closes a three-membered
// ring with them.
BondSite SiteOf(const atom& a, const atom& b) {
  BondSite site{{static_cast<int>(a.cr_list.size()), static_cast<int>(b.cr_list.size())}};
  for (const connection& x : a.cr_list)
    if (x.partner != &b)
      for (const connection& y : x.partner->cr_list)
        if (y.partner == &b) site.apex = x.partner->atmtp;
  return site;
}

// The out-of-plane constant, one for every flat centre: the force field's published form has none, so it is set
// from formaldehyde's out-of-plane wag (1167 cm-1) by F = lambda / G of the out-of-plane angle, the three terms of
// the centre together (scripts/mm_force_constants.py); 16.75 kcal/mol/rad^2. It keeps a carbonyl's oxygen in the
// plane of its carbon's other bonds against the pull of the 1-4 terms; the log says where it comes from.
constexpr double kOutOfPlaneK = 70.1;  // kJ/mol/rad^2

}  // namespace

eng1_mm_tripos52_bt::eng1_mm_tripos52_bt() : tables(TablesOf(*this)) {
  model& m = *stp->GetModel();
  tables.DoAtomTyping(m);
  tables.SetPartialCharges(m);
  AddFormalCharges(m);
  for (atom* a : stp->mm_atmtab)
    if (a->atmtp < 0) ++missing.untyped[a->el.GetSymbol()];
  BondedParameters parameters{
      .bond = [&](const atom& a, const atom& b, bondtype bt, BondTerm& t) {
        const BondParameters p = tables.GetBondStretchParams(a.atmtp, b.atmtp, bt, SiteOf(a, b));
        t.r0 = p.r0, t.k = p.k;
        // A bond no row covers keeps the default constant but the length of the two atoms' covalent radii, not
        // the 1.1 A of a bond to hydrogen.
        const double reach = CovalentRadius(a.el.GetAtomicNumber()) + CovalentRadius(b.el.GetAtomicNumber());
        if (!p.found && reach > 0) t.r0 = reach * 0.1;
        if (!p.default_constant.empty()) ++default_constants[p.default_constant];
        return p.found;
      },
      .angle = [&](const atom& a, const atom& b, const atom& c, bondtype, bondtype, AngleTerm& t) {
        const AngleParameters p = tables.GetAngleBendParams(a.atmtp, b.atmtp, c.atmtp, InFiveRing(a, b, c),
                                                             static_cast<int>(b.cr_list.size()));
        t.theta0 = p.theta0, t.k = p.k;
        // Beside an angle that its row gives as measured with its neighbour (furan's O-C2-H and C3-C2-H), the
        // neighbour takes the measured angle too, with its own row's constant.
        if (const double beside = AngleBesideRow(tables, a, b, c); beside > 0) t.theta0 = beside;
        if (!p.default_constant.empty()) ++default_constants[p.default_constant];
        if (!p.borrowed.empty()) ++borrowed_rows[p.borrowed];
        return p.found;
      },
      .torsion = [&](const std::array<const atom*, 4>& q, const std::array<bondtype, 3>& bt, TorsionTerm& t) {
        const TorsionParameters p = tables.GetTorsionParams(q[0]->atmtp, q[1]->atmtp, q[2]->atmtp, q[3]->atmtp, bt[1]);
        SetSeries(t, p.V, p.n);
        if (!p.like_barrier.empty()) ++like_barriers[p.like_barrier];
        return p.found;
      },
  };
  bonded = BuildBondedTerms(*this, {kLinearAngle, 0.0001, true}, parameters,
                            [&](int kind, const std::vector<const atom*>& atoms) {
                              auto& list = kind == 1 ? missing.bonds : kind == 2 ? missing.angles : missing.torsions;
                              ++list[Key(atoms)];
                            });
  oop = BuildOutOfPlaneTerms(*this, bonded, IsPlanarCentre,
                             [](const std::array<const atom*, 4>&, const std::array<bondtype, 3>&, OutOfPlaneTerm& t) {
                               t.psi0 = 0, t.k = kOutOfPlaneK;
                               return true;
                             });
  if (DefaultTerms() > 0 || !oop.empty() || !like_barriers.empty()) m.PrintToLog(DefaultsText());
}

int eng1_mm_tripos52_bt::DefaultTerms() const {
  int defaults = 0;
  for (const auto* list : {&missing.bonds, &missing.angles, &missing.torsions, &default_constants, &borrowed_rows})
    for (const auto& [key, count] : *list) defaults += count;
  return defaults;
}

std::string eng1_mm_tripos52_bt::DefaultsMessage() const {
  const int defaults = DefaultTerms();
  std::string text = DefaultsSentence(defaults, static_cast<int>(bonded.bonds.size() + bonded.angles.size() +
                                                                 bonded.torsions.size()));
  if (defaults > 0) {
    int constants = 0, borrowed = 0;
    for (const auto& [row, count] : default_constants) constants += count;
    for (const auto& [row, count] : borrowed_rows) borrowed += count;
    text.pop_back();
    text += Sprintf(": %d take the default constant with their row's length or angle, %d the angle of a row set "
                    "for other atoms, %d the defaults for terms no row covers.",
                    constants, borrowed, defaults - constants - borrowed);
  }
  if (const std::string lines = MissingLines(); !lines.empty()) text += "\n" + lines;
  return text;
}

std::string eng1_mm_tripos52_bt::MissingLines() const {
  std::string text;
  AppendMissingLine(text, "Default constants for", default_constants);
  AppendMissingLine(text, "Rows set for other atoms for", borrowed_rows);
  AppendMissingLine(text, kLikeBarriersLine, like_barriers);
  if (!missing.empty()) text += (text.empty() ? "" : "\n") + missing.Text();
  return text;
}

std::string eng1_mm_tripos52_bt::DefaultsText() const {
  std::string text = "Tripos 5.2: " + DefaultsMessage();
  if (!oop.empty())
    text += Sprintf("\nTripos 5.2: %d out-of-plane terms keep sp2 centres flat; they are not part of the published "
                    "force field, and their constant, 70.1 kJ/mol/rad^2, is set from formaldehyde's out-of-plane "
                    "wag (1167 cm-1).",
                    static_cast<int>(oop.size()));
  return text;
}

bool eng1_mm_tripos52_bt::SetTorsionConstraint(atom* a, atom* b, atom* c, atom* d, double target, double k,
                                               bool whole_bond) {
  return mm::SetTorsionConstraint(*this, bonded, a, b, c, d, target, k, whole_bond);
}

void eng1_mm_tripos52_bt::ComputeBT1(int level) {
  energy_bt1 = EvaluateBonds(*this, bonded, level != 0) + EvaluateConstraints(*this, level != 0);
}
void eng1_mm_tripos52_bt::ComputeBT2(int level) { energy_bt2 = EvaluateAngles(*this, bonded, level != 0); }
void eng1_mm_tripos52_bt::ComputeBT3(int level) { energy_bt3 = EvaluateTorsions(*this, bonded, level != 0); }
void eng1_mm_tripos52_bt::ComputeBT4(int level) { energy_bt4 = EvaluateOutOfPlane(*this, bonded, oop, level != 0); }

eng1_mm_tripos52_bp::eng1_mm_tripos52_bp(setup& s, int level) : engine(s, level) {
  bp_fc_solute = 5000.0;
  bp_fc_solvent = 12500.0;
  const model& m = *stp->GetModel();
  std::vector<int> local(stp->atmtab.size(), -1);
  for (std::size_t i = 0; i < l2g.size(); ++i) local[l2g[i]] = static_cast<int>(i);
  std::vector<std::array<int, 2>> skipped;
  for (const dst_term& d : dst_terms)
    if (d.skipNB) {
      const int a = local[m.atom_list[d.atmi[0]]->setup_index], b = local[m.atom_list[d.atmi[1]]->setup_index];
      if (a >= 0 && b >= 0 && a != b) skipped.push_back({a, b});
    }
  // The pair parameters depend on the two atom types alone: one atom of each type stands for its kind.
  std::vector<int> kind;
  std::vector<const atom*> example;
  std::map<int, int> kind_of_type;
  for (const atom* a : stp->mm_atmtab) {
    auto [it, added] = kind_of_type.try_emplace(a->atmtp, static_cast<int>(example.size()));
    if (added) example.push_back(a);
    kind.push_back(it->second);
  }
  pairs = BuildPairTable(*this, skipped, kind, static_cast<int>(example.size()),
                         [&](int ki, int kj, bool is14) { return tables.GetVDWParams(*example[ki], *example[kj], is14); },
                         138.9354518, 0.5f);
}

void eng1_mm_tripos52_bp::ComputeNBT1(int level) {
  energy_nbt1a = energy_nbt1b = energy_nbt1c = energy_nbt1d = 0;
  energy_bt1 += EvaluateSphereWall(*this, *this, level != 0);
  CountPairs(*this, *this, pairs);
  const PairEnergy e = EvaluatePairTable(*this, pairs, level != 0);
  energy_nbt1a = e.vdw + e.coulomb;
}

eng1_mm_tripos52_mim::eng1_mm_tripos52_mim(setup& s, int level) : engine(s, level) {
  box = MinimumImage::ForBox(box_HALFdim);
  pairs.reserve(250000);
  update_flag = true;
  for (const dst_term& d : dst_terms)
    if (d.skipNB) {
      stp->GetModel()->ShowWarning("Cannot skip the nonbonded terms\nas requested in distance constraints.");
      break;
    }
}

// The list takes the nearest image, as the evaluation does: an atom that has drifted more than one box edge away
// between two checks of the locations keeps its partners.
void eng1_mm_tripos52_mim::UpdateTerms() {
  update_flag = false;
  BuildBoxPairs(
      *this, box,
      [&](int i, int j, bool is14) { return tables.GetVDWParams(*stp->mm_atmtab[i], *stp->mm_atmtab[j], is14); },
      pairs);
}

void eng1_mm_tripos52_mim::ComputeNBT1(int level) {
  energy_nbt1a = energy_nbt1b = energy_nbt1c = energy_nbt1d = 0;
  if (FollowBox(box, box_HALFdim)) update_flag = true;
  if (update_flag) UpdateTerms();
  const PairEnergy e = EvaluatePairs(*this, pairs, box, level != 0);
  energy_nbt1a = e.vdw;
  energy_nbt1b = e.coulomb;
}

std::unique_ptr<engine> CreateTripos52Engine(setup1_mm& s) { return std::make_unique<eng1_mm_tripos52_bp>(s, 1); }

}  // namespace osprey::mm
