// The sequence builder: residue templates of a polymer (the atoms of a repeating main chain, the link atoms between
// residues, the side atoms of every residue kind, three modifications for inner residues and the two chain ends,
// and rules for the first and last main-chain atom), with which it builds a chain from a sequence and recognises
// chains and residues in a model. One builder serves amino acids, another nucleic acids; both are built from
// templates compiled into the program (residue_templates.cpp).
//
// Template atom ids: an id without bits in 0xFF00 names an atom of the residue at hand, 0xFF00 + id the atom of that
// id in the preceding residue. Amino acids: 0x00 N, 0x01 CA, 0x02 C, 0x10 O, 0x11 OXT (or the element of a
// C-terminal cap), side chains from 0x20. An atom's builder id is the residue template's id x 256 + the atom id.
#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "mm/model/hydrogens.h"

namespace osprey::mm {

inline constexpr int kAminoAcids = 1, kNucleicAcids = 2;
inline constexpr int kPreviousResidue = 0xFF00;

// A test of one atom in its bonded surroundings; empty accepts every atom.
using ChainRule = std::function<bool(const atom&)>;

struct sb_atom_template {
  int id = -1;
  std::array<int, 3> prev = {-1, -1, -1};  // bonded to prev[0]; angle towards prev[1]; torsion towards prev[2]
  element el{1};
  int formal_charge = 0;
  bondtype bt{kSingle};  // of the bond to prev[0]
  ChainRule rule;        // main-chain and link atoms only
  double dist = 0;       // nm
  double angle = 0;      // radians
  double tor = 0;        // radians
  int tordef = -1;       // index of a torsion definition, -1 for none
};

// The torsion of atom `id` about its references, set per residue or measured from explicit positions.
struct sb_tordef {
  int id = -1;
  std::array<int, 3> ref = {-1, -1, -1};
  bool validated = false;
};

struct sb_bond_template {
  int id1 = -1, id2 = -1;
  bondtype bt{kSingle};
};

// One residue kind, or a modification of the chain ends.
struct sb_residue_template {
  int id = 0;
  char symbol1 = '?';
  std::string symbol3 = "???";
  std::optional<std::string> description;
  std::vector<sb_tordef> tordefs;
  std::vector<sb_atom_template> atoms;
  std::vector<sb_bond_template> bonds;  // bonds other than each atom's bond to prev[0], such as ring closures
};

// Template text. Values are separated by white space; a reader skips everything up to its key character, so that
// a line may begin with a keyword ending in it: "RES" (S), "ATOM" (M), "BOND" (D), "TORDEF" (F); "END" closes a
// record. Residue header: RES id :ALA A "description" (the three-letter and one-letter names). Atom line: ATOM id
// element charge prev0 prev1 prev2 distance(nm) angle(degrees) tordef torsion(degrees) bond-symbol. Bond line: BOND
// id1 id2 bond-symbol. Torsion definition: TORDEF id ref0 ref1 ref2. Bad text or text that ends inside a record
// throws Error.
std::istream& ReadResidue(std::istream& in, sb_residue_template& residue);
void ReadModification(sb_residue_template& modification, std::istream& in);
std::istream& ReadAtomLine(std::istream& in, sb_atom_template& atom_template);
std::istream& ReadBondLine(std::istream& in, sb_bond_template& bond_template);
std::istream& ReadTorsionDefinition(std::istream& in, sb_tordef& definition);

// A sequence with optional explicit positions (nm) and torsion values (radians) per residue.
struct sb_chain_descriptor {
  explicit sb_chain_descriptor(bool use_seq1);

  struct ExplicitPosition {
    int residue, id;
    float x, y, z;
  };
  struct TorsionSetting {
    int residue, tordef;
    float value;
  };

  bool use_seq1;
  std::optional<std::vector<char>> seq1;
  std::optional<std::vector<std::string>> seq3;
  int curr_res = -1;
  int crd_first = -1, crd_last = -1;
  std::vector<ExplicitPosition> crd;
  int tor_first = -1, tor_last = -1;
  std::vector<TorsionSetting> torsions;
  std::vector<double> measured;  // by torsion definition; NaN where nothing was measured

  int AddRes1(char symbol);                 // answers the number of residues
  int AddRes3(const std::string& symbol);   // exactly three characters
  void AddCRD(int id, float x, float y, float z);  // for the last residue added
  void AddTorsion(int tordef, float value);        // for the last residue added
  int GetLength() const;
};

// Indices of the amino-acid main-chain torsion definitions; residue definitions follow them (proline's ring
// torsions are 3 and 4).
enum AminoTorsion { kPhi = 0, kPsi = 1, kOmega = 2 };

class sequencebuilder {
 public:
  // Stores the kind only; `template_file` is not read. The program's builders come from AminoAcidBuilder() and
  // NucleicAcidBuilder().
  sequencebuilder(int kind, const std::string& template_file);

  // Creates the chain's atoms and bonds in the model, places them by the templates' internal coordinates, then adds
  // hydrogens; centres coordinate set 0 when asked.
  void Build(model& m, sb_chain_descriptor& descriptor, bool centre, RandomGenerator& random) const;
  // Finds the chains of the model's molecules, names their residues and atoms (chain and residue numbers, builder
  // ids) and appends a chain record per chain. Needs numbered groups and a chain list.
  void Identify(model& m) const;
  // Whether a modification atom hangs on a link atom, which the last residue of a chain lacks: a chain of one
  // residue leaves such atoms of its first-residue modification out.
  bool HangsOnLink(const sb_atom_template& a) const;

  int type;
  std::vector<sb_atom_template> main_atoms;
  std::vector<sb_atom_template> conn_atoms;
  std::vector<sb_tordef> main_tordefs;
  std::vector<sb_residue_template> residues;
  std::vector<ChainRule> head_rules;
  std::vector<ChainRule> tail_rules;
  std::array<std::optional<sb_residue_template>, 3> mod;  // inner residues, the first residue, the last residue
};

enum Modification { kInnerResidue = 0, kFirstResidue = 1, kLastResidue = 2 };

const sequencebuilder& AminoAcidBuilder();
const sequencebuilder& NucleicAcidBuilder();

// The model's chain identification: amino acids, then nucleic acids unless `amino_acids_only`. Every model is made
// with it as `identify_chains`, which model::SortGroups calls.
void IdentifyChains(model& m, bool amino_acids_only);

// The signed torsion (radians) of three vectors: a from the second atom to the first, b from the second to the
// third (the axis), c from the third to the fourth; 0 for degenerate geometry.
float Torsion(const float* a, const float* b, const float* c);
// The torsion of four positions A-B-C-D.
float Torsion(const float* a, const float* b, const float* c, const float* d);

}  // namespace osprey::mm
