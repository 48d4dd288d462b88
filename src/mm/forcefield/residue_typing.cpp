#include "mm/forcefield/residue_typing.h"

#include <algorithm>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "mm/model/model.h"

namespace osprey::mm {
namespace {

// Atom-name ids: 0-3 water and ions, 42-124 amino acids, 162-214 nucleotides.
constexpr const char* kAminoNames[] = {
    "H",    "H1",   "H2",   "H3",   "HA",   "HA2",  "HA3",  "HB",   "HB1",  "HB2",  "HB3",  "HG",   "HG1",  "HG11",
    "HG12", "HG13", "HG2",  "HG21", "HG22", "HG23", "HG3",  "HD1",  "HD11", "HD12", "HD13", "HD2",  "HD21", "HD22",
    "HD23", "HD3",  "HE",   "HE1",  "HE2",  "HE21", "HE22", "HE3",  "HZ",   "HZ1",  "HZ2",  "HZ3",  "HH",   "HH11",
    "HH12", "HH2",  "HH21", "HH22", "C",    "CA",   "CB",   "CG",   "CG1",  "CG2",  "CD",   "CD1",  "CD2",  "CE",
    "CE1",  "CE2",  "CE3",  "CZ",   "CZ2",  "CZ3",  "CH2",  "N",    "ND1",  "ND2",  "NE",   "NE1",  "NE2",  "NZ",
    "NH1",  "NH2",  "O",    "OG",   "OG1",  "OD1",  "OD2",  "OE1",  "OE2",  "OH",   "OXT",  "SG",   "SD"};
constexpr const char* kNucleotideNames[] = {
    "H1",  "H1'", "H2",  "H21", "H22", "H2'1", "H2'2", "H3",  "H3T", "H3'", "H41", "H42", "H4'", "H5",
    "H5T", "H5'1", "H5'2", "H6", "H61", "H62", "H71",  "H72", "H73", "H8",  "HO'2", "C1'", "C2",  "C2'",
    "C3'", "C4",  "C4'", "C5",  "C5'", "C6",  "C7",   "C8",  "N1",  "N2",  "N3",  "N4",  "N6",  "N7",
    "N9",  "O1P", "O2",  "O2P", "O2'", "O3'", "O4",   "O4'", "O5'", "O6",  "P"};
constexpr const char* kAminoKinds[] = {"ALA", "ARG", "ASN", "ASP", "ASH", "CYS", "CYM", "CYX", "GLN",
                                       "GLU", "GLH", "GLY", "HID", "HIE", "HIP", "ILE", "LEU", "LYS",
                                       "LYN", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL"};
constexpr const char* kNucleotideKinds[] = {"DA", "DC", "DG", "DT", "RA", "RC", "RG", "RU"};

int Id(const std::string& name, bool nucleotide) {
  if (nucleotide) {
    for (int i = 0; i < static_cast<int>(std::size(kNucleotideNames)); ++i)
      if (name == kNucleotideNames[i]) return 162 + i;
  } else {
    for (int i = 0; i < static_cast<int>(std::size(kAminoNames)); ++i)
      if (name == kAminoNames[i]) return 42 + i;
  }
  throw Error("BUG: unknown residue atom name " + name);
}

// The atoms of one residue, with the lookups by builder id (its low byte) and the hydrogens bonded to them.
struct Residue {
  std::vector<atom*> atoms;
  bool nucleotide;
  atom* At(int b) const {
    for (atom* a : atoms)
      if ((a->builder_id & 0xFF) == b) return a;
    return nullptr;
  }
  std::vector<atom*> HydrogensOn(int b) const {
    std::vector<atom*> out;
    for (atom* a : atoms) {
      if (a->el.GetAtomicNumber() != 1) continue;
      for (const connection& c : a->cr_list)
        if ((c.partner->builder_id & 0xFF) == b) {
          out.push_back(a);
          break;
        }
    }
    return out;
  }
  void Name(atom* a, const char* name) const { a->secondary_type = Id(name, nucleotide); }
  void Name(const std::vector<atom*>& hs, std::initializer_list<const char*> names) const {
    std::size_t i = 0;
    for (const char* name : names) Name(hs[i++], name);
  }
  void Code(int category, int kind) const {
    for (atom* a : atoms)
      if (a->secondary_type != -1) a->secondary_type |= category << 16 | kind << 8;
  }
};

// A side chain or base: its heavy atoms and the hydrogens that each carries.
struct Heavy { int id; const char* name; };
struct Hydrogens { int on; std::vector<const char*> names; };
struct Group { int kind; std::vector<Heavy> heavy; std::vector<Hydrogens> hydrogens; };

// Checks every atom and count of the group, then names them; false when one does not hold.
bool NameGroup(const Residue& r, const Group& g) {
  for (const Heavy& h : g.heavy)
    if (!r.At(h.id)) return false;
  for (const Hydrogens& h : g.hydrogens)
    if (r.HydrogensOn(h.on).size() != h.names.size()) return false;
  for (const Heavy& h : g.heavy) r.Name(r.At(h.id), h.name);
  for (const Hydrogens& h : g.hydrogens) {
    const std::vector<atom*> hs = r.HydrogensOn(h.on);
    for (std::size_t i = 0; i < hs.size(); ++i) r.Name(hs[i], h.names[i]);
  }
  return true;
}

enum Amino { ALA, ARG, ASN, ASP, ASH, CYS, CYM, CYX, GLN, GLU, GLH, GLY, HID, HIE, HIP, ILE, LEU, LYS, LYN, MET,
             PHE, PRO, SER, THR, TRP, TYR, VAL };

// The side chains without a choice of kind.
const Group* PlainSideChain(char letter) {
  static const std::vector<std::pair<char, Group>> table = {
      {'A', {ALA, {{32, "CB"}}, {{32, {"HB1", "HB2", "HB3"}}}}},
      {'R', {ARG, {{32, "CB"}, {33, "CG"}, {34, "CD"}, {35, "NE"}, {36, "CZ"}, {37, "NH1"}, {38, "NH2"}},
             {{32, {"HB2", "HB3"}}, {33, {"HG2", "HG3"}}, {34, {"HD2", "HD3"}}, {35, {"HE"}}, {37, {"HH11", "HH12"}},
              {38, {"HH21", "HH22"}}}}},
      {'N', {ASN, {{32, "CB"}, {33, "CG"}, {34, "OD1"}, {35, "ND2"}}, {{32, {"HB2", "HB3"}}, {35, {"HD21", "HD22"}}}}},
      {'Q', {GLN, {{32, "CB"}, {33, "CG"}, {34, "CD"}, {35, "OE1"}, {36, "NE2"}},
             {{32, {"HB2", "HB3"}}, {33, {"HG2", "HG3"}}, {36, {"HE21", "HE22"}}}}},
      {'I', {ILE, {{32, "CB"}, {33, "CG1"}, {34, "CD1"}, {35, "CG2"}},
             {{32, {"HB"}}, {33, {"HG12", "HG13"}}, {34, {"HD11", "HD12", "HD13"}}, {35, {"HG21", "HG22", "HG23"}}}}},
      {'L', {LEU, {{32, "CB"}, {33, "CG"}, {34, "CD1"}, {35, "CD2"}},
             {{32, {"HB2", "HB3"}}, {33, {"HG"}}, {34, {"HD11", "HD12", "HD13"}}, {35, {"HD21", "HD22", "HD23"}}}}},
      {'M', {MET, {{32, "CB"}, {33, "CG"}, {34, "SD"}, {35, "CE"}},
             {{32, {"HB2", "HB3"}}, {33, {"HG2", "HG3"}}, {35, {"HE1", "HE2", "HE3"}}}}},
      {'F', {PHE, {{32, "CB"}, {33, "CG"}, {34, "CD1"}, {35, "CE1"}, {36, "CZ"}, {37, "CE2"}, {38, "CD2"}},
             {{32, {"HB2", "HB3"}}, {34, {"HD1"}}, {35, {"HE1"}}, {36, {"HZ"}}, {37, {"HE2"}}, {38, {"HD2"}}}}},
      {'P', {PRO, {{32, "CB"}, {33, "CG"}, {34, "CD"}}, {{32, {"HB2", "HB3"}}, {33, {"HG2", "HG3"}}, {34, {"HD2", "HD3"}}}}},
      {'S', {SER, {{32, "CB"}, {33, "OG"}}, {{32, {"HB2", "HB3"}}, {33, {"HG"}}}}},
      {'T', {THR, {{32, "CB"}, {33, "OG1"}, {34, "CG2"}}, {{32, {"HB"}}, {33, {"HG1"}}, {34, {"HG21", "HG22", "HG23"}}}}},
      {'Y', {TYR, {{32, "CB"}, {33, "CG"}, {34, "CD1"}, {35, "CE1"}, {36, "CZ"}, {37, "CE2"}, {38, "CD2"}, {39, "OH"}},
             {{32, {"HB2", "HB3"}}, {34, {"HD1"}}, {35, {"HE1"}}, {37, {"HE2"}}, {38, {"HD2"}}, {39, {"HH"}}}}},
      {'V', {VAL, {{32, "CB"}, {33, "CG1"}, {34, "CG2"}}, {{32, {"HB"}}, {33, {"HG11", "HG12", "HG13"}}, {34, {"HG21", "HG22", "HG23"}}}}},
  };
  for (const auto& [l, g] : table)
    if (l == letter) return &g;
  return nullptr;
}

// A carboxyl side chain: without a hydrogen the first kind, with one on either oxygen the protonated kind, that
// oxygen named second.
bool Carboxyl(const Residue& r, std::vector<Heavy> chain, std::vector<Hydrogens> hs, int o1, int o2,
              const char* n1, const char* n2, const char* hname, int plain, int protonated, int& kind) {
  if (!r.At(o1) || !r.At(o2)) return false;
  const auto h1 = r.HydrogensOn(o1), h2 = r.HydrogensOn(o2);
  if (h1.size() + h2.size() > 1) return false;
  Group g{plain, std::move(chain), std::move(hs)};
  if (h1.empty() && h2.empty()) {
    g.heavy.push_back({o1, n1}), g.heavy.push_back({o2, n2});
  } else {
    const int with = h1.empty() ? o2 : o1, without = h1.empty() ? o1 : o2;
    g.kind = protonated;
    g.heavy.push_back({without, n1}), g.heavy.push_back({with, n2}), g.hydrogens.push_back({with, {hname}});
  }
  kind = g.kind;
  return NameGroup(r, g);
}

bool SideChain(model& m, const Residue& r, char letter, int& kind) {
  if (const Group* g = PlainSideChain(letter)) {
    kind = g->kind;
    return NameGroup(r, *g);
  }
  switch (letter) {
    case 'G': {
      kind = GLY;
      const auto ha = r.HydrogensOn(1);
      if (ha.size() != 2) return false;
      r.Name(ha, {"HA2", "HA3"});
      return true;
    }
    case 'D':
      return Carboxyl(r, {{32, "CB"}, {33, "CG"}}, {{32, {"HB2", "HB3"}}}, 34, 35, "OD1", "OD2", "HD2", ASP, ASH, kind);
    case 'E':
      return Carboxyl(r, {{32, "CB"}, {33, "CG"}, {34, "CD"}}, {{32, {"HB2", "HB3"}}, {33, {"HG2", "HG3"}}}, 35, 36,
                      "OE1", "OE2", "HE2", GLU, GLH, kind);
    case 'C': {
      atom* sg = r.At(33);
      if (!sg) return false;
      const auto hg = r.HydrogensOn(33);
      if (hg.size() > 1) return false;
      kind = !hg.empty() ? CYS : sg->cr_list.size() < 2 ? CYM : CYX;
      Group g{kind, {{32, "CB"}, {33, "SG"}}, {{32, {"HB2", "HB3"}}}};
      if (!hg.empty()) g.hydrogens.push_back({33, {"HG"}});
      return NameGroup(r, g);
    }
    case 'H': {
      const auto hd = r.HydrogensOn(34), he = r.HydrogensOn(36);
      const std::size_t n = hd.size() + he.size();
      if (n < 1 || n > 2) return false;
      kind = n == 2 ? HIP : !hd.empty() ? HID : HIE;
      Group g{kind, {{32, "CB"}, {33, "CG"}, {34, "ND1"}, {35, "CE1"}, {36, "NE2"}, {37, "CD2"}},
              {{32, {"HB2", "HB3"}}, {35, {"HE1"}}, {37, {"HD2"}}}};
      if (!NameGroup(r, g)) return false;
      if (hd.size() == 1) r.Name(hd[0], "HD1");
      if (he.size() == 1) r.Name(he[0], "HE2");
      return true;
    }
    case 'K': {
      const auto hz = r.HydrogensOn(36);
      if (hz.size() != 2 && hz.size() != 3) return false;
      kind = hz.size() == 3 ? LYS : LYN;
      Group g{kind, {{32, "CB"}, {33, "CG"}, {34, "CD"}, {35, "CE"}, {36, "NZ"}},
              {{32, {"HB2", "HB3"}}, {33, {"HG2", "HG3"}}, {34, {"HD2", "HD3"}}, {35, {"HE2", "HE3"}}}};
      g.hydrogens.push_back({36, hz.size() == 3 ? std::vector<const char*>{"HZ2", "HZ3", "HZ1"}
                                                : std::vector<const char*>{"HZ2", "HZ3"}});
      return NameGroup(r, g);
    }
    case 'W': {
      kind = TRP;
      int ce3 = 37, cz3 = 38, cz2 = 40, ce2 = 41;
      if (!r.HydrogensOn(41).empty() && r.HydrogensOn(37).empty()) {
        m.PrintToLog("WARNING : swapping atomtypes for atoms 25<->29 in a TRP residue!!!");
        std::swap(ce3, ce2);
        std::swap(cz3, cz2);
      }
      Group g{TRP,
              {{32, "CB"}, {33, "CG"}, {34, "CD1"}, {35, "NE1"}, {36, "CD2"}, {ce3, "CE3"}, {cz3, "CZ3"}, {39, "CH2"},
               {cz2, "CZ2"}, {ce2, "CE2"}},
              {{32, {"HB2", "HB3"}}, {34, {"HD1"}}, {35, {"HE1"}}, {ce3, {"HE3"}}, {cz3, {"HZ3"}}, {39, {"HH2"}},
               {cz2, {"HZ2"}}}};
      return NameGroup(r, g);
    }
    default: kind = 0; return true;
  }
}

void TypeAminoAcid(model& m, Residue& r, int number, int count, char letter) {
  atom *n = r.At(0), *ca = r.At(1), *c = r.At(2), *o = r.At(16);
  if (!n || !ca || !c || !o) {
    m.PrintToLog("eUT: some backbone atoms missing ; skipping the residue!");
    return;
  }
  r.Name(n, "N"), r.Name(ca, "CA"), r.Name(c, "C"), r.Name(o, "O");
  const auto hn = r.HydrogensOn(0), ha = r.HydrogensOn(1);
  if (!(ha.size() == 1 || (letter == 'G' && ha.size() == 2)))
    throw Error("callEXIT : eUT: incorrect alpha-C hydrogen count!");
  r.Name(ha[0], "HA");
  int category = number == 0 ? 0x21 : 0x20;
  if (number > 0) {
    if (hn.size() != (letter == 'P' ? 0u : 1u)) throw Error("callEXIT : eUT: incorrect N hydrogen count!");
    if (letter != 'P') r.Name(hn[0], "H");
  } else if (letter == 'P') {
    if (hn.size() != 2) throw Error("callEXIT : eUT: unknown N-terminus!!!");
    r.Name(hn, {"H2", "H3"});
  } else {
    if (hn.size() != 3) throw Error("callEXIT : eUT: unknown N-terminus!!!");
    r.Name(hn, {"H1", "H2", "H3"});
  }
  if (number == count - 1) {
    atom* oxt = r.At(17);
    if (!oxt) throw Error("callEXIT : eUT: unknown C-terminus!!!");
    r.Name(oxt, "OXT");
    category = 0x22;
  }
  int kind = 0;
  if (!SideChain(m, r, letter, kind)) throw Error(Sprintf("callEXIT : eUT: found malformed residue %c.", letter));
  r.Code(category, kind);
}

// The bases of the nucleotides: kind, the text of messages, atoms and hydrogens.
struct Base { char letter; int kind; const char* text; Group group; };
const Base* FindBase(char letter) {
  static const Group adenine{0, {{32, "N9"}, {33, "C4"}, {34, "N3"}, {35, "C2"}, {36, "N1"}, {37, "C6"}, {38, "C5"},
                                 {39, "C8"}, {40, "N7"}, {64, "N6"}},
                             {{35, {"H2"}}, {39, {"H8"}}, {64, {"H61", "H62"}}}};
  static const Group guanine{0, {{32, "N9"}, {33, "C4"}, {34, "N3"}, {35, "C2"}, {36, "N1"}, {37, "C6"}, {38, "C5"},
                                 {39, "C8"}, {40, "N7"}, {64, "N2"}, {65, "O6"}},
                             {{36, {"H1"}}, {39, {"H8"}}, {64, {"H21", "H22"}}}};
  static const Group thymine{0, {{32, "N1"}, {33, "C2"}, {34, "N3"}, {35, "C4"}, {36, "C5"}, {37, "C6"}, {64, "O2"},
                                 {65, "O4"}, {66, "C7"}},
                             {{34, {"H3"}}, {37, {"H6"}}, {66, {"H71", "H72", "H73"}}}};
  static const Group cytosine{0, {{32, "N1"}, {33, "C2"}, {34, "N3"}, {35, "C4"}, {36, "C5"}, {37, "C6"}, {64, "O2"},
                                  {65, "N4"}},
                              {{36, {"H5"}}, {37, {"H6"}}, {65, {"H41", "H42"}}}};
  static const Group uracil{0, {{32, "N1"}, {33, "C2"}, {34, "N3"}, {35, "C4"}, {36, "C5"}, {37, "C6"}, {64, "O2"},
                                {65, "O4"}},
                            {{34, {"H3"}}, {36, {"H5"}}, {37, {"H6"}}}};
  static const std::vector<Base> bases = {
      {'A', 0, "dA", adenine}, {'C', 1, "dC", cytosine}, {'G', 2, "dG", guanine}, {'T', 3, "dT", thymine},
      {'a', 4, "A", adenine},  {'c', 5, "C", cytosine},  {'g', 6, "G", guanine},  {'u', 7, "U", uracil},
  };
  for (const Base& b : bases)
    if (b.letter == letter) return &b;
  return nullptr;
}

void TypeNucleotide(model& m, Residue& r, int number, int count, char letter) {
  static const char* kSugar[] = {"O5'", "C5'", "C4'", "O4'", "C1'", "C2'", "C3'", "O3'"};
  for (int b = 0; b < 8; ++b)
    if (!r.At(b)) {
      m.PrintToLog("eUT: some backbone atoms missing ; skipping the residue!");
      return;
    }
  for (int b = 0; b < 8; ++b) r.Name(r.At(b), kSugar[b]);
  auto require = [&](int b, const char* name, std::initializer_list<const char*> names) {
    const auto hs = r.HydrogensOn(b);
    if (hs.size() != names.size())
      throw Error(Sprintf("callEXIT : eUT: incorrect %s hydrogen count!\nthe atom %s index is %d", name, name,
                          r.At(b)->index));
    r.Name(hs, names);
  };
  const bool ribose = letter > 'Z';
  require(1, "C5'", {"H5'1", "H5'2"});
  require(2, "C4'", {"H4'"});
  require(4, "C1'", {"H1'"});
  if (ribose) {
    require(5, "C2'", {"H2'1"});
    atom* o2 = r.At(48);
    if (!o2) throw Error("callEXIT : eUT: the 2' -OH group is missing!");
    r.Name(o2, "O2'");
    require(48, "O2'", {"HO'2"});
  } else {
    require(5, "C2'", {"H2'1", "H2'2"});
  }
  require(6, "C3'", {"H3'"});
  int category = 0x30;
  if (number == 0) {
    require(0, "O5'", {"H5T"});
    category = 0x31;
  }
  if (number == count - 1) {
    require(7, "O3'", {"H3T"});
    category = 0x32;
  } else {
    atom *p = r.At(8), *o1 = r.At(16), *o2 = r.At(17);
    if (!p || !o1 || !o2) throw Error("callEXIT : eUT: unknown P-linker!!!");
    r.Name(p, "P"), r.Name(o1, "O1P"), r.Name(o2, "O2P");
  }
  int kind = 0;
  if (const Base* base = FindBase(letter)) {
    if (!NameGroup(r, base->group)) throw Error(Sprintf("callEXIT : eUT: found malformed residue %s.", base->text));
    kind = base->kind;
  }
  r.Code(category, kind);
}

}  // namespace

int DoResidueTyping(model& m) {
  for (auto& a : m.atom_list) a->secondary_type = -1;
  if (!m.IsGroupsClean()) m.UpdateGroups();
  if (!m.IsGroupsSorted()) m.SortGroupsPlain();
  for (int mol = 0; mol < m.nmol; ++mol) {
    const atom_range range = m.GetRangeInModel(0, mol);
    if (range.last - range.first != 3) continue;
    int h = 0, o = 0;
    for (std::size_t i = range.first; i < range.last; ++i) {
      const int z = m.atom_list[i]->el.GetAtomicNumber();
      h += z == 1, o += z == 8;
    }
    if (h != 2 || o != 1) continue;
    for (std::size_t i = range.first; i < range.last; ++i)
      m.atom_list[i]->secondary_type = m.atom_list[i]->el.GetAtomicNumber() == 8 ? 0x100001 : 0x100000;
  }
  if (!m.ref_civ) m.SortGroups(false);
  if (!m.ref_civ || m.ref_civ->empty()) return 0;
  for (std::size_t c = 0; c < m.ref_civ->size(); ++c) {
    const chain_info& chain = (*m.ref_civ)[c];
    if ((chain.type != 1 && chain.type != 2) || chain.length <= 0) continue;
    const atom_range atoms = m.GetRangeInModel(1, static_cast<int>(c));
    for (int n = 0; n < chain.length; ++n) {
      const atom_range range = m.GetRange(2, atoms, n);
      Residue r{{}, chain.type == 2};
      for (std::size_t i = range.first; i < range.last; ++i) r.atoms.push_back(m.atom_list[i].get());
      const char letter = n < static_cast<int>(chain.sequence1.size()) ? chain.sequence1[n] : '?';
      if (chain.type == 1) TypeAminoAcid(m, r, n, chain.length, letter);
      else TypeNucleotide(m, r, n, chain.length, letter);
    }
  }
  return 0;
}

std::string ResidueAtomName(int id) {
  static const char* kWater[] = {"H(H2O)", "O(H2O)", "Na+", "Cl-"};
  if (id >= 0 && id < 4) return kWater[id];
  if (id >= 42 && id < 42 + static_cast<int>(std::size(kAminoNames))) return kAminoNames[id - 42];
  if (id >= 162 && id < 162 + static_cast<int>(std::size(kNucleotideNames))) return kNucleotideNames[id - 162];
  return "";
}

std::string ResidueName(int code) {
  if (code < 0) return "";
  const int category = code >> 16, kind = (code >> 8) & 0xFF;
  if (category >= 0x20 && category <= 0x22 && kind < static_cast<int>(std::size(kAminoKinds))) return kAminoKinds[kind];
  if (category >= 0x30 && category <= 0x32 && kind < static_cast<int>(std::size(kNucleotideKinds)))
    return std::string(kNucleotideKinds[kind]) + (category == 0x31 ? "5" : category == 0x32 ? "3" : "");
  return category == 0x10 ? "WAT" : "";
}

}  // namespace osprey::mm
