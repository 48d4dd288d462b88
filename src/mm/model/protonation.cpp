// Formal charges and bond orders of amino-acid chains from their protonation states.
#include "base/error.h"
#include "mm/model/hydrogens.h"

namespace osprey::mm {
namespace {

void SetBondType(const atom* a, const atom* b, int type) {
  if (!a || !b) return;
  for (const connection& c : a->cr_list)
    if (c.partner == b) c.link->bt = bondtype(type);
}

void Refuse(char residue, int charge) {
  throw Error(std::string("A residue ") + residue + " cannot take the net charge " + std::to_string(charge) +
              " of its protonation state.");
}

// The net charge q of residue r of chain `info`; the termini are handled first and change q as they take charge.
void SetResidue(model& m, const chain_info& info, int r, atom_range range) {
  atom* n = m.FindAtomByBuilderId(range, 0x00);
  atom* ca = m.FindAtomByBuilderId(range, 0x01);
  atom* c = m.FindAtomByBuilderId(range, 0x02);
  atom* o = m.FindAtomByBuilderId(range, 0x10);
  if (!n || !ca || !c || !o) return;
  const std::optional<std::string>& p = info.p_state;
  auto byte = [&](int i) { return static_cast<unsigned char>((*p)[static_cast<std::size_t>(i)]); };
  int q = 0;
  if (p) {
    q = byte(r) & kChargeMagnitude;
    if (byte(r) & kNegative) q = -q;
    if (!(byte(r) & (kNegative | kPositive))) throw Error("ERROR : no sign information found from pstate!!!");
  }
  if (r == 0) {
    const bool charged = !p || (byte(0) & kChargedEnd);
    n->formal_charge = charged ? 1 : 0;
    if (charged) --q;
  }
  if (r == info.length - 1) {
    atom* x = nullptr;
    for (const connection& link : c->cr_list)
      if (link.partner->el.GetAtomicNumber() == 8 && (link.partner->builder_id & 0xFF) != 0x10) x = link.partner;
    if (x) {  // a terminus without its second oxygen is left as it is
      const bool charged = !p || (byte(r) & kChargedEnd);
      o->formal_charge = 0;
      SetBondType(c, o, kDouble);
      SetBondType(c, x, kSingle);
      x->formal_charge = charged ? -1 : 0;
      if (charged) ++q;
    }
  }
  auto side = [&](int id) { return m.FindAtomByBuilderId(range, id); };
  const char letter = info.sequence1[static_cast<std::size_t>(r)];
  switch (letter) {
    case 'D':
    case 'E': {
      const int first = letter == 'D' ? 0x21 : 0x22;
      if (p && q != 0 && q != -1) Refuse(letter, q);
      const bool charged = !p || q == -1;
      atom *x1 = side(first), *x2 = side(first + 1), *x3 = side(first + 2);
      if (x2) x2->formal_charge = 0;
      if (x3) x3->formal_charge = charged ? -1 : 0;
      SetBondType(x1, x2, kDouble);
      SetBondType(x1, x3, kSingle);
      break;
    }
    case 'C':
      if (p && q != 0 && q != -1) Refuse(letter, q);
      if (atom* s = side(0x21)) s->formal_charge = p && q == -1 ? -1 : 0;
      break;
    case 'H':
      if (p && q != 0 && q != 1) Refuse(letter, q);
      for (const int id : {0x22, 0x24})
        if (atom* x = side(id)) x->formal_charge = 0;
      break;
    case 'K':
      if (p && q != 0 && q != 1) Refuse(letter, q);
      if (atom* z = side(0x24)) z->formal_charge = !p || q == 1 ? 1 : 0;
      break;
    default:
      break;
  }
}

// The formal charges and bond types that the pass may change, to put back when a later residue is refused.
struct Snapshot {
  explicit Snapshot(const model& m) {
    for (const auto& a : m.atom_list) charges.push_back(a->formal_charge);
    for (const auto& b : m.bond_list) types.push_back(b->bt);
  }
  void Restore(model& m) const {
    for (std::size_t i = 0; i < charges.size(); ++i) m.atom_list[i]->formal_charge = charges[i];
    for (std::size_t i = 0; i < types.size(); ++i) m.bond_list[i]->bt = types[i];
  }
  std::vector<int> charges;
  std::vector<bondtype> types;
};

void SetChains(model& m) {
  for (std::size_t i = 0; i < m.ref_civ->size(); ++i) {
    const chain_info& info = (*m.ref_civ)[i];
    if (info.type != 1 || info.length < 1) continue;
    if (info.p_state && static_cast<int>(info.p_state->size()) < info.length)
      throw Error("The protonation states of a chain are shorter than the chain.");
    const atom_range chain = m.GetRangeInModel(1, static_cast<int>(i));
    for (int r = 0; r < info.length; ++r) {
      const atom_range residue = m.GetRange(2, chain, r);
      if (!residue.empty()) SetResidue(m, info, r, residue);
    }
  }
}

}  // namespace

void SetProtonationStates(model& m) {
  if (!m.ref_civ) m.SortGroups(false);
  if (!m.ref_civ) return;
  const Snapshot before(m);
  try {
    SetChains(m);
  } catch (...) {
    before.Restore(m);
    throw;
  }
}

}  // namespace osprey::mm
