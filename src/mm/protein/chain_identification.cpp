// Chain and residue identification: main-chain paths from head to tail atoms, then the residue template that
// matches most atoms along each residue of a path.
#include <algorithm>
#include <numeric>

#include "base/error.h"
#include "base/text.h"
#include "mm/protein/sequence_builder.h"

namespace osprey::mm {
namespace {

constexpr int kTemplateMark = 0;  // bonds of the path under examination and bonds used by a match
constexpr int kPathMark = 2;      // bonds of the path being followed

bond* BondBetween(const atom* a, const atom* b) {
  for (const connection& c : a->cr_list)
    if (c.partner == b) return c.link;
  return nullptr;
}

bool Accepts(const ChainRule& rule, const atom& a) { return !rule || rule(a); }

struct TestEntry {
  element el;
  bondtype bt;
  int id;
  int parent;  // -1 when the template atom is bonded to the preceding residue
  atom* matched = nullptr;
};

void Append(std::vector<TestEntry>& list, const std::vector<sb_atom_template>& atoms) {
  for (const sb_atom_template& a : atoms)
    list.push_back({a.el, a.bt, a.id, (a.prev[0] & kPreviousResidue) ? -1 : a.prev[0]});
}

// Matches the children of the first matched entry that has unmatched children among the unmarked neighbours of its
// atom, trying every pairing, and recurses; leaves the matches in the list when the whole list fits.
bool CheckTemplate(std::vector<TestEntry>& list) {
  std::size_t parent = list.size();
  std::vector<std::size_t> children;
  for (std::size_t i = 0; i < list.size() && children.empty(); ++i) {
    if (!list[i].matched) continue;
    for (std::size_t j = 0; j < list.size(); ++j)
      if (!list[j].matched && list[j].parent == list[i].id) children.push_back(j);
    if (!children.empty()) parent = i;
  }
  if (children.empty()) return true;
  std::vector<const connection*> candidates;
  for (const connection& c : list[parent].matched->cr_list)
    if (!c.link->flags[kTemplateMark]) candidates.push_back(&c);
  if (candidates.size() < children.size()) return false;
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<std::size_t> tried;  // pairings repeat while only positions beyond the children change
  do {
    const std::vector<std::size_t> pairing(order.begin(), order.begin() + static_cast<long>(children.size()));
    if (pairing == tried) continue;
    tried = pairing;
    bool fits = true;
    for (std::size_t k = 0; k < children.size() && fits; ++k) {
      const TestEntry& child = list[children[k]];
      const connection& c = *candidates[pairing[k]];
      fits = (!child.el.IsDefined() || child.el == c.partner->el) && child.bt == c.link->bt;
    }
    if (!fits) continue;
    for (std::size_t k = 0; k < children.size(); ++k) {
      candidates[pairing[k]]->link->flags[kTemplateMark] = true;
      list[children[k]].matched = candidates[pairing[k]]->partner;
    }
    const bool whole = CheckTemplate(list);
    for (std::size_t k = 0; k < children.size(); ++k) candidates[pairing[k]]->link->flags[kTemplateMark] = false;
    if (whole) return true;
    for (std::size_t child : children) list[child].matched = nullptr;
  } while (std::next_permutation(order.begin(), order.end()));
  return false;
}

class Identification {
 public:
  Identification(const sequencebuilder& builder, model& m) : b_(builder), m_(m) {}

  void Molecule(int molecule) {
    const atom_range range = m_.GetRangeInModel(0, molecule);
    std::vector<atom*> heads, tails;
    const element first = b_.main_atoms.front().el, last = b_.main_atoms.back().el;
    for (std::size_t i = range.first; i < range.last; ++i) {
      atom* a = m_.atom_list[i].get();
      if (a->el == first && std::ranges::any_of(b_.head_rules, [&](const ChainRule& r) { return Accepts(r, *a); }))
        heads.push_back(a);
      if (a->el == last && std::ranges::any_of(b_.tail_rules, [&](const ChainRule& r) { return Accepts(r, *a); }))
        tails.push_back(a);
    }
    chains_.clear();
    for (atom* h : heads)
      for (atom* t : tails) FindChains(*h, *t, 0);
    for (const std::vector<atom*>& path : chains_) Chain(path, molecule);
    for (std::size_t i = range.first; i < range.last; ++i) InheritIds(*m_.atom_list[i]);
    chains_.clear();
  }

 private:
  std::size_t Stride() const { return b_.main_atoms.size() + b_.conn_atoms.size(); }

  const sb_atom_template& TemplateAt(std::size_t depth) const {
    return depth < b_.main_atoms.size() ? b_.main_atoms[depth] : b_.conn_atoms[depth - b_.main_atoms.size()];
  }

  void FindChains(atom& a, const atom& target, std::size_t depth) {
    if (depth >= Stride()) depth = 0;
    const sb_atom_template& t = TemplateAt(depth);
    if (a.el != t.el || !Accepts(t.rule, a)) return;
    path_.push_back(&a);
    if (&a == &target) {
      chains_.push_back(path_);
    } else {
      for (const connection& c : a.cr_list) {
        if (c.link->flags[kPathMark]) continue;
        c.link->flags[kPathMark] = true;
        FindChains(*c.partner, target, depth + 1);
        c.link->flags[kPathMark] = false;
      }
    }
    path_.pop_back();
  }

  std::vector<TestEntry> TestList(const sb_residue_template& r, const std::vector<atom*>& path, std::size_t f,
                                  bool head, bool tail, std::optional<int> cap) const {
    std::vector<TestEntry> list;
    Append(list, b_.main_atoms);
    const auto& mod = b_.mod[tail ? (head ? kFirstResidue : kLastResidue) : (head ? kFirstResidue : kInnerResidue)];
    if (!tail) Append(list, b_.conn_atoms);
    if (mod) {
      if (tail) {  // no link atoms: none of the modification's atoms hang on them
        std::vector<sb_atom_template> kept;
        for (const sb_atom_template& a : mod->atoms)
          if (!b_.HangsOnLink(a)) kept.push_back(a);
        // A lone residue has the atoms of both ends, as the builder makes it: the carboxylate of a lone amino acid.
        if (head && b_.mod[kLastResidue]) {
          const auto listed = [&](const sb_atom_template& a) {
            return std::ranges::any_of(kept, [&](const sb_atom_template& k) { return k.id == a.id; });
          };
          for (const sb_atom_template& a : b_.mod[kLastResidue]->atoms)
            if (!b_.HangsOnLink(a) && !listed(a)) kept.push_back(a);
        }
        Append(list, kept);
      } else {
        Append(list, mod->atoms);
      }
    }
    Append(list, r.atoms);
    if (cap)
      for (TestEntry& e : list)
        if (e.id == 0x11) e.el = element(*cap);
    for (std::size_t i = 0; i < b_.main_atoms.size(); ++i) list[i].matched = path[f + i];
    if (!tail)
      for (std::size_t i = 0; i < b_.conn_atoms.size() && f + b_.main_atoms.size() + i < path.size(); ++i)
        list[b_.main_atoms.size() + i].matched = path[f + b_.main_atoms.size() + i];
    return list;
  }

  void Chain(const std::vector<atom*>& path, int molecule) {
    // A path that ends inside a residue's main chain holds no whole number of residues.
    if (path.size() < b_.main_atoms.size() || (path.size() - b_.main_atoms.size()) % Stride() != 0) return;
    const int c = static_cast<int>(m_.ref_civ->size());
    const bool amino = b_.type == kAminoAcids;
    // The path's marks go also when a residue fix refuses the chain, so that a later search sees every bond.
    struct PathMarks {
      const std::vector<atom*>& path;
      void Set(bool on) const {
        for (std::size_t i = 0; i + 1 < path.size(); ++i) BondBetween(path[i], path[i + 1])->flags[kTemplateMark] = on;
      }
      ~PathMarks() { Set(false); }
    } marks{path};
    marks.Set(true);
    std::string seq1;
    std::vector<std::string> seq3;
    for (std::size_t f = 0, k = 0; f < path.size(); ++k) {
      bool head = k == 0;
      if (head && amino)
        for (const connection& n : path[f]->cr_list)
          if ((f + 1 >= path.size() || n.partner != path[f + 1]) && n.partner->el.GetAtomicNumber() > 1) {
            m_.PrintToLog("found an ACE-like-block!");
            head = false;
            break;
          }
      bool tail = false;
      std::optional<int> cap;
      std::size_t stride = Stride();
      if (f + b_.main_atoms.size() >= path.size()) {
        if (amino && f + 2 < path.size())
          for (const connection& n : path[f + 2]->cr_list)
            if (n.partner != path[f + 1] && n.link->bt.GetValue() == kSingle && n.partner->el.GetAtomicNumber() != 8)
              cap = n.partner->el.GetAtomicNumber();
        if (cap) {
          m_.PrintToLog("found an NME-like-block!");
        } else {
          tail = true;
          stride = b_.main_atoms.size();
        }
      }
      const sb_residue_template* best = nullptr;
      std::size_t best_size = 0;
      for (const sb_residue_template& r : b_.residues) {
        std::vector<TestEntry> list = TestList(r, path, f, head, tail, cap);
        if (CheckTemplate(list) && (!best || list.size() > best_size)) best = &r, best_size = list.size();
      }
      if (best) {
        seq1 += best->symbol1;
        seq3.push_back(best->symbol3);
        std::vector<TestEntry> list = TestList(*best, path, f, head, tail, cap);
        CheckTemplate(list);
        for (const TestEntry& e : list)
          if (e.matched) {
            e.matched->builder_id = best->id * 256 + e.id;
            e.matched->id[1] = c;
            e.matched->id[2] = static_cast<int>(k);
          }
        if (amino) Fix(best->symbol1, list);
      } else {
        seq1 += '?';
        seq3.push_back("???");
        for (std::size_t i = 0; i < b_.main_atoms.size(); ++i) {
          path[f + i]->builder_id = -1;
          path[f + i]->id[1] = c;
          path[f + i]->id[2] = static_cast<int>(k);
        }
      }
      f += stride;
    }
    chain_info info(b_.type, static_cast<int>(seq1.size()));
    info.molecule = molecule;
    info.chain = c;
    std::copy(seq1.begin(), seq1.end(), info.sequence1.begin());
    std::copy(seq3.begin(), seq3.end(), info.sequence3.begin());
    m_.ref_civ->push_back(std::move(info));
  }

  // Atoms whose template atom ids come in mirror-image pairs are told apart by a torsion or by the ring bonds.
  void Fix(char symbol, const std::vector<TestEntry>& list) {
    auto find = [&](int id, const char* text) {
      atom* found = nullptr;
      for (const TestEntry& e : list)
        if (e.matched && (e.matched->builder_id & 0xFF) == id) found = e.matched;
      if (!found) throw Error(text);
      return found;
    };
    auto swap_ids = [](atom* a, atom* b) { std::swap(a->builder_id, b->builder_id); };
    if (symbol == 'L') {
      atom* a = find(0x20, "callEXIT : LEU-fix : ref20 not found!");
      atom* b = find(0x21, "callEXIT : LEU-fix : ref21 not found!");
      atom* c = find(0x22, "callEXIT : LEU-fix : ref22 not found!");
      atom* d = find(0x23, "callEXIT : LEU-fix : ref23 not found!");
      if (Torsion(a->GetCRD(0), b->GetCRD(0), c->GetCRD(0), d->GetCRD(0)) < 0) {
        m_.PrintToLog("LEU-fix!!!");
        swap_ids(c, d);
      }
    } else if (symbol == 'V') {
      atom* a = find(0x01, "callEXIT : VAL-fix : ref01 not found!");
      atom* b = find(0x20, "callEXIT : VAL-fix : ref20 not found!");
      atom* c = find(0x21, "callEXIT : VAL-fix : ref21 not found!");
      atom* d = find(0x22, "callEXIT : VAL-fix : ref22 not found!");
      if (Torsion(a->GetCRD(0), b->GetCRD(0), c->GetCRD(0), d->GetCRD(0)) < 0) {
        m_.PrintToLog("VAL-fix!!!");
        swap_ids(c, d);
      }
    } else if (symbol == 'W') {
      atom* a23 = find(0x23, "callEXIT : TRP-fix : ref23 not found!");
      atom* a25 = find(0x25, "callEXIT : TRP-fix : ref25 not found!");
      atom* a26 = find(0x26, "callEXIT : TRP-fix : ref26 not found!");
      atom* a28 = find(0x28, "callEXIT : TRP-fix : ref28 not found!");
      atom* a29 = find(0x29, "callEXIT : TRP-fix : ref29 not found!");
      const bool to25 = BondBetween(a23, a25) != nullptr, to29 = BondBetween(a23, a29) != nullptr;
      if (to25 == to29) throw Error("callEXIT : TRP-fix error #1");
      if (to25) {
        m_.PrintToLog("TRP-fix!!!");
        swap_ids(a25, a29);
        swap_ids(a26, a28);
      }
    }
  }

  void InheritIds(atom& h) {
    if (h.el.GetAtomicNumber() != 1) return;
    if (h.cr_list.size() != 1) return m_.ShowWarning("WARNING : seqbuild : H atom with abnormal connectivity found.");
    const atom& n = *h.cr_list.front().partner;
    if ((h.id[1] < 0 || h.id[2] < 0) && n.id[1] >= 0 && n.id[2] >= 0) {
      h.id[1] = n.id[1];
      h.id[2] = n.id[2];
      h.builder_id = n.builder_id | 0xFF;
    }
  }

  const sequencebuilder& b_;
  model& m_;
  std::vector<atom*> path_;
  std::vector<std::vector<atom*>> chains_;
};

}  // namespace

void sequencebuilder::Identify(model& m) const {
  if (!m.IsGroupsClean()) throw Error("callEXIT : is_groups_clean was false at sequencebuilder::Identify().");
  if (!m.ref_civ) throw Error("callEXIT : mdl->ref_civ == NULL at sequencebuilder::Identify().");
  if (main_atoms.empty()) return;
  Identification work(*this, m);
  for (int molecule = 0; molecule < m.nmol; ++molecule) work.Molecule(molecule);
}

void IdentifyChains(model& m, bool amino_acids_only) {
  for (auto& a : m.atom_list) a->id[1] = a->id[2] = -1;
  AminoAcidBuilder().Identify(m);
  if (!amino_acids_only) NucleicAcidBuilder().Identify(m);
}

}  // namespace osprey::mm
