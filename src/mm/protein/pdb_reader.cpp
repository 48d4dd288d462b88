#include "mm/protein/pdb_reader.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "base/error.h"
#include "base/text.h"

namespace osprey::mm {
namespace {

struct ResidueTable {
  const char* name;
  char code;
  // Side-chain bonds in the order they are made; '=' joins a double bond.
  std::vector<const char*> bonds;
};

const std::vector<ResidueTable>& Residues() {
  static const std::vector<ResidueTable> table = {
      {"ALA", 'A', {"CA-CB"}},
      {"ARG", 'R', {"CA-CB", "CB-CG", "CG-CD", "CD-NE", "NE-CZ", "CZ=NH1", "CZ-NH2"}},
      {"ASN", 'N', {"CA-CB", "CB-CG", "CG=OD1", "CG-ND2"}},
      {"ASP", 'D', {"CA-CB", "CB-CG", "CG=OD1", "CG-OD2"}},
      {"CYS", 'C', {"CA-CB", "CB-SG"}},
      {"GLN", 'Q', {"CA-CB", "CB-CG", "CG-CD", "CD=OE1", "CD-NE2"}},
      {"GLU", 'E', {"CA-CB", "CB-CG", "CG-CD", "CD=OE1", "CD-OE2"}},
      {"GLY", 'G', {}},
      {"HIS", 'H', {"CA-CB", "CB-CG", "CG-ND1", "CG=CD2", "ND1=CE1", "CD2-NE2", "CE1-NE2"}},
      {"ILE", 'I', {"CA-CB", "CB-CG1", "CB-CG2", "CG1-CD1"}},
      {"LEU", 'L', {"CA-CB", "CB-CG", "CG-CD1", "CG-CD2"}},
      {"LYS", 'K', {"CA-CB", "CB-CG", "CG-CD", "CD-CE", "CE-NZ"}},
      {"MET", 'M', {"CA-CB", "CB-CG", "CG-SD", "SD-CE"}},
      {"PHE", 'F', {"CA-CB", "CB-CG", "CG=CD1", "CG-CD2", "CD1-CE1", "CD2=CE2", "CE1=CZ", "CE2-CZ"}},
      {"PRO", 'P', {"CA-CB", "CB-CG", "CG-CD", "CD-N"}},
      {"SER", 'S', {"CA-CB", "CB-OG"}},
      {"THR", 'T', {"CA-CB", "CB-OG1", "CB-CG2"}},
      {"TRP", 'W', {"CA-CB", "CB-CG", "CG=CD1", "CG-CD2", "CD1-NE1", "CD2=CE2", "CD2-CE3", "NE1-CE2", "CE2-CZ2",
                    "CE3=CZ3", "CZ2=CH2", "CZ3-CH2"}},
      {"TYR", 'Y', {"CA-CB", "CB-CG", "CG=CD1", "CG-CD2", "CD1-CE1", "CD2=CE2", "CE1=CZ", "CE2-CZ", "CZ-OH"}},
      {"VAL", 'V', {"CA-CB", "CB-CG1", "CB-CG2"}},
  };
  return table;
}

const ResidueTable* FindResidue(const std::string& name) {
  for (const ResidueTable& r : Residues())
    if (name == r.name) return &r;
  return nullptr;
}

int SideChainCharge(const std::string& residue, const std::string& name) {
  if ((residue == "ARG" && name == "NH1") || (residue == "LYS" && name == "NZ")) return 1;
  if ((residue == "ASP" && name == "OD2") || (residue == "GLU" && name == "OE2")) return -1;
  return 0;
}

// Columns from 1, as the format counts them; a line too short gives blanks.
std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
  if (line.size() < first) return std::string(last - first + 1, ' ');
  std::string text = line.substr(first - 1, last - first + 1);
  text.resize(last - first + 1, ' ');
  return text;
}

char ChainAt(const std::string& line, std::size_t column) {
  const char c = Columns(line, column, column)[0];
  return c == ' ' ? '_' : c;
}

std::string RecordName(const std::string& line) {
  std::string name = line.substr(0, std::min<std::size_t>(6, line.size()));
  return name.substr(0, name.find(' '));
}

[[noreturn]] void Broken(const std::string& file, int line_number, const char* what) {
  throw Error(Sprintf("%s, line %d: the %s cannot be read.", file, line_number, what));
}

int ReadInt(const std::string& text, const std::string& file, int line_number, const char* what) {
  const std::string t{Trim(text)};
  int value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || error != std::errc{} || end != t.data() + t.size()) Broken(file, line_number, what);
  return value;
}

float ReadCoordinate(const std::string& text, const std::string& file, int line_number) {
  const std::string t{Trim(text)};
  float value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || error != std::errc{} || end != t.data() + t.size() || !std::isfinite(value))
    Broken(file, line_number, "coordinates");
  return value / 10.0f;
}

std::ifstream Open(const std::string& file_name) {
  std::ifstream in(file_name);
  if (!in) throw Error("Cannot open the PDB file " + file_name + ".");
  return in;
}

struct AtomRecord {
  char chain;
  int residue_number;
  char insertion;
  std::string residue_name;
  std::string name;  // blanks removed
  Position place;    // nm
  atom* built = nullptr;
  bool SameResidue(const AtomRecord& o) const {
    return chain == o.chain && residue_number == o.residue_number && insertion == o.insertion;
  }
};

struct SsbondEnd {
  char chain;
  int residue_number;
  char insertion;
};

// The element of an atom name: its first letter after any digits ("1HB" is a hydrogen).
element ElementOfName(const std::string& name) {
  const std::size_t first = name.find_first_not_of("0123456789");
  return first == std::string::npos ? element() : element(name.substr(first, 1));
}

struct Reading {
  std::vector<AtomRecord> atoms;
  std::vector<SsbondEnd> ssbonds;
};

Reading ReadRecords(const std::string& file_name, const std::vector<pdb_chain_data>& chains, int chain) {
  std::ifstream in = Open(file_name);
  if (chain < -1 || chain >= static_cast<int>(chains.size())) throw Error("ReadPDBAtoms: no such chain.");
  Reading r;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string name = RecordName(line);
    if (name == "ATOM") {
      AtomRecord a{ChainAt(line, 22), ReadInt(Columns(line, 23, 26), file_name, number, "residue number"),
                   Columns(line, 27, 27)[0], std::string(Trim(Columns(line, 18, 20))), {}, {}, nullptr};
      const std::string atom_name = Columns(line, 13, 16);
      std::ranges::remove_copy(atom_name, std::back_inserter(a.name), ' ');
      a.place = {ReadCoordinate(Columns(line, 31, 38), file_name, number),
                 ReadCoordinate(Columns(line, 39, 46), file_name, number),
                 ReadCoordinate(Columns(line, 47, 54), file_name, number)};
      if (chain != -1 && a.chain != chains[chain].chain_id) continue;
      // Alternate locations: the first of an atom in its residue is taken.
      if (Columns(line, 17, 17)[0] != ' ' &&
          std::ranges::any_of(r.atoms, [&](const AtomRecord& o) { return o.SameResidue(a) && o.name == a.name; }))
        continue;
      r.atoms.push_back(std::move(a));
    } else if (name == "SSBOND") {
      r.ssbonds.push_back({ChainAt(line, 16), ReadInt(Columns(line, 18, 21), file_name, number, "SSBOND residue"),
                           Columns(line, 22, 22)[0]});
      r.ssbonds.push_back({ChainAt(line, 30), ReadInt(Columns(line, 32, 35), file_name, number, "SSBOND residue"),
                           Columns(line, 36, 36)[0]});
    } else if (name == "ENDMDL") {
      ShowMessage("ENDMDL record found, skipping the rest of this file...");
      break;
    }
  }
  if (r.atoms.empty()) throw Error("no atoms found !!!");
  return r;
}

atom* FindNamed(const std::vector<AtomRecord>& atoms, std::size_t first, std::size_t last, const char* name) {
  for (std::size_t i = first; i < last; ++i)
    if (atoms[i].name == name) return atoms[i].built;
  return nullptr;
}

void Join(model& m, atom* a, atom* b, int type) {
  if (a && b) m.AddBond(bond(a, b, bondtype(type)));
}

class Builder {
 public:
  Builder(model& m, Reading& r) : m_(m), r_(r) {}

  void Chain(pdb_chain_data& chain, std::size_t first, std::size_t last) {
    const int length = chain.sequence ? static_cast<int>(chain.sequence->size()) : -1;
    int k = 0;
    std::vector<std::pair<std::size_t, std::size_t>> residues;
    for (std::size_t start = first; start < last;) {
      std::size_t end = start;
      while (end < last && r_.atoms[end].SameResidue(r_.atoms[start])) ++end;
      if (const ResidueTable* table = Kept(start, end)) {
        const int number = r_.atoms[start].residue_number;
        for (; k + 1 < number; ++k) chain.missing_residues.push_back(k);
        Residue(chain, *table, start, end);
        residues.emplace_back(start, end);
        k = number;
      }
      start = end;
    }
    for (; k < length; ++k) chain.missing_residues.push_back(k);
    for (std::size_t i = 0; i + 1 < residues.size(); ++i)
      Join(m_, FindNamed(r_.atoms, residues[i].first, residues[i].second, "C"),
           FindNamed(r_.atoms, residues[i + 1].first, residues[i + 1].second, "N"), kSingle);
    if (!residues.empty()) Terminus(residues.back().first, residues.back().second);
  }

  void Disulfides() {
    auto find = [&](const SsbondEnd& e) -> atom* {
      for (const AtomRecord& a : r_.atoms)
        if (a.chain == e.chain && a.residue_number == e.residue_number && a.insertion == e.insertion && a.name == "SG")
          return a.built;
      return nullptr;
    };
    for (std::size_t i = 0; i + 1 < r_.ssbonds.size(); i += 2) Join(m_, find(r_.ssbonds[i]), find(r_.ssbonds[i + 1]), kSingle);
  }

  void Hydrogens(RandomGenerator& random) {
    for (atom* a : needs_hydrogens_) AddHydrogensToAtom(m_, *a, random);
  }

 private:
  const ResidueTable* Kept(std::size_t start, std::size_t end) const {
    const ResidueTable* table = FindResidue(r_.atoms[start].residue_name);
    if (!table) return nullptr;
    for (const char* name : {"N", "CA", "C", "O"})
      if (std::none_of(r_.atoms.begin() + start, r_.atoms.begin() + end, [&](const AtomRecord& a) { return a.name == name; }))
        return nullptr;
    return table;
  }

  atom& Add(element el, const Position& place, int charge) {
    atom fresh(el, place, static_cast<unsigned>(m_.GetCRDSetCount()));
    fresh.formal_charge = charge;
    atom& added = m_.AddAtom(fresh);
    needs_hydrogens_.push_back(&added);
    return added;
  }

  void Residue(pdb_chain_data& chain, const ResidueTable& table, std::size_t start, std::size_t end) {
    bool alpha = false;
    for (std::size_t i = start; i < end; ++i) {
      AtomRecord& a = r_.atoms[i];
      const element el = ElementOfName(a.name);
      if (el.GetAtomicNumber() == 1) continue;
      int charge = SideChainCharge(a.residue_name, a.name);
      if (a.name == "N" && chain.alpha_carbons.empty()) charge = 1;
      a.built = &Add(el, a.place, charge);
      if (a.name == "CA" && !alpha) {
        chain.alpha_carbons.push_back(a.built);
        alpha = true;
      }
    }
    auto bond_by_names = [&](const std::string& one, const std::string& two, int type) {
      Join(m_, FindNamed(r_.atoms, start, end, one.c_str()), FindNamed(r_.atoms, start, end, two.c_str()), type);
    };
    bond_by_names("N", "CA", kSingle);
    bond_by_names("CA", "C", kSingle);
    bond_by_names("C", "O", kDouble);
    for (const std::string text : table.bonds) {
      const std::size_t split = text.find_first_of("-=");
      bond_by_names(text.substr(0, split), text.substr(split + 1), text[split] == '=' ? kDouble : kSingle);
    }
  }

  void Terminus(std::size_t start, std::size_t end) {
    atom* c = FindNamed(r_.atoms, start, end, "C");
    atom* ca = FindNamed(r_.atoms, start, end, "CA");
    atom* o = FindNamed(r_.atoms, start, end, "O");
    if (atom* oxt = FindNamed(r_.atoms, start, end, "OXT")) {
      Join(m_, c, oxt, kSingle);
      oxt->formal_charge = -1;
      return;
    }
    ShowMessage("missing terminal oxygen...");
    // The carbonyl oxygen mirrored through the C-CA line, in its plane.
    const float *rc = c->GetCRD(0), *rca = ca->GetCRD(0), *ro = o->GetCRD(0);
    float v[3], w[3];
    for (int k = 0; k < 3; ++k) v[k] = rca[k] - rc[k], w[k] = ro[k] - rc[k];
    const float along = (v[0] * w[0] + v[1] * w[1] + v[2] * w[2]) / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    Position place;
    for (int k = 0; k < 3; ++k) place[k] = rc[k] + 2 * v[k] * along - w[k];
    atom& added = Add(element(8), place, -1);
    Join(m_, c, &added, kSingle);
  }

  model& m_;
  Reading& r_;
  std::vector<atom*> needs_hydrogens_;
};

}  // namespace

char OneLetterCode(const std::string& residue_name) {
  const ResidueTable* r = FindResidue(residue_name);
  return r ? r->code : '?';
}

std::vector<pdb_chain_data> readpdb_ReadMData(const std::string& file_name) {
  std::ifstream in = Open(file_name);
  std::vector<pdb_chain_data> chains;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (RecordName(line) != "SEQRES") continue;
    const int serial = ReadInt(Columns(line, 8, 10), file_name, number, "SEQRES serial number");
    const char id = ChainAt(line, 12);
    const int count = ReadInt(Columns(line, 14, 17), file_name, number, "SEQRES residue count");
    if (count < 0 || count > 100000) Broken(file_name, number, "SEQRES residue count");
    pdb_chain_data* chain = nullptr;
    if (serial == 1) {
      chain = &chains.emplace_back();
      chain->chain_id = id;
      chain->sequence = std::string(static_cast<std::size_t>(count), '?');
    } else {
      for (pdb_chain_data& c : chains)
        if (c.chain_id == id) {
          chain = &c;
          break;
        }
      if (!chain) throw Error("BUG : readpdb_ReadMData : unknown chain found!!!");
    }
    std::string& sequence = *chain->sequence;
    std::size_t position = 13 * static_cast<std::size_t>(std::max(serial - 1, 0));
    const std::vector<std::string_view> names = SplitWords(line.size() > 19 ? std::string_view(line).substr(19) : "");
    for (std::size_t i = 0; i < names.size() && i < 13 && position < sequence.size(); ++i)
      sequence[position++] = OneLetterCode(std::string(names[i]));
  }
  if (chains.empty()) ShowMessage("WARNING : no chains found!!!");
  return chains;
}

void ReadPDBAtoms(model& m, const std::string& file_name, std::vector<pdb_chain_data>& chains, int chain,
                  RandomGenerator& random) {
  Reading r = ReadRecords(file_name, chains, chain);
  for (int set = 0; set < m.GetCRDSetCount(); ++set) m.SetCRDSetVisible(set, true);
  ChangeBatch batch(m);
  Builder builder(m, r);
  // Chains in the order met; the run of a chain is its first record and those that follow with the same id.
  char last_noted = 0;
  for (std::size_t i = 0; i < r.atoms.size(); ++i) {
    if (i > 0 && r.atoms[i].chain == last_noted) continue;
    last_noted = r.atoms[i].chain;
    auto found = std::ranges::find(chains, last_noted, &pdb_chain_data::chain_id);
    if (found == chains.end()) {
      chains.emplace_back().chain_id = last_noted;
      found = chains.end() - 1;
    }
    std::size_t end = i;
    while (end < r.atoms.size() && r.atoms[end].chain == last_noted) ++end;
    builder.Chain(*found, i, end);
  }
  builder.Disulfides();
  builder.Hydrogens(random);
  m.CenterCRDSet(0, true);
}

}  // namespace osprey::mm
